/*
 * Starts and watches a scripted clipboard-owner program on a desktop. start runs it with the
 * desktop's environment and a log file in the desktop's scratch folder, and hands it out only once
 * its log shows it owns the clipboard. Tests then read that log back, one event a line, to count
 * events or wait for them.
 */
#include "ClipboardOwner.h"

#include <QFile>

namespace kelo::e2e {

// The path the build defines when it defines one, otherwise the bare program name.
QString ClipboardOwner::programPath() {
#ifdef KELO_CLIPBOARD_OWNER
    return QStringLiteral(KELO_CLIPBOARD_OWNER);
#else
    return QStringLiteral("kelo-clipboard-owner");
#endif
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::start(Desktop& desktop, const QStringList& args) {
    // Numbers each start so that two owners never share a log or stderr file.
    static int started = 0;
    const QString base =
        desktop.scratchDir() + QStringLiteral("/clipboard-owner-%1").arg(started++);
    Process::Spec spec;
    spec.program = programPath();
    // The log option comes first, before the caller's arguments.
    spec.args = QStringList{QStringLiteral("--log"), base + QStringLiteral(".log")} + args;
    spec.env = desktop.environment();
    spec.stderrPath = base + QStringLiteral(".stderr");
    auto process = Process::start(spec);
    if (!process)
        return nullptr;
    std::unique_ptr<ClipboardOwner> owner(
        new ClipboardOwner(std::move(process), base + QStringLiteral(".log")));
    // It has the clipboard once it says so.
    if (!owner->waitFor(QStringLiteral("own 1 0"), 1, 10s))
        return nullptr;
    // An owner that never logged taking the clipboard within ten seconds is destroyed above and
    // nullptr returned instead.
    return owner;
}

ClipboardOwner::ClipboardOwner(std::unique_ptr<Process> process, QString logPath)
    : m_process(std::move(process)), m_logPath(std::move(logPath)) {}

ClipboardOwner::~ClipboardOwner() = default;

// Re-reads the whole file on every call; a file that cannot be opened gives an empty list, and
// blank lines are dropped.
QStringList ClipboardOwner::log() const {
    QFile f(m_logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int ClipboardOwner::count(const QString& line) const {
    // Counts only lines equal to `line` in full, not lines that merely contain it.
    return int(log().count(line));
}

bool ClipboardOwner::waitFor(const QString& line, int times, std::chrono::milliseconds timeout) {
    // Polls by re-reading the log each time, until at least `times` matching lines are there or
    // the timeout ends.
    return waitUntil([&] { return count(line) >= times; }, timeout);
}

} // namespace kelo::e2e
