#include "platform/x11/LockWatchdog.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace kelo::platform {

namespace {

void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
}

QString errnoText(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// Waits for the ready byte on `fd` until `timeout`; false at end of file, on a wrong
// byte or when the time is up.
bool readReady(int fd, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1 && byte == LockWatchdog::kReady;
    }
}

} // namespace

QString LockWatchdog::locate(const QString& programDir) {
    if (programDir.isEmpty())
        return {};
    const QDir dir(programDir);
    for (const QString& candidate :
         {dir.filePath(QStringLiteral(KELO_LIBEXEC_FROM_BIN "/") + kProgramName),
          dir.filePath(kProgramName)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

std::unique_ptr<LockWatchdog> LockWatchdog::start(const QString& program, std::uint32_t token,
                                                  std::chrono::steady_clock::time_point deadline,
                                                  QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    // Kelo's end of the socket is written with MSG_NOSIGNAL: a watchdog that died
    // never costs Kelo a SIGPIPE.
    int channel[2] = {-1, -1};
    int ready[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return fail(QStringLiteral("no socket: ") + errnoText(errno));
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        const int e = errno;
        closeAll({channel[0], channel[1]});
        return fail(QStringLiteral("no pipe: ") + errnoText(e));
    }

    const std::string path = QFile::encodeName(program).toStdString();
    std::string tokenArg = std::to_string(token);
    std::string deadlineArg = std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.time_since_epoch()).count());
    char* argv[] = {const_cast<char*>(path.c_str()), tokenArg.data(), deadlineArg.data(), nullptr};

    // Its standard input is its end of the socket, its standard output the ready
    // pipe, its standard error Kelo's; nothing else of Kelo's reaches it, above all
    // no X connection, which would outlive a killed Kelo in the watchdog.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    closeAll({channel[1], ready[1]});
    if (spawned != 0) {
        closeAll({channel[0], ready[0]});
        return fail(program + QStringLiteral(": ") + errnoText(spawned));
    }

    // The program hands the watching to a process of its own and returns at once,
    // so Kelo leaves no child behind.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool handedOver = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool watching = handedOver && readReady(ready[0], kStartTimeout);
    ::close(ready[0]);
    if (!watching) {
        ::close(channel[0]);
        return fail(program + QStringLiteral(" did not start watching"));
    }
    return std::unique_ptr<LockWatchdog>(new LockWatchdog(channel[0]));
}

LockWatchdog::~LockWatchdog() {
    ::close(socket_);
}

void LockWatchdog::addVeil(std::uint32_t window) {
    // A few bytes into an empty socket buffer: never blocks.
    [[maybe_unused]] auto n = ::send(socket_, &window, sizeof window, MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace kelo::platform
