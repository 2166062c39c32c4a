#pragma once

#include "Process.h"
#include "XProbe.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::e2e {

struct ClientOptions {
    QString title = QStringLiteral("Test Window");
    QString wmClass = QStringLiteral("KeloTestClient");
    // _NET_WM_PID: nothing = the client's real pid; 0 = leave the property unset.
    std::optional<long> pid;
    // Client area (not the frame). Without a position openbox places the window itself.
    int width = 400, height = 300;
    std::optional<std::pair<int, int>> position = std::pair<int, int>{100, 100};
    bool fixedSize = false;                  // min = max size hints: refuses resizing
    std::optional<Extents> gtkExtents;       // _GTK_FRAME_EXTENTS (client-side shadow)
    std::optional<Extents> strut;            // _NET_WM_STRUT(_PARTIAL), for docks
    QString type = QStringLiteral("normal"); // normal | dialog | dock | utility
    bool logKeys = false;                    // record the KeyPress events it receives
    QRgb color = 0x3c78b4;                   // its background fill
    // A minimum size hint (client area): the window refuses to be made smaller.
    std::optional<std::pair<int, int>> minSize;
    // Owns the CLIPBOARD once mapped, offering these targets (name, bytes).
    std::vector<std::pair<QString, QByteArray>> clipboard;
    bool logPastes = false;     // Control+key pastes the CLIPBOARD and records the text
    bool hungClipboard = false; // owns the CLIPBOARD and never answers a request
    // A plain Qt window (kelo-qt-test-client) in place of the xcb client, with the
    // hints Qt sets by itself (a Static win_gravity, the position as the user's).
    // Only title, wmClass, size, position, color, logKeys and logPastes apply (its
    // pastes are the keys Qt reads as Paste, and its key lines also say the shortcut
    // Qt reads: "qt=Ctrl+V").
    bool qtWindow = false;

    // A dock panel at (x, y) of w × h that reserves `strut` of the screen.
    static ClientOptions dockPanel(const QString& title, int x, int y, int w, int h,
                                   Extents strut) {
        ClientOptions o;
        o.title = title;
        o.type = QStringLiteral("dock");
        o.position = {{x, y}};
        o.width = w;
        o.height = h;
        o.strut = strut;
        return o;
    }
};

// One running kelo-test-client process with its one window. Made by
// Desktop::openClient; must not outlive the Desktop. Destroying it ends the process.
class TestClient {
public:
    TestClient(std::unique_ptr<Process> process, WindowId window, XProbe* probe,
               QString keyLogPath);
    ~TestClient();

    WindowId window() const { return m_window; }
    pid_t pid() const { return m_process->pid(); }
    bool isRunning() { return m_process->isRunning(); }

    // The window manager's outer frame in root coordinates, borders included.
    std::optional<XRect> frame();
    std::optional<XRect> clientRect();

    // The KeyPress lines it logged ("keypress keycode=N state=M"), oldest first.
    QStringList keyLog() const;
    int keyPressCount() const { return int(keyLog().size()); }
    // The KeyPress lines of keys that are no modifier (Shift, Control, Alt and Super
    // of the server's default map): what was typed into it.
    QStringList typedKeys() const;
    // The pastes it made ("paste active=<0|1> text=<text>"), oldest first.
    QStringList pasteLog() const;
    void setPasteLogPath(QString path) { m_pasteLogPath = std::move(path); }

    // Ends the process at once (its window vanishes without a close request).
    void kill();
    QString stderrText() const { return QString::fromUtf8(m_process->readStderr()); }

private:
    std::unique_ptr<Process> m_process;
    WindowId m_window;
    XProbe* m_probe;
    QString m_keyLogPath;
    QString m_pasteLogPath;
};

} // namespace kelo::e2e
