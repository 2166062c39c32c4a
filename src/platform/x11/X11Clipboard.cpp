#include "platform/x11/X11Clipboard.h"

#include "platform/x11/SelectionReader.h"
#include "platform/x11/XcbConnection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kelo::platform::x11 {

namespace {

QByteArray fileUri(const QByteArray& path) {
    // Raw bytes percent-encoded, so any file name survives the round trip.
    return "file://" + path.toPercentEncoding("/");
}

void wake(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
}

} // namespace

X11Clipboard::X11Clipboard(QByteArray display)
    : display_(std::move(display)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (auto* cb = QGuiApplication::clipboard()) {
        connect(cb, &QClipboard::dataChanged, this, [this] {
            ++count_;
            emit changed();
        });
    }
}

X11Clipboard::~X11Clipboard() {
    stopping_ = true;
    if (wakeFd_ >= 0)
        wake(wakeFd_);
    if (thread_.joinable())
        thread_.join();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void X11Clipboard::readContent(ReadWork work, ReadDone done) {
    const std::uint64_t ticket = nextTicket_++;
    completions_.emplace(ticket, std::move(done));
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({ticket, std::move(work)});
        // A Kelo that never reads keeps no second connection.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake(wakeFd_);
}

void X11Clipboard::run() {
    SelectionReader reader(display_, wakeFd_, stopping_);
    if (!reader.usable())
        qCWarning(lcX11) << "the clipboard cannot be read: no X connection with XFixes";
    for (;;) {
        std::optional<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (!job) {
            // Between reads: late answers and the chunks of abandoned transfers are
            // handled as they come, so such an owner is never kept waiting. Owner
            // changes alone are taken in at most every kNoticeBatch (the next read
            // takes in all that came first): a flood of copies would wake this
            // thread at every copy, for nothing.
            reader.handleEvents();
            pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {reader.fileDescriptor(), POLLIN, 0}};
            ::poll(fds, reader.usable() ? 2 : 1, -1);
            if (!(fds[0].revents & POLLIN) && !reader.awaitsOwners()) {
                pollfd wakeup{wakeFd_, POLLIN, 0};
                ::poll(&wakeup, 1, int(kNoticeBatch.count()));
                fds[0].revents = wakeup.revents;
            }
            if (fds[0].revents & POLLIN) {
                std::uint64_t wakes = 0;
                [[maybe_unused]] auto n = ::read(wakeFd_, &wakes, sizeof wakes);
            }
            continue;
        }
        const bool oneOwner = reader.read(job->work);
        job->work = nullptr; // what it holds goes with this thread's turn
        // Queued to the main thread; dropped by Qt if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, ticket = job->ticket, oneOwner] { delivered(ticket, oneOwner); },
            Qt::QueuedConnection);
    }
}

void X11Clipboard::delivered(std::uint64_t ticket, bool oneOwner) {
    auto it = completions_.find(ticket);
    if (it == completions_.end())
        return;
    ReadDone done = std::move(it->second);
    completions_.erase(it);
    if (done)
        done(oneOwner);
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
