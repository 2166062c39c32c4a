/*
 * Reports the host name, the distribution from os-release under root_, and the time since boot;
 * parseOsRelease turns the file into a key map and osReleaseFrom picks the pretty name, name and
 * version from it.
 */
#include "platform/linux/LinuxHostInfo.h"

#include "platform/linux/SmallFile.h"

#include <ctime>

#include <limits.h>
#include <unistd.h>

namespace kelo::platform {

namespace {
// A value as the shell would read it: quotes removed, backslash escapes
// undone inside double quotes.
QString unquote(QString v) {
    v = v.trimmed();
    // Single quotes are only stripped; nothing inside them is unescaped.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        return v.mid(1, v.size() - 2);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        QString out;
        for (qsizetype i = 1; i + 1 < v.size(); ++i) {
            // A backslash makes the next character literal unless that is the closing quote, so
            // the value "a\"b" unquotes to a"b.
            if (v[i] == '\\' && i + 2 < v.size())
                ++i;
            out += v[i];
        }
        return out;
    }
    return v;
}
} // namespace

LinuxHostInfo::LinuxHostInfo(std::string root) : root_(std::move(root)) {
    // Forces a trailing slash so relative names like etc/os-release append directly; an empty root
    // becomes "/".
    if (root_.empty() || root_.back() != '/')
        root_ += '/';
}

QString LinuxHostInfo::hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The zeroed buffer keeps one byte back, so the name stays NUL-terminated even when cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromUtf8(name);
}

OsRelease LinuxHostInfo::osRelease() {
    for (const char* file : {"etc/os-release", "usr/lib/os-release"}) {
        if (auto text = readSmallFile(root_ + file))
            return osReleaseFrom(
                parseOsRelease(QString::fromUtf8(text->data(), qsizetype(text->size()))));
    }
    return {};
}

double LinuxHostInfo::uptimeSeconds() {
    // The boot-time clock also counts the time spent suspended.
    timespec ts{};
    // The monotonic clock, which leaves out suspend, is used only if the boot-time clock fails; 0
    // if both fail.
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0 && ::clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QHash<QString, QString> LinuxHostInfo::parseOsRelease(const QString& text) {
    QHash<QString, QString> fields;
    for (const QString& raw : text.split('\n')) {
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        auto eq = line.indexOf('=');
        // Lines without '=' or with an empty key are skipped; a repeated key keeps its last value.
        if (eq <= 0)
            continue;
        fields.insert(line.left(eq).trimmed(), unquote(line.mid(eq + 1)));
    }
    return fields;
}

OsRelease LinuxHostInfo::osReleaseFrom(const QHash<QString, QString>& fields) {
    return {fields.value(QStringLiteral("PRETTY_NAME")).trimmed(),
            fields.value(QStringLiteral("NAME")).trimmed(),
            fields.value(QStringLiteral("VERSION_ID")).trimmed()};
}

} // namespace kelo::platform
