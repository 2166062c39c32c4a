#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelo::platform {

// One application's .desktop file, the keys Kelo uses (unlocalised).
struct DesktopEntry {
    QString id; // the desktop-file id without ".desktop" ("org.gnome.Calculator")
    QString filePath;
    QString name;
    QString icon;
    QString exec;
    QString workingDirectory; // Path=
    QString startupWMClass;
    bool noDisplay = false;
    bool hidden = false; // Hidden=true: the entry counts as deleted
};

// The index of the installed applications' desktop entries, from
// $XDG_DATA_HOME/applications and every $XDG_DATA_DIRS/applications (the first
// folder holding an id wins), with the lookups that tie an X window to its app.
class DesktopEntries {
public:
    // The applications folders in priority order, from the environment.
    static QStringList defaultDirectories();

    explicit DesktopEntries(QStringList directories = defaultDirectories());

    // Reads the folders again when one of them changed since the last read.
    void refreshIfChanged();
    void reload();
    // Counts the reads: what was looked up before another read points into
    // entries that are gone.
    std::uint64_t generation() const { return generation_; }

    // By id, with or without ".desktop". Hidden entries are not found.
    const DesktopEntry* byId(const QString& id) const;

    // The entry of a window: _GTK_APPLICATION_ID, then _KDE_NET_WM_DESKTOP_FILE,
    // then WM_CLASS against StartupWMClass, then WM_CLASS against the ids, then
    // WM_CLASS against the name of the program each entry's Exec runs (the
    // window of class "gnome-calculator" is org.gnome.Calculator's). An entry
    // with a StartupWMClass is found by that alone.
    const DesktopEntry* forWindow(const QString& gtkApplicationId, const QString& kdeDesktopFile,
                                  const QString& wmInstance, const QString& wmClass) const;
    // The entry whose Exec runs exactly this executable file and nothing more
    // (an entry that hands a script to an interpreter runs more than the
    // interpreter, so it is no match for every process of that interpreter).
    const DesktopEntry* forExecutable(const QString& path);
    // The entry an app id names: by id, else by StartupWMClass, else by the
    // program its Exec runs, so an id that was a window's class before its
    // entry could be found still names the entry.
    const DesktopEntry* forAppId(const QString& appId) const;

    // The argument vector that launches the entry, none when it cannot be
    // launched (hidden, no Exec, broken quoting).
    static std::optional<QStringList> launchArguments(const DesktopEntry& entry);

    // Parses one file's [Desktop Entry] group; none when it is not an application.
    static std::optional<DesktopEntry> parse(const QString& filePath, const QString& id);

    std::size_t size() const { return entries_.size(); }

private:
    QDateTime newestChange() const;
    // The entry under a key of an index (lower-cased), none for an empty key.
    const DesktopEntry* lookUp(const QHash<QString, std::size_t>& index, const QString& key) const;
    void indexShown(QHash<QString, std::size_t>& index, const QString& key, std::size_t entry);

    QStringList dirs_;
    std::vector<DesktopEntry> entries_;
    QHash<QString, std::size_t> byId_;      // lower-cased id
    QHash<QString, std::size_t> byWmClass_; // lower-cased StartupWMClass
    QHash<QString, std::size_t> byProgram_; // lower-cased file name of Exec's program
    // Canonical path of the executable an entry runs alone; made at the first
    // look-up after a read, since it searches PATH for every entry.
    std::optional<QHash<QString, std::size_t>> byExecutable_;
    QDateTime readAt_;
    std::uint64_t generation_ = 0;
};

} // namespace kelo::platform
