#pragma once

#include <functional>
#include <vector>

namespace kelo::ui {

// How a panel went away: the user closed it (Escape, its key again, another
// panel opening), or went on from it to another application (the switcher's
// pick, the palette's raised window, a paste into the app behind).
enum class PanelExit { dismissed, movedOn };

// The floating panels on screen, the newest on top, so that a Kelo panel is
// never on screen without the keyboard: only the top one holds it. A panel that
// opens over another takes the keyboard from it (the one under lets it go
// first, so that its ungrab cannot undo the new panel's grab). When the top one
// is dismissed the panel under it takes the keyboard back; when the user went on
// from it to another application, every panel under it closes too, since
// taking the keyboard back would pull the user out of where they went.
// Main thread only.
class PanelStack {
public:
    struct Member {
        std::function<bool()> isShown;
        // Takes the keyboard back for a panel still on screen.
        std::function<void()> takeKeyboard;
        std::function<void()> letKeyboardGo;
        // The panel's own hide, which tells hidden() in its turn.
        std::function<void()> hide;
    };
    using Id = int;

    Id add(Member member);

    // `id` is about to show and take the keyboard, over whatever shows now.
    void showing(Id id);
    // `id` has gone (its hide ran); a panel that was not on the stack changes nothing.
    void hidden(Id id, PanelExit exit);
    // Hides every panel on the stack, none taking the keyboard back on the way.
    void hideAll();

    // The panels on the stack, bottom first.
    const std::vector<Id>& order() const { return order_; }

private:
    void hideRest();

    std::vector<Member> members_;
    std::vector<Id> order_;
    bool hidingAll_ = false;
};

} // namespace kelo::ui
