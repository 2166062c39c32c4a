#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace kelo::e2e {

using WindowId = std::uint32_t;

// Root (top-left) pixel rectangles, as the X server reports them.
struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const XRect&, const XRect&) = default;
};

// Whether a frame is there and lies within one pixel of (x, y, w, h) in each value
// (the window manager rounds each edge).
bool nearFrame(const std::optional<XRect>& r, double x, double y, double w, double h);
// "x,y wxh", or "none", for failure messages.
std::string describeFrame(const std::optional<XRect>& r);

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const Extents&, const Extents&) = default;
};

// Reads the truth back from the X server over its own connection: frames as the
// window manager placed them, properties, the active window, the screen's pixels.
// Every call is synchronous and answers nothing for a window that has gone.
class XProbe {
public:
    explicit XProbe(const QString& display);
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool isConnected() const;
    WindowId root() const { return m_root; }

    // The window manager's frame around a client (its top-level ancestor), in root
    // coordinates, borders included. For an unmanaged window, the window itself.
    std::optional<XRect> frameOf(WindowId client);
    // The client window's own area in root coordinates.
    std::optional<XRect> clientRect(WindowId client);
    std::optional<WindowId> frameWindowOf(WindowId client);
    std::optional<Extents> frameExtents(WindowId client); // _NET_FRAME_EXTENTS
    std::optional<WindowId> activeWindow();               // _NET_ACTIVE_WINDOW
    std::vector<WindowId> clientList();                   // _NET_CLIENT_LIST
    std::vector<WindowId> clientListStacking();           // bottom to top
    bool isMapped(WindowId w);
    bool exists(WindowId w);
    std::optional<QString> title(WindowId w); // _NET_WM_NAME, else WM_NAME
    std::vector<QString> netWmState(WindowId w);
    std::optional<XRect> workArea();                  // _NET_WORKAREA, first desktop
    bool hasSelectionOwner(const QString& selection); // e.g. "CLIPBOARD", "_NET_WM_CM_S0"
    bool windowManagerRunning();                      // _NET_SUPPORTING_WM_CHECK valid
    // Maps a throwaway window and answers whether the window manager framed it within
    // `timeout`: a manager that has published itself may still be starting up and drop
    // map requests.
    bool windowManagerFramesWindows(std::chrono::milliseconds timeout);
    std::optional<std::pair<int, int>> pointer(); // root coordinates

    // A window's property as raw 32-bit values (CARDINAL/ATOM/WINDOW lists).
    std::optional<std::vector<std::uint32_t>> property32(WindowId w, const QString& name);
    std::optional<QByteArray> propertyBytes(WindowId w, const QString& name);
    std::uint32_t atom(const QString& name);
    QString atomName(std::uint32_t atom);

    // Replaces the RandR monitors by these rectangles, the first one primary (a desktop
    // with several monitors on one Xvfb screen). False when the server refuses.
    bool setMonitors(const std::vector<XRect>& monitors);
    // The RandR monitors as the server lists them, primary first.
    std::vector<XRect> monitors();

    // An active keyboard grab, as a lock screen takes it: the grab's status
    // (XCB_GRAB_STATUS_SUCCESS, ..._ALREADY_GRABBED), or nothing on error.
    std::optional<int> grabKeyboard();
    void ungrabKeyboard();
    // Whether another client could take the keyboard now (grabs it and lets go).
    bool keyboardIsFree();
    // Locks the core keyboard's XKB group (0 the first layout of "us,ru", 1 the
    // second), as a layout switcher does; answers the group the server then reports.
    std::optional<int> lockKeyboardGroup(int group);
    // Mapped override-redirect top-level windows with this title, bottom to top.
    std::vector<WindowId> mappedOverrideRedirectWindows(const QString& title);
    // Every top-level window with this title, mapped or not, bottom to top: what a
    // program still keeps on the server.
    std::vector<WindowId> topLevelWindows(const QString& title);
    // The window's bounding shape (XShape) as rectangles in root coordinates: the
    // whole window when it is not shaped.
    std::vector<XRect> boundingShape(WindowId w);

    // The root window's pixels (what a user would see), or a null image.
    QImage screenshot();
    QColor pixel(int x, int y);

    xcb_connection_t* connection() const { return m_conn; }

private:
    // The root's children with this title; only the mapped override-redirect ones
    // when `mappedOverrideRedirectOnly`.
    std::vector<WindowId> rootChildrenTitled(const QString& title, bool mappedOverrideRedirectOnly);

    xcb_connection_t* m_conn = nullptr;
    WindowId m_root = 0;
};

} // namespace kelo::e2e
