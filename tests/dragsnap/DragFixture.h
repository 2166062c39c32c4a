/*
 * Builds a fake platform, a snap preview overlay and a target-picker overlay, then a
 * WindowDragController over all three, configured and started in SetUp. Each overlay's surface
 * factory stores the fake surface it makes in previewSurface or pickerSurface, so tests can
 * inspect what was drawn. Tests add windows with addWindow or addDragged, then play events through
 * the newest input monitor. Each input helper ends with runPosted, so work the controller posted
 * while handling the event has run before the test asserts.
 */
#pragma once

#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/WindowDragController.h"

#include "windows/SnapPreviewOverlay.h"

#include "FakePlatform.h"
#include "FakeSurfaces.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelo::test {

// A 1440 x 900 screen whose top 25 pt are a panel, a started controller, and
// helpers that play input the way the X server and window manager deliver it.
struct DragFixture : ::testing::Test {
    FakePlatform p;
    // Non-owning: the overlay owns the surface its factory returns. Stays null until the overlay
    // first asks for a surface.
    FakePreviewSurface* previewSurface = nullptr;
    FakePickerSurface* pickerSurface = nullptr;
    // previewSurface is declared above preview, so its nullptr initialiser has run before the
    // factory can be called and overwrite it.
    windows::SnapPreviewOverlay preview{&p.clock, [this](windows::SnapPreviewState&) {
                                            auto s = std::make_unique<FakePreviewSurface>();
                                            previewSurface = s.get();
                                            return s;
                                        }};
    // The picker also gets the screen list and p.grabs, which record whether it holds the
    // keyboard.
    dragsnap::DragTargetPickerOverlay picker{&p.clock, &p.screenList,
                                             [this](dragsnap::DragTargetPickerState&) {
                                                 auto s = std::make_unique<FakePickerSurface>();
                                                 pickerSurface = s.get();
                                                 return s;
                                             },
                                             &p.grabs};
    // Built in SetUp rather than inline, so the settings and screen list are in place before the
    // controller is constructed.
    std::unique_ptr<dragsnap::WindowDragController> controller;

    static constexpr platform::WindowId kDragged = 1;
    // Top-left coordinates; the default frame for addDragged.
    static constexpr Rect kDraggedFrame{800, 100, 400, 300};

    // Settings and the screen list are set before construction. setCurrent runs before start, so
    // the controller is registered before it begins listening.
    void SetUp() override {
        p.settings.setValue("dragSnapEnabled", true);
        p.settings.setValue("adjacentResizeEnabled", true);
        p.screenList.setSingle(1440, 900, Rect{0, 0, 1440, 875});
        // Pid 10 is the pid addDragged gives the dragged window.
        p.apps.apps = {{10, "dragged", "Dragged"}, {20, "alpha", "Alpha"}, {30, "beta", "Beta"}};
        controller = std::make_unique<dragsnap::WindowDragController>(p, preview, picker);
        dragsnap::WindowDragController::setCurrent(controller.get());
        controller->start();
    }

    // Destroys the controller while preview, picker and p still exist.
    void TearDown() override { controller.reset(); }

    FakeWindowSystem::Window& addWindow(platform::WindowId id, platform::Pid pid, const char* owner,
                                        const char* title, Rect frame) {
        return p.windowSystem.add(
            {.id = id, .pid = pid, .ownerName = owner, .title = title, .frame = frame});
    }
    void addDragged(Rect frame = kDraggedFrame) {
        addWindow(kDragged, 10, "Dragged", "Dragged window", frame);
    }

    // Requires at least one monitor in p.inputMonitors; back() on an empty vector is undefined.
    FakeInputMonitor& monitor() { return *p.inputMonitors.back(); }
    // Super is carried in the command flag.
    platform::Modifiers super(bool on = true) {
        platform::Modifiers m;
        m.command = on;
        return m;
    }
    void mouseDown(Point at, bool superHeld = false) {
        monitor().playMouse(platform::MouseEventType::LeftDown, at, super(superHeld));
        p.clock.runPosted();
    }
    // The pointer moves, then the window manager moves the window.
    void drag(Point cursor, Rect frame, bool superHeld = true) {
        monitor().playMouse(platform::MouseEventType::LeftDragged, cursor, super(superHeld));
        p.windowSystem.moveBy(kDragged, frame);
        p.clock.runPosted();
    }
    void mouseUp(Point at) {
        monitor().playMouse(platform::MouseEventType::LeftUp, at);
        p.clock.runPosted();
    }
    void flags(bool superHeld) {
        monitor().playModifiers(super(superHeld));
        p.clock.runPosted();
    }
    // Every key is played with Super held.
    void key(std::int64_t code, const QString& text = {}) {
        platform::KeyEvent e;
        e.keyCode = code;
        e.modifiers = super();
        e.text = text;
        monitor().playKeyDown(e);
        p.clock.runPosted();
    }

    // Preview rectangles come back in the bottom-left system of this screen.
    static Rect up(const Rect& topLeft) { return flipped(topLeft, 900); }
    const std::optional<dragsnap::DragSession>& session() { return controller->session(); }
};

} // namespace kelo::test
