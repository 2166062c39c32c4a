#include "app/KeyablePanel.h"

#include "app/AppLog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>

namespace kelo::app {

Qt::WindowFlags KeyablePanel::panelFlags() {
    // Tool: a utility window the window manager keeps out of the taskbar and
    // the pager; StaysOnTop: _NET_WM_STATE_ABOVE. No WindowDoesNotAcceptFocus:
    // the panel's search field must take typing.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

namespace {
KeyablePanel::DesktopHints& desktopHints() {
    static KeyablePanel::DesktopHints hints;
    return hints;
}
} // namespace

void KeyablePanel::setDesktopHints(DesktopHints hints) {
    desktopHints() = std::move(hints);
}

KeyablePanel::KeyablePanel(QWindow* parent) : QQuickWindow(parent) {
    setFlags(panelFlags());
    setTranslucent(true);
    // The window manager forgets a window's states when it is unmapped.
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            hinted_ = false;
    });
}

void KeyablePanel::exposeEvent(QExposeEvent* event) {
    QQuickWindow::exposeEvent(event);
    if (isExposed() && !hinted_ && desktopHints())
        hinted_ = desktopHints()(winId());
}

void KeyablePanel::keyPressEvent(QKeyEvent* event) {
    QQuickWindow::keyPressEvent(event);
    // What the key changed (the query, the rows it matches) is drawn at once:
    // an update the scene asks for waits for the platform's idle time first (5 ms
    // on X11), which each keystroke would pay. Nothing changed draws nothing, and
    // the update still due later finds nothing left to draw.
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &update);
}

KeyablePanel::~KeyablePanel() {
    // QWindow's own destructor hides the window and so emits visibleChanged, when
    // this part of the object is gone already.
    disconnect(this, &QWindow::visibleChanged, this, nullptr);
    delete root_;
}

void KeyablePanel::setTranslucent(bool translucent) {
    setColor(translucent ? QColor(Qt::transparent)
                         : QGuiApplication::palette().color(QPalette::Window));
}

bool KeyablePanel::setContent(QQmlEngine& engine, const QUrl& url,
                              const QVariantMap& initialProperties) {
    QQmlComponent component(&engine, url);
    // Qt 6.4 crashes creating a component that failed to load: check first.
    if (!component.isReady()) {
        qCWarning(lcApp) << "panel content failed:" << url << component.errorString();
        return false;
    }
    QObject* made = component.createWithInitialProperties(initialProperties);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        qCWarning(lcApp) << "panel content failed:" << url << component.errorString();
        delete made;
        return false;
    }
    delete root_;
    root_ = item;
    item->setParentItem(contentItem());
    auto fit = [this] {
        QSize s = fittingSize();
        if (s.isValid() && !s.isEmpty())
            resize(s);
        root_->setSize(QSizeF(s));
    };
    connect(item, &QQuickItem::implicitWidthChanged, this, fit);
    connect(item, &QQuickItem::implicitHeightChanged, this, fit);
    fit();
    detachPasteChecks(item);
    return true;
}

void KeyablePanel::detachPasteChecks(QQuickItem* root) {
    // Qt's text fields ask the clipboard for its content at every change, to
    // update canPaste, and Qt's X11 clipboard waits up to five seconds for each
    // answer: another client's hung clipboard would freeze every panel. Kelo
    // shows no paste menus, so the fields need no such check; Ctrl+V still
    // pastes.
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QList<QObject*> fields = root->findChildren<QObject*>();
    fields.prepend(root);
    for (QObject* o : std::as_const(fields)) {
        if (o->inherits("QQuickTextInput") || o->inherits("QQuickTextEdit"))
            QObject::disconnect(clipboard, SIGNAL(dataChanged()), o, SLOT(q_canPasteChanged()));
    }
}

namespace {
// Positioners (Column, Row) work out their implicit size only when polished,
// just before the next frame: without this a panel measured right after its
// rows changed would take the size of the rows it showed before. Innermost
// first, since an outer column sums the inner ones.
void polishTree(QQuickItem* item) {
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        polishTree(child);
    item->ensurePolished();
}
} // namespace

QSize KeyablePanel::fittingSize() const {
    if (!root_)
        return {};
    polishTree(root_);
    return QSize(qCeil(root_->implicitWidth()), qCeil(root_->implicitHeight()));
}

} // namespace kelo::app
