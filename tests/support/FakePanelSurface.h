#pragma once

#include "ui/PanelSurface.h"

#include <QObject>

#include <vector>

namespace kelo::test {

// A panel window that records what the panel mechanics asked of it. Keys are
// played in with `press`, through the monitors installed on it, as the real
// window passes them.
class FakePanelSurface final : public ui::PanelSurface {
public:
    struct Fade {
        double to;
        std::chrono::milliseconds duration;
        Curve curve;
    };

    bool visible = false;
    bool key = false;
    bool animates = true;
    double opacity = 1;
    std::optional<Rect> frame;
    std::optional<platform::ScreenInfo> frameScreen;
    std::vector<Fade> fades;
    int fronts = 0;
    int orderOuts = 0;
    QObject* root = nullptr;

    void setFrame(const Rect& f, const platform::ScreenInfo& s) override {
        frame = f;
        frameScreen = s;
    }
    void setOpacity(double o) override { opacity = o; }
    void animateOpacity(double to, std::chrono::milliseconds d, Curve c) override {
        fades.push_back({to, d, c});
        opacity = to;
    }
    bool fadesAnimate() const override { return animates; }
    void makeKeyAndOrderFront() override {
        visible = true;
        key = true;
        ++fronts;
    }
    void resignKey() override { key = false; }
    void orderOut() override {
        visible = false;
        key = false;
        ++orderOuts;
    }
    bool isVisible() const override { return visible; }

    std::unique_ptr<ui::KeyMonitor> addKeyMonitor(ui::KeyHandler handler) override {
        auto m = std::make_unique<Monitor>(this, std::move(handler));
        monitors.push_back(m.get());
        return m;
    }
    QObject* contentRoot() const override { return root; }

    // Plays a key press; answers what reached the content (pass) or not.
    ui::KeyVerdict press(int qtKey, Qt::KeyboardModifiers mods = {}) {
        ui::PanelKeyEvent e{qtKey, mods, false};
        // The newest monitor sees the key first, as with event filters.
        for (auto it = monitors.rbegin(); it != monitors.rend(); ++it)
            if ((*it)->handler && (*it)->handler(e) == ui::KeyVerdict::withhold)
                return ui::KeyVerdict::withhold;
        return ui::KeyVerdict::pass;
    }
    std::size_t monitorCount() const { return monitors.size(); }

private:
    struct Monitor final : ui::KeyMonitor {
        Monitor(FakePanelSurface* s, ui::KeyHandler h) : surface(s), handler(std::move(h)) {}
        ~Monitor() override { std::erase(surface->monitors, this); }
        FakePanelSurface* surface;
        ui::KeyHandler handler;
    };
    std::vector<Monitor*> monitors;
};

} // namespace kelo::test
