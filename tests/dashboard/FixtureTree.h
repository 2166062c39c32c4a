/*
 * Gives each test a temporary folder to use as a filesystem root, writing and reading files by
 * paths relative to it. The folder and everything in it are deleted when the object is destroyed.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace kelo::test {

// A folder standing in for "/" with the procfs and sysfs files a test writes.
class FixtureTree {
public:
    // The root is returned as std::string for code that takes its root directory in that form.
    std::string root() const { return dir_.path().toStdString(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    // Creates missing parent folders first and replaces any earlier content.
    void write(const QString& relative, const QByteArray& content) {
        QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }
    void mkdir(const QString& relative) { QDir().mkpath(path(relative)); }
    void remove(const QString& relative) {
        QFileInfo info(path(relative));
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
    // A file that cannot be opened reads as empty.
    QByteArray read(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

} // namespace kelo::test
