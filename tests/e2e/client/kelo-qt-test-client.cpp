// A plain Qt window for the end-to-end tests: what any Qt 6 application shows,
// with the hints Qt's xcb platform sets by itself (a Static win_gravity and the
// position as the user's). It prints its window id (decimal) on stdout once the
// window is exposed.
//
//   kelo-qt-test-client [--title T] [--class C] [--geometry WxH+X+Y] [--color RRGGBB]
//                       [--log-keys FILE] [--paste-log FILE]
//
// --log-keys appends "keypress keycode=<X keycode> state=<X state> qt=<the shortcut Qt
// reads>" for every key press; --paste-log makes the keys Qt reads as Paste (as a text
// field does) read the CLIPBOARD and append "paste active=1 text=<its text>".

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QRasterWindow>
#include <QRegularExpression>

#include <cstdio>

namespace {

class Window final : public QRasterWindow {
public:
    Window(QColor color, QString keyLog, QString pasteLog)
        : color_(color), keyLog_(std::move(keyLog)), pasteLog_(std::move(pasteLog)) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QString shortcut =
            QKeySequence(e->keyCombination()).toString(QKeySequence::PortableText);
        append(keyLog_, QStringLiteral("keypress keycode=%1 state=%2 qt=%3")
                            .arg(e->nativeScanCode())
                            .arg(e->nativeModifiers())
                            .arg(shortcut));
        if (e->matches(QKeySequence::Paste))
            append(
                pasteLog_,
                QStringLiteral("paste active=1 text=%1").arg(QGuiApplication::clipboard()->text()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), color_);
    }
    void exposeEvent(QExposeEvent* e) override {
        QRasterWindow::exposeEvent(e);
        if (isExposed() && !announced_) {
            announced_ = true;
            std::printf("%llu\n", static_cast<unsigned long long>(winId()));
            std::fflush(stdout);
        }
    }

private:
    static void append(const QString& path, const QString& line) {
        QFile f(path);
        if (path.isEmpty() || !f.open(QIODevice::Append))
            return;
        f.write((line + QLatin1Char('\n')).toUtf8());
    }

    QColor color_;
    QString keyLog_, pasteLog_;
    bool announced_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QString title = QStringLiteral("Kelo Qt Test Client");
    QString wmClass = QStringLiteral("KeloQtTestClient");
    QString geometry = QStringLiteral("400x300+100+100");
    QColor color(0x3c, 0x78, 0xb4);
    QString keyLog, pasteLog;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString flag = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (flag == QLatin1String("--title"))
            title = value;
        else if (flag == QLatin1String("--class"))
            wmClass = value;
        else if (flag == QLatin1String("--geometry"))
            geometry = value;
        else if (flag == QLatin1String("--color"))
            color = QColor(QLatin1Char('#') + value);
        else if (flag == QLatin1String("--log-keys"))
            keyLog = value;
        else if (flag == QLatin1String("--paste-log"))
            pasteLog = value;
    }
    QGuiApplication::setApplicationName(wmClass);
    // Qt would read -title and -geometry itself (placing the window as X11's
    // -geometry does, by its frame): it gets none of the arguments.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    Window window(color, keyLog, pasteLog);
    window.setTitle(title);
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)(?:\\+(-?\\d+)\\+(-?\\d+))?$"))
                       .match(geometry);
    if (m.hasMatch()) {
        window.resize(m.captured(1).toInt(), m.captured(2).toInt());
        if (!m.captured(3).isEmpty())
            window.setPosition(m.captured(3).toInt(), m.captured(4).toInt());
    }
    window.show();
    return app.exec();
}
