#pragma once

#include "platform/KeyboardLock.h"

#include <QString>

#include <deque>
#include <vector>

namespace kelo::test {

// A keyboard lock that answers what the test queues and records what it was asked.
class FakeKeyboardLock final : public platform::KeyboardLock {
public:
    // Answered one per lock() call, oldest first; once empty, `outcome`.
    std::deque<Outcome> outcomes;
    Outcome outcome = Outcome::Locked;
    std::vector<platform::Millis> lockCalls; // the deadline of each call
    int unlockCalls = 0;
    std::vector<quint64> veils; // every addVeil while locked
    bool locked = false;
    // When set, every call appends its name here (for order checks with other fakes).
    std::vector<QString>* journal = nullptr;

    Outcome lock(platform::Millis deadline) override {
        lockCalls.push_back(deadline);
        if (journal)
            journal->push_back(QStringLiteral("lock"));
        Outcome o = outcome;
        if (!outcomes.empty()) {
            o = outcomes.front();
            outcomes.pop_front();
        }
        locked = o == Outcome::Locked;
        return o;
    }
    void unlock() override {
        ++unlockCalls;
        if (journal)
            journal->push_back(QStringLiteral("unlock"));
        locked = false;
    }
    bool isLocked() const override { return locked; }
    void addVeil(quint64 window) override {
        if (journal)
            journal->push_back(QStringLiteral("veil %1").arg(window));
        if (locked)
            veils.push_back(window);
    }

    // What the real lock does on its own: frees the keyboard, then says why.
    void pressEmergencyChord() {
        locked = false;
        emit emergencyChordPressed();
    }
    void expire() {
        locked = false;
        emit expired();
    }
};

} // namespace kelo::test
