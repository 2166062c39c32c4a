/*
 * Wraps a running test client process and its window. Geometry questions go to the shared XProbe,
 * and the key and paste logs are read from the files the client writes.
 */
#include "TestClient.h"

#include <algorithm>

#include <QFile>

namespace kelo::e2e {

TestClient::TestClient(std::unique_ptr<Process> process, WindowId window, XProbe* probe,
                       QString keyLogPath)
    : m_process(std::move(process)), m_window(window), m_probe(probe),
      m_keyLogPath(std::move(keyLogPath)) {}

TestClient::~TestClient() = default;

// Asks the X server on each call; nothing is cached.
std::optional<XRect> TestClient::frame() {
    return m_probe->frameOf(m_window);
}

std::optional<XRect> TestClient::clientRect() {
    return m_probe->clientRect(m_window);
}

// No log path or an unreadable file gives an empty list.
QStringList TestClient::pasteLog() const {
    QFile f(m_pasteLogPath);
    if (m_pasteLogPath.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Reads the file afresh on each call, so later key presses show up.
QStringList TestClient::keyLog() const {
    if (m_keyLogPath.isEmpty())
        return {};
    QFile f(m_keyLogPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestClient::typedKeys() const {
    // Each pattern ends in a space, so "keycode=50 " does not match a line with keycode=501.
    static const QStringList modifiers{"keycode=50 ",  "keycode=62 ", "keycode=37 ",
                                       "keycode=105 ", "keycode=64 ", "keycode=108 ",
                                       "keycode=133 ", "keycode=134 "};
    QStringList typed;
    for (const QString& line : keyLog())
        if (std::none_of(modifiers.begin(), modifiers.end(),
                         [&](const QString& m) { return line.contains(m); }))
            typed << line;
    return typed;
}

void TestClient::kill() {
    m_process->terminate(std::chrono::milliseconds(0));
}

} // namespace kelo::e2e
