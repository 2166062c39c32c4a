/*
 * Turns a quit signal into a byte written to one end of a socket pair; a socket notifier on the
 * other end wakes the event loop, and readSignal drains the socket, logs the signal number and
 * quits the application. The pair is made once per process and shared by every instance, while
 * each destructor restores default actions only if its own notifier was made.
 */
#include "app/QuitOnSignals.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelo::app {

namespace {
// Index 0 is watched by the notifier and index 1 written by the handler; both stay -1 until
// socketpair succeeds.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work: errno is saved and restored around the send, and MSG_DONTWAIT drops
// the byte on a full socket instead of blocking inside the handler.
extern "C" void onQuitSignal(int signo) {
    int saved = errno;
    char byte = char(signo);
    (void)!::send(signalPipe[1], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    errno = saved;
}

extern "C" void onBrokenPipe(int) {}

void handle(int signo, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(signo, &sa, nullptr);
}
} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qCWarning(lcApp) << "no signal pipe; SIGTERM ends Kelo without its shutdown";
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::readSignal);
    for (int signo : kQuitSignals)
        handle(signo, onQuitSignal);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_)
        return;
    for (int signo : kQuitSignals)
        handle(signo, SIG_DFL);
}

void QuitOnSignals::readSignal() {
    char byte = 0;
    int signo = 0;
    // The socket is non-blocking, so the loop stops once it is empty; after SIGTERM then SIGINT
    // only SIGINT's number is logged.
    while (::read(signalPipe[0], &byte, 1) == 1)
        signo = byte;
    qCInfo(lcApp) << logtext::kSignal << signo << logtext::kSignalReceived;
    QCoreApplication::quit();
}

void dropBrokenPipeSignals() {
    handle(SIGPIPE, onBrokenPipe);
}

} // namespace kelo::app
