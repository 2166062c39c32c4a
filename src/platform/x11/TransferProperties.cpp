/*
 * Keeps a pool of at most kMax transfer properties, each tagged with a state. acquire prefers a
 * Free one, then a newly made one, then the given-up one with the smallest givenUpAt. giveUp
 * stamps each give-up with a rising clock_, which orders them for that reuse.
 */
#include "platform/x11/TransferProperties.h"

namespace kelo::platform::x11 {

TransferProperties::TransferProperties(Make make) : make_(std::move(make)) {}

TransferProperties::Acquired TransferProperties::acquire() {
    for (Entry& e : entries_)
        if (e.state == State::Free) {
            e.state = State::InUse;
            return {e.property, false};
        }
    if (int(entries_.size()) < kMax) {
        // make_ gets the next index, so indices run 0, 1, 2 in order. A result of 0 means none was
        // made, and acquire falls through to reuse.
        if (std::uint32_t property = make_(int(entries_.size()))) {
            entries_.push_back({property, State::InUse, 0});
            return {property, false};
        }
    }
    Entry* oldest = nullptr;
    for (Entry& e : entries_)
        if (e.state != State::InUse && (!oldest || e.givenUpAt < oldest->givenUpAt))
            oldest = &e;
    // With every property InUse, the answer is property 0.
    if (!oldest)
        return {};
    oldest->state = State::InUse;
    return {oldest->property, true};
}

void TransferProperties::release(std::uint32_t property) {
    // A property not in the pool is ignored, here and in giveUp.
    if (Entry* e = find(property))
        e->state = State::Free;
}

void TransferProperties::awaitLateAnswer(std::uint32_t property) {
    giveUp(property, State::AwaitingAnswer);
}

void TransferProperties::drain(std::uint32_t property) {
    giveUp(property, State::Draining);
}

void TransferProperties::giveUp(std::uint32_t property, State state) {
    if (Entry* e = find(property)) {
        e->state = state;
        e->givenUpAt = ++clock_;
    }
}

TransferProperties::State TransferProperties::state(std::uint32_t property) const {
    for (const Entry& e : entries_)
        if (e.property == property)
            return e.state;
    return State::Unknown;
}

bool TransferProperties::anyGivenUp() const {
    for (const Entry& e : entries_)
        if (e.state == State::AwaitingAnswer || e.state == State::Draining)
            return true;
    return false;
}

TransferProperties::Entry* TransferProperties::find(std::uint32_t property) {
    for (Entry& e : entries_)
        if (e.property == property)
            return &e;
    return nullptr;
}

} // namespace kelo::platform::x11
