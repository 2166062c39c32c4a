#pragma once

#include "app/PopoverEnvironment.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <functional>
#include <memory>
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

    // The engine the content is made in, asked for only when the content is
    // made (an engine is megabytes that a popover never opened need not cost).
    using EngineSource = std::function<QQmlEngine&()>;
    // The content to make at the first opening: `prepare` readies the popover's
    // context for it (what only the content uses) just before it is made.
    struct Content {
        QUrl url;
        QVariantMap initialProperties;
        std::function<void(QQmlContext&)> prepare;
    };

    // `dismiss` is what `dismissPopover()` runs in the content's QML.
    StatusPopover(EngineSource engine, std::function<void()> dismiss);
    ~StatusPopover() override;

    // The content's root item, made from `url` in the popover's own context.
    bool setRootView(const QUrl& url, const QVariantMap& initialProperties = {});
    // The same, made only when the popover first opens: until then the dashboard
    // costs no items, no fonts and no pictures.
    void setRootViewOnFirstOpen(Content content);
    // Null until the content is made.
    QQuickItem* rootView() const { return root_; }
    // The popover's own context, where its content finds what only it uses;
    // made (with the engine) on first use.
    QQmlContext& context();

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
    EngineSource engine_;
    PopoverEnvironment environment_;
    std::unique_ptr<QQmlContext> context_;
    QQuickItem* root_ = nullptr;
    // The content still to be made at the first opening.
    std::optional<Content> pending_;
    bool grabbed_ = false;
};

} // namespace kelo::app
