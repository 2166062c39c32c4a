#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelo::platform {

// What Kelo writes back to the clipboard: one of the three, by the entry's kind.
struct ClipboardPayload {
    std::optional<QString> text;
    std::optional<QByteArray> png;
    QList<QByteArray> filePaths; // raw file-system bytes, written as file: URIs
};

// The answer of one bounded read.
struct ClipboardRead {
    enum class Status {
        Ok,       // `bytes` holds the whole content
        Absent,   // nobody offers that type (or the clipboard is empty)
        TooLarge, // the owner announced or sent more than the bound
        Failed    // no answer in time, or the owner broke the transfer
    };
    Status status = Status::Absent;
    QByteArray bytes;
    bool ok() const { return status == Status::Ok; }
};

// One owner's copy, read piece by piece: the type list and the content of each
// type. Used only inside Clipboard::readContent, on the clipboard's reading thread.
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    // The type names the owner offers (MIME types and X target names alike); none
    // when the list cannot be read.
    virtual std::optional<QStringList> types() = 0;
    // The content of one type, at most `maxBytes` long.
    virtual ClipboardRead read(const QString& type, qint64 maxBytes) = 0;
    // The text as UTF-8, from whichever text type the owner offers.
    virtual ClipboardRead readText(qint64 maxBytes) = 0;
};

// The desktop's clipboard (the CLIPBOARD selection, never the primary selection).
// Reads are bounded in size and in time, and never wait on the main thread: an
// owner that is slow, hung or hostile costs the reading thread a fixed wait at
// most, and content over the bound is never transferred.
class Clipboard : public QObject {
    Q_OBJECT
public:
    using ReadWork = std::function<void(ClipboardSource&)>;
    using ReadDone = std::function<void(bool oneOwner)>;

    using QObject::QObject;
    ~Clipboard() override = default;

    // Counts every change of the clipboard's content, Kelo's own writes included
    // (a write has counted by the time write() returns).
    virtual quint64 changeCount() const = 0;
    // Reads the copy on the clipboard now. `work` runs on the clipboard's reading
    // thread (it must touch nothing of the main thread's) with the copy of the
    // owner that holds the clipboard when the read starts; `done` runs on the main
    // thread afterwards. `oneOwner` false: another client took the clipboard while
    // `work` read, so what it read may mix two copies and must be dropped (the new
    // copy comes with a change of its own). Reads run one at a time, in order;
    // `done` is not called once the clipboard is destroyed.
    virtual void readContent(ReadWork work, ReadDone done) = 0;
    // Takes the clipboard with this content. False when it could not be taken.
    virtual bool write(const ClipboardPayload& payload) = 0;

signals:
    // The content changed (another client's copy, or Kelo's own write).
    void changed();
};

} // namespace kelo::platform
