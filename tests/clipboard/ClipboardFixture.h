/*
 * Sets up a gtest fixture in which a ClipboardService runs over a fake platform and a store kept
 * in a temporary folder. SetUp builds the store, gives the fake app list two apps with pid 101
 * frontmost, and then builds the service. makeService can be called again to rebuild the service
 * over the same store. Tests copy text to the fake clipboard and poll, which moves the fake clock
 * forward first.
 */
#pragma once

#include "FakePlatform.h"

#include "clipboard/ClipboardService.h"
#include "store/Persistence.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kelo::test {

// A service on the fake clipboard and a store of its own in a temporary folder.
class ClipboardFixture : public ::testing::Test {
protected:
    FakePlatform platform;
    QTemporaryDir dir;
    std::unique_ptr<store::Persistence> persistence;
    std::unique_ptr<clipboard::ClipboardService> service;

    void SetUp() override {
        // The store must come first, because makeService reads persistence->context().
        persistence = std::make_unique<store::Persistence>(
            store::Persistence::Options{dir.filePath("Kelo"), {}});
        platform.apps.apps = {{101, "org.example.Editor", "Editor"},
                              {202, "org.example.Browser", "Browser"}};
        platform.apps.frontmostPid = 101;
        makeService();
    }

    void makeService() {
        service = std::make_unique<clipboard::ClipboardService>(
            platform.clipboardFake, platform.apps, platform.clock, platform.settings,
            persistence->context());
    }

    FakeClipboard& board() { return platform.clipboardFake; }
    store::StoreContext& context() { return persistence->context(); }

    // One poll after time has moved on a little, so entries get distinct dates.
    void poll() {
        platform.clock.advance(std::chrono::milliseconds(10));
        service->poll();
    }
    void copyAndPoll(const QString& text) {
        board().copyText(text);
        poll();
    }

    QStringList texts() const {
        QStringList out;
        for (auto* item : service->items())
            out.append(item->text().value_or(item->preview()));
        return out;
    }

    static QByteArray png(int w, int h, QImage::Format format = QImage::Format_RGB32) {
        QImage image(w, h, format);
        // The fill defines every pixel, so the same size and format always encode to the same
        // bytes.
        image.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

} // namespace kelo::test
