#pragma once

#include "app/PopoverEnvironment.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <functional>
#include <optional>

namespace kelo::app {

// The dashboard's popover: a frameless popup Qt Quick window of 380 × 600 that
// hangs under the tray icon (else at the pointer), takes the keyboard, and
// closes on a click outside it or when it loses the focus. Made once and reused,
// so its content keeps its own state between openings.
class StatusPopover : public QQuickWindow {
    Q_OBJECT
public:
    static constexpr QSize kContentSize{380, 600};

    // `dismiss` is what `dismissPopover()` runs in the content's QML.
    StatusPopover(QQmlEngine& engine, std::function<void()> dismiss);
    ~StatusPopover() override;

    // The content's root item, made from `url` in the popover's own context.
    bool setRootView(const QUrl& url, const QVariantMap& initialProperties = {});
    QQuickItem* rootView() const { return root_; }

    // Opens hanging under `anchor` (Qt coordinates), else at the pointer.
    void open(std::optional<QRect> anchor);
    // Closes it; every close ends in `closed`.
    void closePopover();
    bool isShown() const { return isVisible(); }

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QQmlEngine& engine_;
    PopoverEnvironment environment_;
    QQmlContext context_;
    QQuickItem* root_ = nullptr;
    bool grabbed_ = false;
};

} // namespace kelo::app
