/*
 * Reads the .desktop files of the folder list into entries_ and builds case-insensitive hashes
 * that map ids, StartupWMClass values and Exec program names to positions in that vector.
 * forWindow, forAppId and byId look up those hashes. forExecutable builds its own path index
 * lazily, on first use after each read. reload() rebuilds everything and bumps the generation, so
 * any pointer handed out before it dangles afterwards. refreshIfChanged() compares the folders'
 * modification times against the time of the last read to decide whether to call reload().
 */
#include "platform/linux/DesktopEntries.h"

#include "platform/linux/DesktopExec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace kelo::platform {

namespace {
// parse() rejects a larger file by its size, before opening it.
constexpr qint64 maxFileSize = 256 * 1024; // a desktop entry is a few kilobytes

// A lone backslash at the very end is copied as is, since the escape branch needs a following
// character.
QString unescape(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        QChar c = v.at(i);
        if (c == '\\' && i + 1 < v.size()) {
            QChar n = v.at(++i);
            switch (n.unicode()) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += c;
                out += n;
                break; // kept for the Exec quoting rules
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Only the exact word "true" counts, so "True" or "1" read as false.
bool isTrue(const QString& v) {
    return v.trimmed() == "true";
}

// 8 is the length of ".desktop"; the suffix is removed only at the end of the id.
QString stripSuffix(QString id) {
    if (id.endsWith(".desktop"))
        id.chop(8);
    return id;
}
} // namespace

// A relative XDG_DATA_HOME falls back to ~/.local/share, and relative XDG_DATA_DIRS entries are
// dropped. cleanPath removes trailing slashes, so "/usr/share/" yields "/usr/share/applications".
QStringList DesktopEntries::defaultDirectories() {
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + "/.local/share";
    dirs << home + "/applications";
    QString data = qEnvironmentVariable("XDG_DATA_DIRS");
    if (data.isEmpty())
        data = "/usr/local/share/:/usr/share/";
    for (const QString& d : data.split(':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs << QDir::cleanPath(d) + "/applications";
    return dirs;
}

DesktopEntries::DesktopEntries(QStringList directories) : dirs_(std::move(directories)) {
    reload();
}

// Only the folders' own modification times are compared, not those of the files or subfolders
// inside them. The result is invalid when no folder exists.
QDateTime DesktopEntries::newestChange() const {
    QDateTime newest;
    for (const QString& d : dirs_) {
        QFileInfo fi(d);
        if (fi.exists() && (!newest.isValid() || fi.lastModified() > newest))
            newest = fi.lastModified();
    }
    return newest;
}

// With no folders present, nothing is reloaded. readAt_ is stamped before reading, so a change
// made during a read is seen by the next call.
void DesktopEntries::refreshIfChanged() {
    QDateTime newest = newestChange();
    if (newest.isValid() && (!readAt_.isValid() || newest > readAt_))
        reload();
}

void DesktopEntries::reload() {
    // clear() frees the entries that earlier look-ups pointed into; the counter lets holders
    // detect this.
    ++generation_;
    entries_.clear();
    byId_.clear();
    byWmClass_.clear();
    byProgram_.clear();
    // The executable index is dropped here and is rebuilt on the next forExecutable call.
    byExecutable_.reset();
    readAt_ = QDateTime::currentDateTime();
    // An id is marked as seen before it is parsed, so an entry with Hidden=true, or an unreadable
    // file, in an earlier folder still hides the same id in later folders.
    QSet<QString> seen; // an id found in an earlier folder hides the later ones
    for (const QString& dir : dirs_) {
        QDirIterator it(dir, {"*.desktop"}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            QString path = it.next();
            QString rel = QDir(dir).relativeFilePath(path);
            // A file in a subfolder takes the subfolder into its id: "kde/foo.desktop" becomes
            // "kde-foo".
            QString id = stripSuffix(rel.replace('/', '-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            auto entry = parse(path, id);
            if (!entry || entry->hidden)
                continue;
            std::size_t index = entries_.size();
            entries_.push_back(*entry);
            byId_.insert(entry->id.toLower(), index);
            // The first entry read keeps a StartupWMClass that several entries share.
            if (!entry->startupWMClass.isEmpty() &&
                !byWmClass_.contains(entry->startupWMClass.toLower()))
                byWmClass_.insert(entry->startupWMClass.toLower(), index);
            // An entry that names its windows' class finds them by it: by its
            // program it would also claim every other window of that program.
            auto argv = entry->startupWMClass.isEmpty() ? launchArguments(*entry) : std::nullopt;
            // The key is the program's bare file name: Exec "/usr/bin/gnome-calculator --x" gives
            // "gnome-calculator".
            if (argv)
                indexShown(byProgram_, QFileInfo(argv->front()).fileName().toLower(), index);
        }
    }
}

std::optional<DesktopEntry> DesktopEntries::parse(const QString& filePath, const QString& id) {
    QFile f(filePath);
    // A missing file reports size 0 and then fails to open.
    if (f.size() > maxFileSize || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry e;
    e.id = id;
    e.filePath = filePath;
    bool inMain = false, sawMain = false;
    QString type;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other group header leaves the main group, and a repeated [Desktop Entry] header
            // re-enters it.
            inMain = line == "[Desktop Entry]";
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        int eq = line.indexOf('=');
        // Lines with no '=' or with an empty key are skipped. Whole keys are compared, so
        // localised keys such as "Name[de]" never match.
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        QString value = unescape(line.mid(eq + 1).trimmed());
        // A key that appears twice keeps its last value.
        if (key == "Type")
            type = value;
        else if (key == "Name")
            e.name = value;
        else if (key == "Icon")
            e.icon = value;
        else if (key == "Exec")
            e.exec = value;
        else if (key == "Path")
            e.workingDirectory = value;
        else if (key == "StartupWMClass")
            e.startupWMClass = value;
        else if (key == "NoDisplay")
            e.noDisplay = isTrue(value);
        else if (key == "Hidden")
            e.hidden = isTrue(value);
    }
    // Link and Directory entries, and files without a [Desktop Entry] group, are rejected.
    if (!sawMain || type != "Application")
        return std::nullopt;
    return e;
}

const DesktopEntry* DesktopEntries::byId(const QString& id) const {
    if (id.isEmpty())
        return nullptr;
    // "Org.Gnome.Calculator.desktop" finds the entry with id "org.gnome.Calculator".
    auto it = byId_.constFind(stripSuffix(id).toLower());
    return it == byId_.constEnd() ? nullptr : &entries_[*it];
}

const DesktopEntry* DesktopEntries::forWindow(const QString& gtkApplicationId,
                                              const QString& kdeDesktopFile,
                                              const QString& wmInstance,
                                              const QString& wmClass) const {
    if (auto* e = byId(gtkApplicationId))
        return e;
    // KDE may give a path or a bare name.
    if (auto* e = byId(QFileInfo(kdeDesktopFile).fileName()))
        return e;
    // Each stage tries the class before the instance, and a stage finishes both before the next
    // stage begins.
    for (const QString& c : {wmClass, wmInstance})
        if (auto* e = lookUp(byWmClass_, c))
            return e;
    for (const QString& c : {wmClass, wmInstance})
        if (auto* e = byId(c))
            return e;
    for (const QString& c : {wmClass, wmInstance})
        if (auto* e = lookUp(byProgram_, c))
            return e;
    return nullptr;
}

const DesktopEntry* DesktopEntries::lookUp(const QHash<QString, std::size_t>& index,
                                           const QString& key) const {
    if (key.isEmpty())
        return nullptr;
    auto it = index.constFind(key.toLower());
    return it == index.constEnd() ? nullptr : &entries_[*it];
}

void DesktopEntries::indexShown(QHash<QString, std::size_t>& index, const QString& key,
                                std::size_t entry) {
    if (key.isEmpty())
        return;
    // Of two entries under one key, the one the menus show.
    auto known = index.constFind(key);
    // The first entry under a key stays, unless it is NoDisplay and the new entry is not.
    if (known == index.constEnd() || (entries_[*known].noDisplay && !entries_[entry].noDisplay))
        index.insert(key, entry);
}

const DesktopEntry* DesktopEntries::forExecutable(const QString& path) {
    // Symlinks are resolved so that different paths to the same file match. An empty result means
    // the file does not exist.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    if (!byExecutable_) {
        byExecutable_.emplace();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].startupWMClass.isEmpty())
                continue;
            auto argv = launchArguments(entries_[i]);
            // "python3 script.py" has two arguments, so it is not indexed under python3.
            if (!argv || argv->size() != 1)
                continue;
            QString program = argv->front();
            if (!QFileInfo(program).isAbsolute())
                program = QStandardPaths::findExecutable(program);
            if (!program.isEmpty())
                indexShown(*byExecutable_, QFileInfo(program).canonicalFilePath(), i);
        }
    }
    auto it = byExecutable_->constFind(wanted);
    return it == byExecutable_->constEnd() ? nullptr : &entries_[*it];
}

const DesktopEntry* DesktopEntries::forAppId(const QString& appId) const {
    if (auto* e = byId(appId))
        return e;
    // byId already answers null for an empty id; the other indexes are checked only for a
    // non-empty one.
    if (appId.isEmpty())
        return nullptr;
    for (const auto* index : {&byWmClass_, &byProgram_})
        if (auto* e = lookUp(*index, appId))
            return e;
    return nullptr;
}

std::optional<QStringList> DesktopEntries::launchArguments(const DesktopEntry& entry) {
    // Hidden entries and entries without an Exec are not launched, without parsing Exec.
    if (entry.hidden || entry.exec.isEmpty())
        return std::nullopt;
    return parseExec(entry.exec);
}

} // namespace kelo::platform
