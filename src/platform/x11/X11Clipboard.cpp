#include "platform/x11/X11Clipboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace kelo::platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

QByteArray fileUri(const QByteArray& path) {
    // Raw bytes percent-encoded, so any file name survives the round trip.
    return "file://" + path.toPercentEncoding("/");
}

} // namespace

X11Clipboard::X11Clipboard(XcbConnection& conn) : conn_(conn) {
    clipboard_ = conn_.internAtom("CLIPBOARD");
    targets_ = conn_.internAtom("TARGETS");
    incr_ = conn_.internAtom("INCR");
    property_ = conn_.internAtom("KELO_CLIPBOARD");

    requestor_ = xcb_generate_id(conn_.raw());
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(conn_.raw(), XCB_COPY_FROM_PARENT, requestor_, conn_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    conn_.flush();

    if (auto* cb = QGuiApplication::clipboard()) {
        connect(cb, &QClipboard::dataChanged, this, [this] {
            ++count_;
            emit changed();
        });
    }
}

X11Clipboard::~X11Clipboard() {
    xcb_destroy_window(conn_.raw(), requestor_);
    conn_.flush();
}

bool X11Clipboard::ownedByUs() const {
    // Reading our own selection through the server would wait for the very event
    // loop that is blocked in the read: Qt answers from memory instead.
    auto* cb = QGuiApplication::clipboard();
    return cb && cb->ownsClipboard();
}

std::optional<QStringList> X11Clipboard::types() {
    if (ownedByUs()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->formats() : QStringList();
    }
    ClipboardRead r = convert(targets_, 64 * 1024);
    if (r.status == ClipboardRead::Status::Absent)
        return QStringList();
    if (!r.ok())
        return std::nullopt;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(r.bytes.constData());
    const int n = int(r.bytes.size() / sizeof(xcb_atom_t));
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(n);
    for (int i = 0; i < n; ++i)
        cookies.push_back(xcb_get_atom_name(conn_.raw(), atoms[i]));
    QStringList names;
    for (auto cookie : cookies) {
        Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(conn_.raw(), cookie, nullptr));
        if (!reply)
            continue;
        names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                         xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

ClipboardRead X11Clipboard::read(const QString& type, qint64 maxBytes) {
    if (ownedByUs()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat(type))
            return {ClipboardRead::Status::Absent, {}};
        QByteArray bytes = data->data(type);
        if (bytes.size() > maxBytes)
            return {ClipboardRead::Status::TooLarge, {}};
        return {ClipboardRead::Status::Ok, bytes};
    }
    return convert(conn_.internAtom(type.toLatin1()), maxBytes);
}

ClipboardRead X11Clipboard::readText(qint64 maxBytes) {
    if (ownedByUs()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText())
            return {ClipboardRead::Status::Absent, {}};
        QByteArray bytes = data->text().toUtf8();
        if (bytes.size() > maxBytes)
            return {ClipboardRead::Status::TooLarge, {}};
        return {ClipboardRead::Status::Ok, bytes};
    }
    for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        ClipboardRead r = convert(conn_.internAtom(name), maxBytes);
        if (r.status != ClipboardRead::Status::Absent)
            return r;
    }
    // STRING is Latin-1 by definition.
    ClipboardRead r = convert(XCB_ATOM_STRING, maxBytes);
    if (r.ok())
        r.bytes = QString::fromLatin1(r.bytes).toUtf8();
    return r;
}

ClipboardRead X11Clipboard::convert(xcb_atom_t target, qint64 maxBytes) {
    xcb_connection_t* c = conn_.raw();
    if (target == XCB_NONE)
        return {ClipboardRead::Status::Absent, {}};
    xcb_convert_selection(c, requestor_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_atom_t answered = XCB_NONE;
    bool replied = conn_.waitForEvent(
        [&](const xcb_generic_event_t& ev) {
            if ((ev.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(ev);
            if (n.requestor != requestor_ || n.selection != clipboard_ || n.target != target)
                return false;
            answered = n.property;
            return true;
        },
        kReplyTimeout);
    if (!replied)
        return {ClipboardRead::Status::Failed, {}};
    if (answered == XCB_NONE) {
        qCDebug(lcX11) << "clipboard owner refused target" << target;
        return {ClipboardRead::Status::Absent, {}};
    }

    // First only the type and the size: nothing is transferred before the bound
    // has been checked.
    Reply<xcb_get_property_reply_t> head(xcb_get_property_reply(
        c, xcb_get_property(c, 0, requestor_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    if (!head || head->type == XCB_NONE)
        return {ClipboardRead::Status::Failed, {}};
    if (head->type == incr_) {
        qint64 announced = 0;
        if (xcb_get_property_value_length(head.get()) >= 4)
            announced = *static_cast<const std::uint32_t*>(xcb_get_property_value(head.get()));
        return readIncremental(announced, maxBytes);
    }
    const qint64 size =
        qint64(xcb_get_property_value_length(head.get())) * std::max<qint64>(head->format / 8, 1) +
        head->bytes_after;
    if (size > maxBytes) {
        xcb_delete_property(c, requestor_, property_);
        conn_.flush();
        return {ClipboardRead::Status::TooLarge, {}};
    }
    Reply<xcb_get_property_reply_t> body(xcb_get_property_reply(
        c,
        xcb_get_property(c, 1, requestor_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         std::uint32_t((size + 3) / 4)),
        nullptr));
    if (!body)
        return {ClipboardRead::Status::Failed, {}};
    const int unit = std::max(body->format / 8, 1);
    QByteArray bytes(static_cast<const char*>(xcb_get_property_value(body.get())),
                     xcb_get_property_value_length(body.get()) * unit);
    return {ClipboardRead::Status::Ok, bytes};
}

ClipboardRead X11Clipboard::readIncremental(qint64 announced, qint64 maxBytes) {
    // The announced size is a lower bound. Over the bound, the transfer is never
    // started: the property stays until the next transfer replaces it, so the
    // owner never sends a chunk.
    if (announced > maxBytes)
        return {ClipboardRead::Status::TooLarge, {}};
    xcb_connection_t* c = conn_.raw();
    const auto deadline = Clock::now() + kTransferTimeout;
    QByteArray bytes;
    // Deleting the property asks for the first chunk.
    xcb_delete_property(c, requestor_, property_);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return {ClipboardRead::Status::Failed, {}};
        bool arrived = conn_.waitForEvent(
            [&](const xcb_generic_event_t& ev) {
                if ((ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
                return p.window == requestor_ && p.atom == property_ &&
                       p.state == XCB_PROPERTY_NEW_VALUE;
            },
            std::min(left, kReplyTimeout));
        if (!arrived)
            return {ClipboardRead::Status::Failed, {}};
        const qint64 room = maxBytes - bytes.size();
        Reply<xcb_get_property_reply_t> chunk(xcb_get_property_reply(
            c,
            xcb_get_property(c, 1, requestor_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             std::uint32_t(room / 4 + 1)),
            nullptr));
        if (!chunk)
            return {ClipboardRead::Status::Failed, {}};
        const int unit = std::max(chunk->format / 8, 1);
        const int length = xcb_get_property_value_length(chunk.get()) * unit;
        if (length == 0 && chunk->bytes_after == 0)
            return {ClipboardRead::Status::Ok, bytes};
        if (length > room || chunk->bytes_after > 0)
            return {ClipboardRead::Status::TooLarge, {}};
        bytes.append(static_cast<const char*>(xcb_get_property_value(chunk.get())), length);
    }
}

bool X11Clipboard::write(const ClipboardPayload& payload) {
    auto* cb = QGuiApplication::clipboard();
    if (!cb)
        return false;
    auto* data = new QMimeData;
    if (payload.text)
        data->setText(*payload.text);
    if (payload.png)
        data->setData(QStringLiteral("image/png"), *payload.png);
    if (!payload.filePaths.isEmpty()) {
        QByteArray uris;
        for (const QByteArray& path : payload.filePaths)
            uris += fileUri(path) + "\r\n";
        data->setData(QStringLiteral("text/uri-list"), uris);
        data->setData(QStringLiteral("x-special/gnome-copied-files"),
                      "copy\n" + uris.trimmed().replace("\r\n", "\n"));
    }
    cb->setMimeData(data, QClipboard::Clipboard);
    return cb->ownsClipboard();
}

} // namespace kelo::platform::x11
