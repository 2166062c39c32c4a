#include "app/StatusPopover.h"

#include "app/AppLog.h"
#include "app/PopoverPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>

#include <utility>

namespace kelo::app {

StatusPopover::StatusPopover(EngineSource engine, std::function<void()> dismiss)
    : engine_(std::move(engine)), environment_(std::move(dismiss)) {
    setFlags(Qt::Popup | Qt::FramelessWindowHint);
    resize(kContentSize);
    setMinimumSize(kContentSize);
    setMaximumSize(kContentSize);
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            return;
        grabbed_ = false;
        emit closed();
    });
}

StatusPopover::~StatusPopover() {
    // QWindow's destructor hides the window: no "closed" from a half-destroyed
    // popover.
    disconnect(this, &QWindow::visibleChanged, this, nullptr);
    delete root_;
}

QQmlContext& StatusPopover::context() {
    if (!context_) {
        QQmlEngine& engine = engine_();
        context_ = std::make_unique<QQmlContext>(engine.rootContext());
        // The dashboard's views call dismissPopover() by name; in this context it
        // is the popover's own close.
        context_->setContextObject(&environment_);
    }
    return *context_;
}

bool StatusPopover::setRootView(const QUrl& url, const QVariantMap& initialProperties) {
    QQmlContext& home = context();
    QQmlComponent component(home.engine(), url);
    if (!component.isReady()) {
        qCWarning(lcApp) << "popover content failed:" << url << component.errorString();
        return false;
    }
    QObject* made = component.createWithInitialProperties(initialProperties, &home);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        qCWarning(lcApp) << "popover content failed:" << url << component.errorString();
        delete made;
        return false;
    }
    delete root_;
    root_ = item;
    pending_.reset();
    item->setParentItem(contentItem());
    item->setSize(QSizeF(kContentSize));
    return true;
}

void StatusPopover::setRootViewOnFirstOpen(Content content) {
    pending_ = std::move(content);
}

void StatusPopover::open(std::optional<QRect> anchor) {
    // Made before the window maps, so the first frame already shows it. A view
    // that fails is not tried again at every opening.
    if (pending_) {
        const Content content = *std::exchange(pending_, std::nullopt);
        if (content.prepare)
            content.prepare(context());
        setRootView(content.url, content.initialProperties);
    }
    QPoint pointer = QCursor::pos();
    QPoint probe = anchor && !anchor->isEmpty() ? anchor->center() : pointer;
    QScreen* screen = QGuiApplication::screenAt(probe);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kContentSize);
    if (screen)
        setScreen(screen);
    setPosition(popoverOrigin(kContentSize, anchor, pointer, area));
    show();
    raise();
    requestActivate();
}

void StatusPopover::closePopover() {
    if (!isVisible())
        return;
    setMouseGrabEnabled(false);
    setKeyboardGrabEnabled(false);
    hide();
}

void StatusPopover::mousePressEvent(QMouseEvent* event) {
    // A popup holds the pointer grab, so a click elsewhere arrives here with a
    // position outside the window.
    if (!QRect(QPoint(0, 0), size()).contains(event->position().toPoint())) {
        event->accept();
        closePopover();
        return;
    }
    QQuickWindow::mousePressEvent(event);
}

void StatusPopover::exposeEvent(QExposeEvent* event) {
    QQuickWindow::exposeEvent(event);
    // Once mapped, hold the pointer and the keyboard: a click anywhere else
    // then arrives here and closes the popover, and typing goes to it.
    if (isExposed() && isVisible() && !grabbed_) {
        grabbed_ = setMouseGrabEnabled(true);
        setKeyboardGrabEnabled(true);
    }
}

void StatusPopover::focusOutEvent(QFocusEvent* event) {
    QQuickWindow::focusOutEvent(event);
    closePopover();
}

bool StatusPopover::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closePopover();
        return true;
    }
    return QQuickWindow::event(event);
}

} // namespace kelo::app
