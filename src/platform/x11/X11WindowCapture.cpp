/*
 * Makes window thumbnails on a worker thread that opens its own X connection and reads each
 * window's pixels from the Composite pixmap of its top-level frame. capture and releaseWindows
 * queue jobs under mutex_, and run takes them one at a time in order. Each image is queued back to
 * this object's thread, where delivered matches it by ticket to the completion that capture
 * stored. The thread and its connection start with the first job and end in the destructor.
 */
#include "platform/x11/X11WindowCapture.h"

#include "platform/x11/X11WindowTree.h"
#include "platform/x11/XcbConnection.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <QMetaObject>

#include <cstring>
#include <set>

namespace kelo::platform::x11 {

namespace {

using CompositeQueryVersion =
    Request<xcb_composite_query_version, xcb_composite_query_version_reply>;

// True when the checked request's reply carries no error; the Composite calls below use this to
// choose a fallback.
bool ok(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    return CheckedRequest(c, cookie).succeeded();
}

} // namespace

// Everything the worker thread owns: its connection and the frames it redirected.
class X11WindowCapture::Worker {
public:
    // An empty display name connects to the default display. The worker becomes usable only when
    // the chosen screen's root is found and Composite is present at version 0.2 or later.
    // Otherwise usable_ stays false and capture returns empty images.
    explicit Worker(const QByteArray& display) {
        int screenNumber = 0;
        conn_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (!conn_ || xcb_connection_has_error(conn_))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
        // Steps to the screen the connection chose; for example, screenNumber 1 advances the
        // iterator once.
        for (int i = 0; it.rem && i < screenNumber; ++i)
            xcb_screen_next(&it);
        if (!it.data)
            return;
        root_ = it.data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_composite_id);
        if (!ext || !ext->present)
            return;
        // The server answers Composite requests only after the version is agreed.
        const CompositeQueryVersion version(conn_, 0, 4);
        if (!version || (version->major_version == 0 && version->minor_version < 2))
            return;
        // The compositing manager's selection for this screen, read by compositorRunning.
        cmSelection_ =
            internAtoms(conn_, {"_NET_WM_CM_S" + QByteArray::number(screenNumber)}).front();
        usable_ = true;
    }
    ~Worker() {
        release();
        if (conn_)
            xcb_disconnect(conn_);
    }

    // Returns an empty image for any failure: an unusable worker, a broken connection, an empty
    // maximum, an unviewable window, sizes beyond kMaxSide or kMaxPixels, or a window that does
    // not fit inside its top-level's pixmap.
    QImage capture(xcb_window_t window, QSize maximum) {
        if (!usable_ || xcb_connection_has_error(conn_) || maximum.isEmpty())
            return {};
        const GetWindowAttributes attributes(conn_, window);
        const GetGeometry geometry(conn_, window);
        // Unmapped or minimized: there are no pixels to read (BadMatch).
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return {};
        if (!geometry || geometry->width == 0 || geometry->height == 0 ||
            geometry->width > kMaxSide || geometry->height > kMaxSide ||
            std::uint64_t(geometry->width) * geometry->height > kMaxPixels)
            return {};
        const auto top = topLevelOf(conn_, root_, window);
        if (!top)
            return {};
        const GetGeometry topGeometry(conn_, *top);
        const TranslateCoordinates offset(conn_, window, *top, 0, 0);
        if (!topGeometry || !offset)
            return {};
        // The named pixmap starts at the outer corner of the top-level's border.
        const int x = offset->dst_x + topGeometry->border_width;
        const int y = offset->dst_y + topGeometry->border_width;
        const int pixmapWidth = topGeometry->width + 2 * topGeometry->border_width;
        const int pixmapHeight = topGeometry->height + 2 * topGeometry->border_width;
        // GetImage needs the whole rectangle inside the pixmap, so a window sticking out of its
        // frame yields nothing.
        if (x < 0 || y < 0 || x + geometry->width > pixmapWidth ||
            y + geometry->height > pixmapHeight)
            return {};

        auto pixmap = namedPixmap(*top);
        if (!pixmap)
            return {};
        const GetImage image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, *pixmap, std::int16_t(x),
                             std::int16_t(y), geometry->width, geometry->height, ~0u);
        xcb_free_pixmap(conn_, *pixmap); // after the image, in the server's order
        xcb_flush(conn_);
        if (!image)
            return {};
        return thumbnail(*image.get(), geometry->width, geometry->height, maximum);
    }

    // Gives the frames Kelo redirected back to the server's plain drawing.
    void release() {
        // Only the frames this worker redirected itself are undone; a compositing manager's
        // redirection is left alone.
        if (!conn_ || xcb_connection_has_error(conn_))
            return;
        for (xcb_window_t w : redirected_)
            xcb_composite_unredirect_window(conn_, w, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        redirected_.clear();
        // A frame that has gone answers BadWindow; nothing to wait for.
        sync(conn_);
    }

private:
    bool compositorRunning() {
        if (cmSelection_ == XCB_NONE)
            return false;
        const GetSelectionOwner owner(conn_, cmSelection_);
        return owner && owner->owner != XCB_NONE;
    }

    // Each frame is recorded once, so release undoes exactly these; asking again for a frame
    // already recorded succeeds without a request.
    bool redirect(xcb_window_t top) {
        if (redirected_.count(top))
            return true;
        if (!ok(conn_, xcb_composite_redirect_window_checked(conn_, top,
                                                             XCB_COMPOSITE_REDIRECT_AUTOMATIC)))
            return false;
        redirected_.insert(top);
        return true;
    }

    std::optional<xcb_pixmap_t> namedPixmap(xcb_window_t top) {
        // A compositing manager already keeps the frame off screen; without one
        // the frame is redirected here, so its covered parts have pixels too.
        if (!compositorRunning())
            redirect(top);
        // The same id serves both attempts, since a failed naming creates no pixmap.
        xcb_pixmap_t pixmap = xcb_generate_id(conn_);
        if (ok(conn_, xcb_composite_name_window_pixmap_checked(conn_, top, pixmap)))
            return pixmap;
        // A compositor that leaves this frame alone: redirect it ourselves.
        if (redirected_.count(top) || !redirect(top))
            return std::nullopt;
        if (ok(conn_, xcb_composite_name_window_pixmap_checked(conn_, top, pixmap)))
            return pixmap;
        return std::nullopt;
    }

    // Looks up the server's bits per pixel for this depth, giving 0 when the depth is not listed,
    // which thumbnail then rejects.
    int bitsPerPixel(std::uint8_t depth) const {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == depth)
                return it.data->bits_per_pixel;
        return 0;
    }

    QImage thumbnail(const xcb_get_image_reply_t& reply, int width, int height, QSize maximum) {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        // Only 24- and 32-bit depths stored in 32 bits per pixel, least significant byte first,
        // are read as 32-bit QImage pixels.
        if ((reply.depth != 24 && reply.depth != 32) || bitsPerPixel(reply.depth) != 32 ||
            setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return {};
        const qsizetype stride = qsizetype(width) * 4;
        const auto length = xcb_get_image_data_length(&reply);
        // Example: a 200 by 100 window needs at least 200 * 4 * 100 = 80000 bytes of data.
        if (length < 0 || qsizetype(length) < stride * height)
            return {};
        // Read in place: the server's reply is the only copy of the source.
        const auto* data = xcb_get_image_data(&reply);
        const QImage source(data, width, height, stride,
                            reply.depth == 32 ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32);
        const QSize size = fitWithin(Size{double(width), double(height)},
                                     Size{double(maximum.width()), double(maximum.height())});
        // copy detaches the result from the reply's buffer, which is freed when capture's GetImage
        // goes out of scope; scaled already makes a new image.
        QImage out = size == source.size()
                         ? source.copy()
                         : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (reply.depth == 24) {
            // A 24-bit window leaves the top byte undefined; make it opaque.
            for (int row = 0; row < out.height(); ++row) {
                auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
                for (int col = 0; col < out.width(); ++col)
                    line[col] |= 0xff000000u;
            }
        }
        return out;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t cmSelection_ = XCB_NONE;
    bool usable_ = false;
    std::set<xcb_window_t> redirected_;
};

// Starts no thread; post starts one with the first job.
X11WindowCapture::X11WindowCapture(QByteArray display) : display_(std::move(display)) {}

// stopping_ makes run return at its next check even with jobs still queued, so those jobs are
// dropped and their completions never run. join then waits for the job in progress.
X11WindowCapture::~X11WindowCapture() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void X11WindowCapture::capture(WindowId window, QSize maximum, Completion done) {
    // The completion is stored before its job is posted, so a delivered image finds it.
    const std::uint64_t ticket = nextTicket_++;
    completions_.emplace(ticket, std::move(done));
    post({Job::Kind::capture, ticket, window, maximum});
}

void X11WindowCapture::releaseWindows() {
    // A release carries no ticket or window and runs after every job posted before it.
    post({Job::Kind::release, 0, 0, {}});
}

void X11WindowCapture::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
        // The worker starts with the first job: a Kelo that never opens the
        // palette keeps no second connection.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void X11WindowCapture::run() {
    // Built on the worker thread, so the second connection is opened and used only there.
    Worker worker(display_);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping wins over queued jobs.
            if (stopping_)
                return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        if (job.kind == Job::Kind::release) {
            qCDebug(lcX11) << "releasing the captured windows";
            worker.release();
            continue;
        }
        QImage image = worker.capture(job.window, job.maximum);
        qCDebug(lcX11) << "captured window" << job.window << image.size();
        // Queued to the main thread; dropped by Qt if this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, ticket = job.ticket, image = std::move(image)]() mutable {
                delivered(ticket, std::move(image));
            },
            Qt::QueuedConnection);
    }
}

// A ticket with no completion is ignored. The entry is erased before the call, so a completion
// that calls capture again does not disturb the map while the call runs.
void X11WindowCapture::delivered(std::uint64_t ticket, QImage image) {
    auto it = completions_.find(ticket);
    if (it == completions_.end())
        return;
    Completion done = std::move(it->second);
    completions_.erase(it);
    if (done)
        done(std::move(image));
}

} // namespace kelo::platform::x11
