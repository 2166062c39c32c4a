#include "app/PanelWindow.h"

#include "app/AppLog.h"
#include "app/TypeAheadKeys.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QScopedValueRollback>

#include <cmath>

namespace kelo::app {

namespace {

// Withholds the keys its handler claims, before the panel's content sees them.
// Installed on one panel's window only, so keys meant for any other window of
// the program are never taken.
class KeyFilter final : public QObject, public ui::KeyMonitor {
public:
    KeyFilter(QWindow& window, ui::KeyHandler handler)
        : window_(&window), handler_(std::move(handler)) {
        window.installEventFilter(this);
    }
    ~KeyFilter() override {
        if (window_)
            window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !handler_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        ui::PanelKeyEvent e{key->key(), key->modifiers(), key->isAutoRepeat()};
        return handler_(e) == ui::KeyVerdict::withhold;
    }

private:
    QPointer<QWindow> window_;
    ui::KeyHandler handler_;
};

PanelWindow::RequestFlush& requestFlush() {
    static PanelWindow::RequestFlush flush;
    return flush;
}

} // namespace

void PanelWindow::setRequestFlush(RequestFlush flush) {
    requestFlush() = std::move(flush);
}

PanelWindow::PanelWindow(QQmlEngine& engine, platform::Screens& screens, const QUrl& url,
                         const QVariantMap& properties, const QString& title)
    : screens_(screens), panel_(std::make_unique<KeyablePanel>()) {
    panel_->setTitle(title);
    // An alpha channel is chosen when the window is made, once.
    translucentWindow_ = screens_.compositingActive();
    panel_->setTranslucent(translucentWindow_);
    QVariantMap props = properties;
    props.insert(QStringLiteral("translucent"), translucentWindow_);
    valid_ = panel_->setContent(engine, url, props);
    fade_.setTargetObject(panel_.get());
    fade_.setPropertyName("opacity");
    panel_->installEventFilter(this);
    if (QQuickItem* root = panel_->contentRoot()) {
        connect(root, &QQuickItem::implicitWidthChanged, this, &PanelWindow::contentResized);
        connect(root, &QQuickItem::implicitHeightChanged, this, &PanelWindow::contentResized);
    }
    connect(panel_.get(), &QWindow::activeChanged, this, [this] {
        // The user moved the focus to another window: let its keys go there.
        if (panel_->isActive())
            wasActive_ = true;
        else if (wasActive_ && grabbed_)
            resignKey();
    });
}

PanelWindow::~PanelWindow() {
    fade_.stop();
    panel_->removeEventFilter(this);
}

void PanelWindow::setFrame(const Rect& frame, const platform::ScreenInfo& screen) {
    frame_ = frame;
    screen_ = screen;
    placed_ = true;
    place();
}

void PanelWindow::place() {
    // Measuring the content may resize it, which asks for a placement again.
    const QScopedValueRollback<bool> placing(placing_, true);
    auto all = screens_.screens();
    const double primaryHeight = all.empty() ? screen_.frame.height : all.front().frame.height;
    const double ratio = screen_.devicePixelRatio > 0 ? screen_.devicePixelRatio : 1.0;
    // Transparent pixels show only in a window made with an alpha channel while a
    // compositing manager runs; one may have started or quit since the window was
    // made. Otherwise the content lays out as its card alone.
    const bool seeThrough = drawsTransparency();
    panel_->setTranslucent(seeThrough);
    if (QQuickItem* root = panel_->contentRoot())
        root->setProperty("translucent", seeThrough);
    // The window is only what the content draws (its card, and the card's own
    // shadow when see-through), centred where the whole panel would be, so the
    // card sits where it would in the whole frame: a compositing manager draws
    // its shadow around the window, which around an empty frame would be a
    // shadow around nothing.
    Rect placed = frame_;
    QSize fit = panel_->fittingSize();
    if (fit.isValid() && !fit.isEmpty()) {
        const double w = std::min(frame_.width, fit.width() * ratio);
        const double h = std::min(frame_.height, fit.height() * ratio);
        placed = {frame_.midX() - w / 2, frame_.midY() - h / 2, w, h};
    }
    const Rect topLeft = flipped(placed, primaryHeight);
    panel_->setGeometry(int(std::lround(topLeft.x / ratio)), int(std::lround(topLeft.y / ratio)),
                        int(std::lround(topLeft.width / ratio)),
                        int(std::lround(topLeft.height / ratio)));
    if (QQuickItem* root = panel_->contentRoot())
        root->setSize(QSizeF(panel_->size()));
}

void PanelWindow::contentResized() {
    // A card that grows or shrinks (rows come or go) stays centred where the
    // panel was placed, as it does inside the whole see-through panel.
    if (placed_ && !placing_ && panel_->isVisible())
        place();
}

void PanelWindow::setOpacity(double opacity) {
    fade_.stop();
    panel_->setOpacity(opacity);
}

void PanelWindow::animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) {
    fade_.stop();
    fade_.setDuration(int(duration.count()));
    fade_.setStartValue(panel_->opacity());
    fade_.setEndValue(to);
    fade_.setEasingCurve(curve == Curve::easeIn ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    fade_.start();
}

bool PanelWindow::drawsTransparency() const {
    return translucentWindow_ && screens_.compositingActive();
}

bool PanelWindow::fadesAnimate() const {
    return screens_.compositingActive();
}

void PanelWindow::makeKeyAndOrderFront() {
    wantsKey_ = true;
    wasActive_ = false;
    panel_->show();
    panel_->raise();
    panel_->requestActivate();
    if (auto* typedAhead = TypeAheadKeys::current())
        typedAhead->panelShowing(*panel_);
    takeKeyboard();
}

void PanelWindow::takeKeyboard() {
    // A grab needs a mapped window: before the first expose it is taken there.
    if (!wantsKey_ || grabbed_ || !panel_->isExposed())
        return;
    // The keyboard held for the keys typed ahead is another connection's: the
    // window's grab succeeds only once that hold has handed over to it.
    if (auto* typedAhead = TypeAheadKeys::current())
        typedAhead->panelTakingKeyboard(*panel_);
    grabbed_ = panel_->setKeyboardGrabEnabled(true);
    if (!grabbed_) {
        qCDebug(lcApp) << "panel could not take the keyboard:" << panel_->title();
        return;
    }
    // Last: a key typed ahead may close the panel.
    if (auto* typedAhead = TypeAheadKeys::current())
        typedAhead->panelTookKeyboard(*panel_);
}

void PanelWindow::resignKey() {
    wantsKey_ = false;
    if (auto* typedAhead = TypeAheadKeys::current())
        typedAhead->panelLetGo(*panel_);
    if (grabbed_) {
        panel_->setKeyboardGrabEnabled(false);
        // Qt queues the ungrab without sending it. When the focus left on a click,
        // nothing else may go to the server until the user's next key, which the
        // grab would then still take from the window they clicked. Only a flush:
        // this runs inside event handlers (a key, a click on a row), and handling
        // events here could destroy the very view whose handler is running.
        if (requestFlush())
            requestFlush()();
    }
    grabbed_ = false;
}

void PanelWindow::orderOut() {
    resignKey();
    fade_.stop();
    panel_->hide();
}

bool PanelWindow::isVisible() const {
    return panel_->isVisible();
}

std::unique_ptr<ui::KeyMonitor> PanelWindow::addKeyMonitor(ui::KeyHandler handler) {
    return std::make_unique<KeyFilter>(*panel_, std::move(handler));
}

QObject* PanelWindow::contentRoot() const {
    return panel_->contentRoot();
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_.get() && event->type() == QEvent::Expose)
        takeKeyboard();
    return false;
}

} // namespace kelo::app
