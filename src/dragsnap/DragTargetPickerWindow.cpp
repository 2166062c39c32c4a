/*
 * Builds the picker's QML window on the shared engine and drives it for the overlay. create makes
 * a frameless, stay-on-top, input-transparent, non-focusing view with an alpha channel. It loads
 * DragTargetPickerView.qml with the state and the compositing flag as initial properties, and
 * returns null when there is no GUI application or the QML fails to load. setFrame converts pixel
 * frames to Qt's device-independent units, and orderFront refreshes the translucency flag before
 * showing.
 */
#include "dragsnap/DragTargetPickerWindow.h"

#include "dragsnap/AppIconProvider.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/QmlModuleViews.h"

#include "platform/Platform.h"
#include "ui/QmlEngine.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <cmath>

namespace kelo::dragsnap {

std::unique_ptr<DragTargetPickerSurface>
DragTargetPickerWindow::create(DragTargetPickerState& state) {
    // Without a QGuiApplication no window can exist, so the caller gets null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    QQmlEngine& engine = ui::sharedQmlEngine();
    auto view = std::make_unique<QQuickView>(&engine, nullptr);
    view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    // An 8-bit alpha buffer and a transparent clear colour let the QML draw see-through corners.
    QSurfaceFormat format = view->format();
    format.setAlphaBufferSize(8);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    view->setTitle(QStringLiteral("Kelo drag target list"));
    // The view follows its root item's size, which setFrame sets.
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    // "image://dragsnapicon/<pid>": one provider for the engine, kept with it.
    if (!engine.imageProvider(QStringLiteral("dragsnapicon")))
        engine.addImageProvider(QStringLiteral("dragsnapicon"), new AppIconProvider);
    const bool compositing = platform::Platform::hasCurrent() &&
                             platform::Platform::current().screens().compositingActive();
    // Initial properties are applied as the root object is created, so the QML sees the state from
    // its first binding.
    view->setInitialProperties(
        {{"pickerState", QVariant::fromValue(&state)}, {"translucent", compositing}});
    view->setSource(qmlModuleView(QStringLiteral("DragTargetPickerView.qml")));
    // On a load failure each QML error is logged, and the view is destroyed with its unique_ptr.
    if (view->status() != QQuickView::Ready) {
        for (const auto& e : view->errors())
            qCWarning(lcDrag) << e.toString();
        return nullptr;
    }
    // Uses new rather than make_unique, because the constructor is private.
    return std::unique_ptr<DragTargetPickerSurface>(new DragTargetPickerWindow(std::move(view)));
}

DragTargetPickerWindow::DragTargetPickerWindow(std::unique_ptr<QQuickView> view)
    : view_(std::move(view)) {}

DragTargetPickerWindow::~DragTargetPickerWindow() = default;

Size DragTargetPickerWindow::fittingSize() {
    QQuickItem* root = view_->rootObject();
    if (!root)
        return {};
    // The implicit size wins when the QML reports one, otherwise the item's current size is used.
    // Without a root item the size is empty.
    return {root->implicitWidth() > 0 ? root->implicitWidth() : root->width(),
            root->implicitHeight() > 0 ? root->implicitHeight() : root->height()};
}

void DragTargetPickerWindow::setFrame(const Rect& f, double devicePixelRatio) {
    // Frames are in X pixels; Qt places windows in device-independent pixels, by
    // the ratio of the screen the frame is on (the window may still be on another).
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The root item is sized in the same device-independent units, so SizeViewToRootObject keeps
    // the view at the frame's size. A ratio of zero or less counts as 1.
    if (QQuickItem* root = view_->rootObject()) {
        root->setWidth(f.width / dpr);
        root->setHeight(f.height / dpr);
    }
    // Frame (300, 150, 560, 280) at ratio 2 gives geometry (150, 75, 280, 140). lround rounds
    // halves away from zero, so an x of 101 gives 51.
    view_->setGeometry(static_cast<int>(std::lround(f.x / dpr)),
                       static_cast<int>(std::lround(f.y / dpr)),
                       static_cast<int>(std::lround(f.width / dpr)),
                       static_cast<int>(std::lround(f.height / dpr)));
}

void DragTargetPickerWindow::setOpacity(double opacity) {
    view_->setOpacity(opacity);
}

double DragTargetPickerWindow::opacity() const {
    return view_->opacity();
}

void DragTargetPickerWindow::orderFront() {
    // The window always has an alpha channel, but its see-through corners and fill
    // show only while a compositing manager runs, which may have started or quit
    // since the last drag.
    if (QQuickItem* root = view_->rootObject())
        root->setProperty("translucent",
                          platform::Platform::hasCurrent() &&
                              platform::Platform::current().screens().compositingActive());
    // Shown before raising, so that raise restacks an already mapped window above the others.
    view_->show();
    view_->raise();
}

void DragTargetPickerWindow::raise() {
    view_->raise();
}

void DragTargetPickerWindow::orderOut() {
    view_->hide();
}

bool DragTargetPickerWindow::isShown() const {
    return view_->isVisible();
}

} // namespace kelo::dragsnap
