/*
 * Starts and supervises the tests' child processes with POSIX fork and exec, each child leading
 * its own process group with its standard streams on files. start() prepares argv, envp and the
 * descriptors before fork, then learns through a close-on-exec pipe whether exec worked. reap() is
 * the one place that collects the exit status, and isRunning, exitCode, waitForExit and terminate
 * all go through it. Destruction ends the group and then scans the child's part of its stderr file
 * for sanitizer reports. Free functions run a program to completion, mark temporary folders, look
 * up programs and read /proc.
 */
#include "Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelo::e2e {

namespace {

// An empty path opens /dev/null. O_CLOEXEC keeps the parent's copies out of other children, while
// the dup2 onto 0–2 in the child yields descriptors without that flag. Created files get mode
// 0600.
int openOrNull(const QString& path, int flags) {
    QByteArray p = path.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(path);
    return ::open(p.constData(), flags | O_CLOEXEC, 0600);
}

// A missing or unreadable file reads as empty.
QByteArray readFile(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

std::unique_ptr<Process> Process::start(const Spec& spec) {
    std::unique_ptr<Process> p(new Process(spec));

    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args{spec.program.toStdString()};
    for (const QString& a : spec.args)
        args.push_back(a.toStdString());
    std::vector<std::string> env;
    for (const auto& [k, v] : spec.env)
        env.push_back((k + '=' + v).toStdString());
    // argv and envp point into the strings held by args and env, so those vectors must stay alive
    // and unchanged until execvpe.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int in = openOrNull(spec.stdinPath, O_RDONLY);
    int out = openOrNull(spec.stdoutPath, O_WRONLY | O_CREAT | O_APPEND);
    int err = openOrNull(spec.stderrPath, O_WRONLY | O_CREAT | O_APPEND);
    // The file's size before the child writes anything, so that failOnSanitizerReport reads only
    // this child's lines of an appended file.
    if (!spec.stderrPath.isEmpty())
        p->m_stderrStart = QFileInfo(spec.stderrPath).size();
    // Tells the parent whether exec worked: the pipe closes on exec, or carries errno.
    int status[2];
    // On any failure the descriptors already opened are closed and no child is made.
    if (in < 0 || out < 0 || err < 0 || ::pipe2(status, O_CLOEXEC) != 0) {
        for (int fd : {in, out, err})
            if (fd >= 0)
                ::close(fd);
        return nullptr;
    }
    // Taken before fork so the child can tell whether the parent died before PR_SET_PDEATHSIG took
    // effect.
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A changed parent means the parent is already gone and the death signal would never come,
        // so the child quits at once.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Clearing FD_CLOEXEC lets exactly this descriptor survive exec.
        if (spec.keepFd >= 0) {
            int flags = ::fcntl(spec.keepFd, F_GETFD);
            ::fcntl(spec.keepFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        // An empty mask keeps signals blocked in the test process, such as the SIGTERM that
        // terminate() sends, from staying blocked in the child.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execvpe(argv[0], argv.data(), envp.data());
        // Only reached when exec failed; the errno goes to the parent through the pipe.
        int e = errno;
        (void)!::write(status[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    ::close(status[1]);
    // Fork failed; the descriptors were closed just above.
    if (pid < 0) {
        ::close(status[0]);
        return nullptr;
    }
    // Both sides set the group so that a kill right after start already reaches it.
    ::setpgid(pid, pid);
    p->m_pid = pid;
    int childErrno = 0;
    ssize_t n;
    // Read returns 0 when exec succeeded, because the pipe's write end closed on exec. It returns
    // the errno bytes when exec failed, and it is retried on EINTR.
    do {
        n = ::read(status[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    // Exec failed: the child is reaped blocking (it has exited with 127) and m_pid is reset so the
    // destructor signals no group.
    if (n > 0) {
        p->reap(true);
        p->m_pid = -1;
        return nullptr;
    }
    return p;
}

Process::~Process() {
    terminate();
    failOnSanitizerReport();
}

// Reads from m_stderrStart onward. The first of the three markers found fails the test, showing up
// to 200 bytes before it and 6000 bytes in all.
void Process::failOnSanitizerReport() {
    if (m_spec.stderrPath.isEmpty())
        return;
    QFile f(m_spec.stderrPath);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_stderrStart))
        return;
    const QByteArray err = f.readAll();
    for (const char* marker :
         {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
        const qsizetype at = err.indexOf(marker);
        if (at < 0)
            continue;
        ADD_FAILURE() << m_spec.program.toStdString() << " reported:\n"
                      << err.mid(std::max<qsizetype>(0, at - 200), 6000).toStdString();
        return;
    }
}

// Does nothing without a pid or once an exit has been recorded, so the status is collected only
// once.
void Process::reap(bool block) {
    if (m_pid <= 0 || m_exit)
        return;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &st, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // A normal exit gives its status; a signal gives 128 plus its number, for example 143 for
    // SIGTERM.
    if (r == m_pid)
        m_exit = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    else if (r < 0)
        m_exit = -1; // not our child any more
}

// Running means started with no exit recorded yet.
bool Process::isRunning() {
    reap(false);
    return m_pid > 0 && !m_exit;
}

std::optional<int> Process::exitCode() {
    reap(false);
    return m_exit;
}

// Polls every 5 ms and answers nothing when the deadline passes first.
std::optional<int> Process::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return exitCode();
}

// Does nothing for a process that never started. Signals go to -m_pid, which is the whole process
// group.
void Process::terminate(std::chrono::milliseconds grace) {
    if (m_pid <= 0)
        return;
    if (isRunning()) {
        ::kill(-m_pid, SIGTERM);
        // The group did not end within `grace`: SIGKILL, then a blocking reap.
        if (waitForExit(grace).has_value() == false) {
            ::kill(-m_pid, SIGKILL);
            reap(true);
        }
    }
    // Children that stayed in the group (an xclip serving a selection) go too.
    ::kill(-m_pid, SIGKILL);
}

QByteArray Process::readStdout() const {
    return readFile(m_spec.stdoutPath);
}
QByteArray Process::readStderr() const {
    return readFile(m_spec.stderrPath);
}

// The static atomic counter gives each call in this program its own pair of output files, and both
// are removed once read.
RunResult runToCompletion(Process::Spec spec, std::chrono::milliseconds timeout,
                          const QString& scratchDir) {
    static std::atomic<int> counter{0};
    QString base = scratchDir + QStringLiteral("/run-%1").arg(counter++);
    spec.stdoutPath = base + QStringLiteral(".out");
    spec.stderrPath = base + QStringLiteral(".err");
    RunResult result;
    auto p = Process::start(spec);
    if (!p)
        return result;
    auto code = p->waitForExit(timeout);
    // On a timeout the process is killed after 200 ms, and the result still reports -1 because
    // `code` was empty.
    if (!code)
        p->terminate(std::chrono::milliseconds(200));
    result.exitCode = code.value_or(-1);
    result.out = p->readStdout();
    result.err = p->readStderr();
    QFile::remove(spec.stdoutPath);
    QFile::remove(spec.stderrPath);
    return result;
}

void writeOwnerFile(const QString& dir) {
    QFile owner(dir + QStringLiteral("/owner.pid"));
    if (owner.open(QIODevice::WriteOnly | QIODevice::Truncate))
        owner.write(QByteArray::number(qint64(::getpid())));
}

// A name with a slash is checked as a path, and any other name is searched on PATH.
bool haveProgram(const QString& program) {
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::vector<pid_t> processesOnDisplay(const QString& program, const QString& display) {
    // The kernel keeps only the first 15 bytes of a process name in comm, so the wanted name is
    // cut the same way.
    const QByteArray comm = program.toLocal8Bit().left(15);
    const QByteArray wanted = "DISPLAY=" + display.toLocal8Bit();
    std::vector<pid_t> found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        // Non-numeric /proc entries are skipped. comm ends in a newline, which trimmed() drops.
        if (!isPid || readFile(proc.filePath(entry + QStringLiteral("/comm"))).trimmed() != comm)
            continue;
        // A zombie has no environment left: it watches nothing any more.
        const QList<QByteArray> env =
            readFile(proc.filePath(entry + QStringLiteral("/environ"))).split('\0');
        // The environment is NUL-separated and compared entry by entry, so DISPLAY=:1 does not
        // match DISPLAY=:10.
        if (env.contains(wanted))
            found.push_back(pid);
    }
    return found;
}

// In /proc/<pid>/stat the state follows the name in parentheses, which may itself hold ')' or
// spaces, so the last ')' is used. In "1234 (kelo) S ...", ')' is at index 10 and the state 'S' at
// 12.
char processState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
}

} // namespace kelo::e2e
