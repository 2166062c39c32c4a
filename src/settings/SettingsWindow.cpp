#include "settings/SettingsWindow.h"

#include "settings/QmlModuleViews.h"
#include "settings/SettingsLog.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>

namespace kelo::settings {

SettingsWindow::SettingsWindow(QQmlEngine& engine, Panes panes) : panes_(std::move(panes)) {
    // Titled and closable only: no minimise or maximise button.
    setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
             Qt::WindowCloseButtonHint);
    setTitle(kTitle);
    resize(kContentSize);
    setMinimumSize(kContentSize);
    setMaximumSize(kContentSize);
    centre();

    QQmlComponent component(&engine, qmlModuleView(QStringLiteral("SettingsRootView.qml")));
    const QVariantMap inputs{
        {QStringLiteral("generalView"), QVariant::fromValue(panes_.general.get())},
        {QStringLiteral("shortcutsView"), QVariant::fromValue(panes_.shortcuts.get())},
        {QStringLiteral("clipboardView"), QVariant::fromValue(panes_.clipboard.get())},
        {QStringLiteral("aboutView"), QVariant::fromValue(panes_.about.get())},
    };
    QObject* made = component.isReady() ? component.createWithInitialProperties(inputs) : nullptr;
    root_ = qobject_cast<QQuickItem*>(made);
    if (!root_) {
        qCWarning(lcSettings) << "settings view failed:" << component.errorString();
        delete made;
    } else {
        root_->setParentItem(contentItem());
        root_->setSize(QSizeF(kContentSize));
    }

    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            // A login entry removed elsewhere shows as off when the window returns.
            panes_.general->refreshLaunchAtLogin();
        } else {
            panes_.shortcuts->stopRecording();
        }
    });
}

SettingsWindow::~SettingsWindow() {
    // QWindow's destructor hides the window: its handler must not reach the
    // panes, gone by then.
    disconnect(this, &QWindow::visibleChanged, this, nullptr);
    delete root_;
}

void SettingsWindow::centre() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    setPosition(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

bool SettingsWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // A recording takes the keys itself: none may press a button or move the
        // focus meanwhile.
        if (panes_.shortcuts->holdsKeys()) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

} // namespace kelo::settings
