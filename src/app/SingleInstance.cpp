/*
 * Lets one process per display hold an exclusive flock on a per-display lock file in the runtime
 * directory. The constructor only works out the path; acquire makes the directory, opens and locks
 * the file, then keeps the descriptor open until destruction, since closing it releases the lock.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::app {

QString SingleInstance::displayKey(const QString& display) {
    QString d = display.trimmed();
    // Drop the screen number: ":0.1" is display :0.
    static const QRegularExpression screen(QStringLiteral("\\.\\d+$"));
    d.remove(screen);
    // mid(4) keeps the colon: "unix:0.1" loses ".1" above, then becomes ":0", the same key as
    // ":0".
    if (d.startsWith(QLatin1String("unix:")))
        d = d.mid(4);
    // Characters outside this set, such as a slash, become underscores, so the key stays a single
    // file name component.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9:._-]"));
    d.replace(unsafe, QStringLiteral("_"));
    return d.isEmpty() ? QStringLiteral("none") : d;
}

SingleInstance::SingleInstance(const QString& display, const QString& runtimeDir) {
    QString dir = runtimeDir.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : runtimeDir;
    // An unset or relative directory falls back to a per-user directory under the temp path.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        dir = QDir::tempPath() + QStringLiteral("/kelo-%1").arg(getuid());
    path_ = dir + QStringLiteral("/kelo-%1.lock").arg(displayKey(display));
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::acquire() {
    if (fd_ >= 0)
        return true;
    QString dir = QFileInfo(path_).absolutePath();
    QByteArray dirBytes = QFile::encodeName(dir);
    // Mode 0700 keeps the directory to the user; an existing one is used as it is.
    if (::mkdir(dirBytes.constData(), 0700) != 0 && errno != EEXIST) {
        error_ =
            QStringLiteral("cannot make %1: %2").arg(dir, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // CLOEXEC: an application Kelo starts must not inherit, and so keep, the lock.
    int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("cannot open %1: %2")
                     .arg(path_, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process holds the lock: false is returned with error_ left as
        // it was.
        if (errno != EWOULDBLOCK)
            error_ = QStringLiteral("cannot lock %1: %2")
                         .arg(path_, QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return false;
    }
    // The holder's pid, for whoever looks.
    QByteArray pid = QByteArray::number(qint64(getpid())) + '\n';
    // Truncating first keeps a shorter pid from leaving the previous holder's trailing digits.
    if (::ftruncate(fd, 0) == 0)
        (void)!::write(fd, pid.constData(), size_t(pid.size()));
    fd_ = fd;
    return true;
}

} // namespace kelo::app
