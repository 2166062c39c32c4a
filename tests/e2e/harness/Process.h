#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace kelo::e2e {

// A child process in its own process group, with stdout/stderr in files. Destroying it
// ends the whole group (SIGTERM, then SIGKILL), and the child also dies with the test
// process (PDEATHSIG), so nothing outlives a crashed or timed-out test.
class Process {
public:
    struct Spec {
        QString program;
        QStringList args;
        std::map<QString, QString> env; // the complete environment of the child
        QString stdoutPath;             // empty: /dev/null
        QString stderrPath;             // empty: /dev/null
        QString stdinPath;              // empty: /dev/null
        int keepFd = -1;                // an extra descriptor the child inherits as is
    };

    // Nothing when the program cannot be started (not found, fork failed).
    static std::unique_ptr<Process> start(const Spec& spec);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    const Spec& spec() const { return m_spec; }
    bool isRunning();
    // The exit code once it has ended (128+signal when killed), else nothing.
    std::optional<int> exitCode();
    // Waits for the process to end on its own.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Ends the process group: SIGTERM, then SIGKILL after `grace`.
    void terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(1500));

    QByteArray readStdout() const;
    QByteArray readStderr() const;

private:
    explicit Process(Spec spec) : m_spec(std::move(spec)) {}
    void reap(bool block);
    // A sanitizer report in what this process wrote to its stderr fails the test.
    void failOnSanitizerReport();

    Spec m_spec;
    pid_t m_pid = -1;
    std::optional<int> m_exit;
    qint64 m_stderrStart = 0; // the stderr file may hold an earlier process's lines
};

// Runs a program to completion with a deadline; its output is returned, the process
// killed if it overruns.
struct RunResult {
    int exitCode = -1; // -1: did not start or timed out
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};
RunResult runToCompletion(Process::Spec spec, std::chrono::milliseconds timeout,
                          const QString& scratchDir);

// Marks a temporary folder with this process's pid, so that a later test program can
// remove it when this one dies without its teardown.
void writeOwnerFile(const QString& dir);

// Is `program` an executable on PATH (or an absolute path)?
bool haveProgram(const QString& program);

// The running processes named `program` (as the system lists them, the first 15
// bytes of the name) whose environment says DISPLAY=`display`: the helpers a
// program under test started on one test desktop, whoever their parent is now.
std::vector<pid_t> processesOnDisplay(const QString& program, const QString& display);

// A process's state letter from /proc (R, S, T for stopped, ...); '?' when it is gone.
char processState(pid_t pid);

} // namespace kelo::e2e
