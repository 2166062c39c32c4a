#include "app/TypeAheadKeys.h"

#include "app/AppLog.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kelo::app {

namespace {
QPointer<TypeAheadKeys> currentKeys;
} // namespace

TypeAheadKeys::TypeAheadKeys(platform::KeyGrabs& grabs, platform::Scheduler& scheduler,
                             QObject* parent)
    : QObject(parent), grabs_(grabs), scheduler_(scheduler) {
    connect(&grabs_, &platform::KeyGrabs::heldKeyTyped, this, &TypeAheadKeys::keyTyped);
    connect(&grabs_, &platform::KeyGrabs::holdLapsed, this, &TypeAheadKeys::holdLapsed);
    currentKeys = this;
}

TypeAheadKeys::~TypeAheadKeys() {
    end();
}

TypeAheadKeys* TypeAheadKeys::current() {
    return currentKeys.data();
}

bool TypeAheadKeys::holdForPanel() {
    if (state_ == State::holding)
        return true; // the panel of an earlier key has not shown yet: one hold for both
    end();
    if (holder_) {
        // The panel was shown (and took the keyboard) before this press was read.
        qCDebug(lcApp) << holder_->title() << "holds the keyboard already";
        return false;
    }
    if (!grabs_.holdKeyboard()) {
        qCDebug(lcApp) << "the keyboard could not be held for the panel";
        return false;
    }
    state_ = State::holding;
    startWait();
    return true;
}

void TypeAheadKeys::startWait() {
    if (wait_)
        wait_->cancel();
    QPointer<TypeAheadKeys> self(this);
    wait_ = scheduler_.singleShot(kPanelWait, [self] {
        if (!self || self->state_ != State::holding)
            return;
        qCDebug(lcApp) << "no panel took the keyboard; it goes back";
        self->end();
    });
}

void TypeAheadKeys::actionRan() {
    if (state_ == State::holding && !panel_) {
        qCDebug(lcApp) << "no panel showed; the keyboard goes back";
        end();
    }
}

void TypeAheadKeys::panelShowing(QWindow& panel) {
    if (state_ != State::holding || panel_)
        return;
    panel_ = &panel;
    // The wait starts again here: a panel's first opening also makes its window
    // and view, which on a loaded machine may take longer than the whole wait,
    // and this panel is coming. What is left is its exposure and its grab.
    startWait();
}

void TypeAheadKeys::panelTakingKeyboard(QWindow& panel) {
    if (state_ != State::holding || (panel_ && panel_ != &panel))
        return;
    // The keys kept arrive now (keyTyped) and wait for the window's grab.
    if (!grabs_.handOverKeyboard(std::uint32_t(panel.winId()))) {
        qCDebug(lcApp) << "the hold ended before" << panel.title() << "took the keyboard";
        end();
    }
}

void TypeAheadKeys::holdLapsed() {
    if (state_ != State::holding)
        return;
    qCDebug(lcApp) << "no panel took the keyboard in time; the keys typed went to the window "
                      "in front";
    state_ = State::idle;
    panel_ = nullptr;
    kept_.clear();
    if (wait_)
        wait_->cancel();
}

void TypeAheadKeys::panelTookKeyboard(QWindow& panel) {
    holder_ = &panel;
    if (state_ != State::holding || (panel_ && panel_ != &panel))
        return;
    panel_ = &panel;
    state_ = State::handedOver;
    grabs_.keyboardTakenOver();
    if (wait_)
        wait_->cancel();
    const std::vector<platform::HeldKey> kept = std::move(kept_);
    kept_.clear();
    if (!kept.empty())
        qCDebug(lcApp) << kept.size() << "keys typed ahead reach" << panel.title();
    for (const auto& key : kept) {
        // A key may close the panel (Escape, Return): what follows it has no panel.
        if (state_ != State::handedOver || panel_ != &panel)
            break;
        deliver(key);
    }
}

void TypeAheadKeys::panelLetGo(QWindow& panel) {
    if (holder_ == &panel)
        holder_ = nullptr;
    if (state_ == State::idle || panel_ != &panel)
        return;
    end();
}

void TypeAheadKeys::keyTyped(const platform::HeldKey& key) {
    switch (state_) {
    case State::idle:
        break; // a hold of someone else's
    case State::holding:
        kept_.push_back(key);
        break;
    case State::handedOver:
        deliver(key); // typed before the window's grab, read only now
        break;
    }
}

void TypeAheadKeys::deliver(const platform::HeldKey& key) {
    if (!panel_)
        return;
    QKeyEvent event(key.press ? QEvent::KeyPress : QEvent::KeyRelease, key.qtKey, key.modifiers,
                    key.text, key.autoRepeat);
    QCoreApplication::sendEvent(panel_.data(), &event);
}

void TypeAheadKeys::end() {
    if (state_ == State::holding)
        grabs_.releaseKeyboard();
    state_ = State::idle;
    panel_ = nullptr;
    kept_.clear();
    if (wait_)
        wait_->cancel();
}

} // namespace kelo::app
