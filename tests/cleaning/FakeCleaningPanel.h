#pragma once

#include "cleaning/CleaningPanel.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelo::test {

// What a fake veil was told, kept after the veil itself is released.
struct CleaningPanelRecord {
    platform::ScreenInfo screen;
    double primaryHeight = 0;
    std::vector<QString> calls; // "opacity 0", "animate 1 250", "front", "out"
    bool released = false;
    quint64 window = 0; // its native window
    // When set, "front <window>" is appended here too (for order checks with the lock).
    std::vector<QString>* journal = nullptr;
};

class FakeCleaningPanel final : public cleaning::CleaningPanel {
public:
    explicit FakeCleaningPanel(std::shared_ptr<CleaningPanelRecord> record)
        : record_(std::move(record)) {}
    ~FakeCleaningPanel() override { record_->released = true; }

    void cover(const platform::ScreenInfo& screen, double primaryHeight) override {
        record_->screen = screen;
        record_->primaryHeight = primaryHeight;
    }
    void setOpacity(double o) override {
        record_->calls.push_back(QStringLiteral("opacity %1").arg(o));
    }
    void animateOpacity(double to, platform::Millis d) override {
        record_->calls.push_back(QStringLiteral("animate %1 %2").arg(to).arg(d.count()));
    }
    void orderFront() override {
        record_->calls.push_back(QStringLiteral("front"));
        if (record_->journal)
            record_->journal->push_back(QStringLiteral("front %1").arg(record_->window));
    }
    void orderOut() override { record_->calls.push_back(QStringLiteral("out")); }
    quint64 nativeWindow() override { return record_->window; }

private:
    std::shared_ptr<CleaningPanelRecord> record_;
};

} // namespace kelo::test
