#pragma once

#include "platform/KeyGrabs.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <vector>

namespace kelo::app {

// The keys typed between a panel's combination and the moment the panel's own
// window holds the keyboard. A panel maps, is exposed and grabs the keyboard some
// milliseconds after its combination went down; keys typed quickly would reach the
// application behind meanwhile. So the keyboard is held from the press on (the grabs
// take it at once, whatever the main thread is doing), the keys typed are kept, and
// the panel's window, once mapped, takes the hold over: the focus moves to it, the
// kept keys reach it in order, then its own grab follows. A hold no window took over
// within its deadline ends by itself and its keys go to the window in front. Main
// thread only.
class TypeAheadKeys final : public QObject {
    Q_OBJECT
public:
    TypeAheadKeys(platform::KeyGrabs& grabs, platform::Scheduler& scheduler,
                  QObject* parent = nullptr);
    ~TypeAheadKeys() override;

    // The one the panels tell (the newest made); null when none lives.
    static TypeAheadKeys* current();

    // A combination that opens a panel went down (called while its press is
    // announced): keeps the hold taken at the press, and every key typed from then
    // on, for the panel that shows next.
    // False when the keyboard could not be taken (the keys then go on as typed), or
    // when one of Kelo's panels holds it already: the keys reach that panel anyway,
    // and a hold would take the keyboard away from it.
    bool holdForPanel();
    bool isHolding() const { return state_ != State::idle; }
    // Whether one of Kelo's panels holds the keyboard with its own grab now.
    bool panelHoldsKeyboard() const { return holder_ != nullptr; }

    // The panel's action ran. One that showed no panel (it could not) leaves nothing
    // to take the keyboard over: it goes back at once.
    void actionRan();
    // A panel window shows and wants the keyboard: the keys are kept for it, for
    // up to kPanelWait from now.
    void panelShowing(QWindow& panel);
    // That window, mapped, is about to grab the keyboard: the hold gives it the focus
    // and ends, so that the window's grab can succeed with no key lost between.
    void panelTakingKeyboard(QWindow& panel);
    // That window's own grab replaced Kelo's hold: the keys kept so far reach it now.
    void panelTookKeyboard(QWindow& panel);
    // The window gave the keyboard up (it hides, or the user went elsewhere), before
    // or after taking it: a hold it never took over ends.
    void panelLetGo(QWindow& panel);

    // A panel that does not show by then, or does not take the keyboard by then
    // once shown, is not coming (no screen, a window that is never exposed): the
    // keyboard goes back.
    static constexpr std::chrono::milliseconds kPanelWait{2000};

private:
    enum class State { idle, holding, handedOver };
    // (Re)starts the wait for the panel.
    void startWait();
    void keyTyped(const platform::HeldKey& key);
    void holdLapsed();
    void deliver(const platform::HeldKey& key);
    void end();

    platform::KeyGrabs& grabs_;
    platform::Scheduler& scheduler_;
    State state_ = State::idle;
    QPointer<QWindow> panel_;
    // The panel window whose own grab holds the keyboard now, hold or not.
    QPointer<QWindow> holder_;
    std::vector<platform::HeldKey> kept_;
    std::unique_ptr<platform::Timer> wait_;
};

} // namespace kelo::app
