// AppDelegate's permission notice: what the desktop lacks, shown once launched,
// and the notice's two buttons.
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/QmlModuleViews.h"

#include <QDesktopServices>
#include <QQuickItem>

#include <optional>

namespace kelo::app {

namespace {
// What a notice's default button can open: a link with a scheme. An empty or
// broken link opens nothing.
std::optional<QUrl> settingsUrl(const QString& link) {
    QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// Hides a panel and frees it once control is back in the event loop: the
// panel may be the one whose button is being handled right now.
void retire(std::unique_ptr<KeyablePanel>& panel) {
    if (!panel)
        return;
    KeyablePanel* p = panel.release();
    p->hide();
    p->deleteLater();
}
} // namespace

QString AppDelegate::accessibilityMessage(const QString& problem) {
    const QString what =
        problem.isEmpty()
            ? QStringLiteral("This desktop does not let Kelo watch its keys or move its windows.")
            : problem;
    return what + QStringLiteral("\n\nKelo's key combinations and Super-drags start working by "
                                 "themselves once that is there — no relaunch needed.");
}

void AppDelegate::checkAccessibility() {
    if (platform_.permissions().accessibilityTrusted())
        return;
    QPointer<AppDelegate> self(this);
    noticeTimer_ = platform_.scheduler().singleShot(kNoticeDelay, [self] {
        if (self)
            self->showAccessibilityNotice();
    });
}

void AppDelegate::showAccessibilityNotice() {
    showPermissionNotice(kAccessibilityTitle,
                         accessibilityMessage(platform_.permissions().accessProblem()),
                         kAccessibilitySettingsLink);
}

void AppDelegate::showPermissionNotice(const QString& title, const QString& message,
                                       const QString& settingsLink) {
    auto screen = mainOrFirstScreen();
    if (!screen) {
        qCWarning(lcApp) << "no screen to show the notice on:" << title;
        return;
    }
    auto panel = std::make_unique<KeyablePanel>();
    panel->setTitle(title);
    const bool translucent = platform_.screens().compositingActive();
    panel->setTranslucent(translucent);
    // With no settings page to open, the default button only closes the notice,
    // and says so.
    const bool opensSettings = settingsUrl(settingsLink).has_value();
    if (!panel->setContent(qmlEngine(), qmlModuleView(QStringLiteral("PermissionNoticeView.qml")),
                           {{"title", title},
                            {"message", message},
                            {"translucent", translucent},
                            {"opensSettings", opensSettings}}))
        return;
    QQuickItem* root = panel->contentRoot();
    connect(root, SIGNAL(openSettings()), this, SLOT(noticeOpenSettings()));
    connect(root, SIGNAL(dismiss()), this, SLOT(noticeDismiss()));

    // Centred on the screen's whole frame. Screen frames are bottom-left based;
    // the window wants top-left, in its own logical pixels.
    QSize size = panel->fittingSize();
    auto all = platform_.screens().screens();
    double primaryHeight = all.empty() ? screen->frame.height : all.front().frame.height;
    double ratio = screen->devicePixelRatio > 0 ? screen->devicePixelRatio : 1.0;
    const Rect& f = screen->frame;
    double w = size.width() * ratio;
    double h = size.height() * ratio;
    Rect bottomLeft{f.minX() + (f.width - w) / 2, f.minY() + (f.height - h) / 2, w, h};
    Rect topLeft = flipped(bottomLeft, primaryHeight);
    panel->setPosition(qRound(topLeft.x / ratio), qRound(topLeft.y / ratio));

    retire(permissionNoticePanel_);
    noticeLink_ = settingsLink;
    panel->show();
    panel->raise();
    panel->requestActivate();
    permissionNoticePanel_ = std::move(panel);
}

void AppDelegate::openPermissionSettings(const QString& settingsLink) {
    if (auto url = settingsUrl(settingsLink)) {
        if (services_.openUrl)
            services_.openUrl(*url);
        else
            QDesktopServices::openUrl(*url);
    }
    closePermissionNotice();
}

void AppDelegate::closePermissionNotice() {
    const bool wasShown = permissionNoticePanel_ != nullptr;
    retire(permissionNoticePanel_);
    if (wasShown && palette_)
        palette_->noticeClosed();
}

void AppDelegate::noticeOpenSettings() {
    openPermissionSettings(noticeLink_);
}

void AppDelegate::noticeDismiss() {
    closePermissionNotice();
}

} // namespace kelo::app
