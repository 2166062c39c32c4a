// kelo-lock-watchdog: frees Kelo's keyboard lock from outside Kelo's process should
// Kelo not end it itself (LockWatchdog). Started by Kelo with each lock:
//   kelo-lock-watchdog <token window> <deadline, steady clock milliseconds>
// Standard input: the lock's socket (veil window ids; end of file = the lock ended).
// Standard output: one ready byte once it watches.

#include "platform/x11/LockWatchdog.h"
#include "platform/x11/LockWatchdogProcess.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool parse(const char* text, long long* out) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    *out = std::strtoll(text, &end, 10);
    return errno == 0 && end && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    long long token = 0, deadline = 0;
    if (argc != 3 || !parse(argv[1], &token) || !parse(argv[2], &deadline) || token <= 0 ||
        token > 0xffffffffLL) {
        std::fputs("usage: kelo-lock-watchdog <token window> <deadline ms>\n"
                   "Started by Kelo with each keyboard lock; not meant to be run by hand.\n",
                   stderr);
        return 2;
    }

    // The watching goes on in a child in a session of its own: Kelo waits only for
    // this process to return, so it keeps no child to reap, and the job control of
    // Kelo's terminal (Ctrl+Z, Ctrl+C, closing it) never stops or ends the watchdog
    // together with Kelo.
    const pid_t child = ::fork();
    if (child < 0)
        return 1;
    if (child > 0)
        return 0;
    ::setsid();
    // Kelo may be gone when the ready byte is written.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    using Clock = kelo::platform::LockWatchdogProcess::Clock;
    const Clock::time_point due{std::chrono::milliseconds(deadline)};
    kelo::platform::LockWatchdogProcess watchdog(std::uint32_t(token), due, STDIN_FILENO);
    QString error;
    if (!watchdog.start(&error)) {
        std::fprintf(stderr, "kelo-lock-watchdog: %s\n", qPrintable(error));
        return 1;
    }
    const char ready = kelo::platform::LockWatchdog::kReady;
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, &ready, 1);
    // Nothing more goes to Kelo that way; standard output is nobody's now.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    return app.exec();
}
