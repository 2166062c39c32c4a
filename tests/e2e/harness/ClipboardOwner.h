#pragma once

#include "Desktop.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kelo::e2e {

// One kelo-clipboard-owner process on a desktop: a scripted CLIPBOARD owner
// (see tests/e2e/client/kelo-clipboard-owner.cpp for its arguments). Destroying
// it ends the process.
class ClipboardOwner {
public:
    // Nothing when it cannot be started.
    static std::unique_ptr<ClipboardOwner> start(Desktop& desktop, const QStringList& args);
    ~ClipboardOwner();

    // What it logged so far, one event a line, oldest first.
    QStringList log() const;
    int count(const QString& line) const;
    // Waits until it has logged `line` (a whole line) `times` times.
    bool waitFor(const QString& line, int times = 1, std::chrono::milliseconds timeout = 10s);
    bool isRunning() { return m_process->isRunning(); }
    QString stderrText() const { return QString::fromUtf8(m_process->readStderr()); }

    static QString programPath();

private:
    ClipboardOwner(std::unique_ptr<Process> process, QString logPath);
    std::unique_ptr<Process> m_process;
    QString m_logPath;
};

} // namespace kelo::e2e
