// AppDelegate's permission notice: what the desktop lacks, shown once launched,
// and the notice's two buttons; the same notice says when there is no system tray.
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"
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
    noticeIsNoTray_ = false; // a notice replaces the one on screen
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
    noticeIsNoTray_ = false;
    retire(permissionNoticePanel_);
    if (wasShown && palette_)
        palette_->noticeClosed();
    if (noTrayNoticePending_) {
        noTrayNoticePending_ = false;
        noTrayTimeUp();
    }
}

QString AppDelegate::noTrayMessage(bool keysWork) {
    // Where the keys wait, the desktop-support notice has said why already.
    const QString what =
        keysWork ? QStringLiteral("Kelo's key combinations work, but its dashboard and settings "
                                  "open from its icon in a system tray, and this desktop has none.")
                 : QStringLiteral("Kelo's dashboard and settings open from its icon in a system "
                                  "tray, and this desktop has none.");
    return what + QStringLiteral(
                      "\n\nOnce a panel with a system tray runs, the icon shows there by itself.");
}

void AppDelegate::watchForTray() {
    connect(&platform_.trayHost(), &platform::TrayHost::appeared, this, &AppDelegate::trayAppeared);
    // KELO_E2E_NO_TRAY_NOTICE=1: the end-to-end tests' desktops mostly have no
    // tray, and a notice taking the keyboard would stand in their way.
    if (platform_.trayHost().isPresent() ||
        qEnvironmentVariable("KELO_E2E_NO_TRAY_NOTICE") == QLatin1String("1"))
        return;
    QPointer<AppDelegate> self(this);
    noTrayTimer_ = platform_.scheduler().singleShot(kNoTrayNoticeDelay, [self] {
        if (self)
            self->noTrayTimeUp();
    });
}

void AppDelegate::noTrayTimeUp() {
    noTrayTimer_.reset();
    if (platform_.trayHost().isPresent())
        return;
    // Said once; a notice on screen keeps its place until it is closed.
    if (permissionNoticePanel_) {
        noTrayNoticePending_ = true;
        return;
    }
    qCInfo(lcApp) << logtext::kNoTrayNotice;
    showPermissionNotice(kNoTrayTitle,
                         noTrayMessage(platform_.permissions().accessibilityTrusted()), QString());
    noticeIsNoTray_ = permissionNoticePanel_ != nullptr;
}

void AppDelegate::trayAppeared() {
    noTrayTimer_.reset();
    noTrayNoticePending_ = false;
    if (noticeIsNoTray_) {
        qCDebug(lcApp) << "a system tray appeared: the notice about it goes";
        closePermissionNotice();
    }
}

void AppDelegate::noticeOpenSettings() {
    openPermissionSettings(noticeLink_);
}

void AppDelegate::noticeDismiss() {
    closePermissionNotice();
}

} // namespace kelo::app
