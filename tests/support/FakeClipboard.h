#pragma once

#include "platform/Clipboard.h"
#include "platform/KeyInjection.h"

#include <QHash>

#include <deque>
#include <functional>
#include <vector>

namespace kelo::test {

// A clipboard the test fills: `copy*` plays another client's copy (one change),
// and every read and write is recorded. A read runs at once, on the content of
// that moment; with `holdReads` it waits until finishRead(), as a read of a slow
// owner does.
class FakeClipboard final : public platform::Clipboard, public platform::ClipboardSource {
public:
    using Read = platform::ClipboardRead;

    quint64 count = 0;
    // none: the type list cannot be read.
    std::optional<QStringList> typeList = QStringList();
    QHash<QString, QByteArray> content;   // by type
    std::optional<QByteArray> textBytes;  // UTF-8, for readText
    QHash<QString, Read::Status> failing; // types whose read answers this status
    std::vector<platform::ClipboardPayload> writes;
    int typeReads = 0;
    QStringList reads; // the types read, "text" for readText
    bool holdReads = false;
    int readsStarted = 0;
    struct HeldRead {
        ReadWork work;
        ReadDone done;
    };
    std::deque<HeldRead> heldReads;

    void copy(QStringList types, QHash<QString, QByteArray> data = {},
              std::optional<QString> text = std::nullopt) {
        typeList = std::move(types);
        content = std::move(data);
        textBytes = text ? std::optional(text->toUtf8()) : std::nullopt;
        failing.clear();
        bump();
    }
    void copyText(const QString& text, QStringList extraTypes = {}) {
        copy(QStringList{"UTF8_STRING", "TARGETS"} + extraTypes, {}, text);
    }
    void bump() {
        ++count;
        emit changed();
    }

    quint64 changeCount() const override { return count; }
    void readContent(ReadWork work, ReadDone done) override {
        ++readsStarted;
        if (holdReads) {
            heldReads.push_back({std::move(work), std::move(done)});
            return;
        }
        work(*this);
        done(true);
    }
    // Ends the oldest held read on the content there is now; `oneOwner` false
    // plays another client taking the clipboard while it read. False when none
    // was held.
    bool finishRead(bool oneOwner = true) {
        if (heldReads.empty())
            return false;
        HeldRead read = std::move(heldReads.front());
        heldReads.pop_front();
        read.work(*this);
        read.done(oneOwner);
        return true;
    }
    std::optional<QStringList> types() override {
        ++typeReads;
        return typeList;
    }
    Read read(const QString& type, qint64 maxBytes) override {
        reads.append(type);
        if (failing.contains(type))
            return {failing.value(type), {}};
        if (!content.contains(type))
            return {Read::Status::Absent, {}};
        return bounded(content.value(type), maxBytes);
    }
    Read readText(qint64 maxBytes) override {
        reads.append(QStringLiteral("text"));
        if (failing.contains(QStringLiteral("text")))
            return {failing.value(QStringLiteral("text")), {}};
        if (!textBytes)
            return {Read::Status::Absent, {}};
        return bounded(*textBytes, maxBytes);
    }
    bool write(const platform::ClipboardPayload& payload) override {
        writes.push_back(payload);
        typeList = QStringList();
        content.clear();
        textBytes.reset();
        if (payload.text) {
            typeList->append("UTF8_STRING");
            textBytes = payload.text->toUtf8();
        }
        if (payload.png) {
            typeList->append("image/png");
            content.insert("image/png", *payload.png);
        }
        bump();
        return true;
    }

private:
    static Read bounded(const QByteArray& bytes, qint64 maxBytes) {
        if (bytes.size() > maxBytes)
            return {Read::Status::TooLarge, {}};
        return {Read::Status::Ok, bytes};
    }
};

// Records the pastes; the test decides what is active and what is held.
class FakeKeyInjection final : public platform::KeyInjection {
public:
    bool held = false;
    // The active window as the key sender sees it; empty: ask `activeWindow`.
    std::function<std::optional<platform::WindowId>()> activeWindow;
    std::vector<platform::WindowId> pastes;
    std::vector<platform::PasteKeys> pasteKeys; // the keys of each paste
    int refused = 0;

    bool modifiersHeld() override { return held; }
    bool sendPaste(platform::WindowId window, platform::PasteKeys keys) override {
        if (!activeWindow || activeWindow() != window) {
            ++refused;
            return false;
        }
        pastes.push_back(window);
        pasteKeys.push_back(keys);
        return true;
    }
};

} // namespace kelo::test
