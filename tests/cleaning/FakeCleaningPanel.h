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
    void orderFront() override { record_->calls.push_back(QStringLiteral("front")); }
    void orderOut() override { record_->calls.push_back(QStringLiteral("out")); }

private:
    std::shared_ptr<CleaningPanelRecord> record_;
};

} // namespace kelo::test
