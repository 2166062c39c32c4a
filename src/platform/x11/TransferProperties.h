#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kelo::platform::x11 {

// The properties of Kelo's requestor window that selection transfers arrive in.
// Every conversion gets a property that no other transfer uses, so whatever an
// owner writes for a read Kelo gave up on (an answer after the deadline, the
// chunks of an incremental transfer Kelo refused or abandoned) lands where no
// later read looks. A refused or abandoned incremental transfer is drained: each
// chunk is deleted unread as it comes, which lets its owner finish, and the
// property serves again after its last, empty chunk.
class TransferProperties {
public:
    enum class State {
        Unknown,        // not one of ours
        Free,           // deleted, ready for the next transfer
        InUse,          // a transfer reads it now
        AwaitingAnswer, // given up before the owner answered; a late answer may come
        Draining,       // an incremental transfer given up on; its chunks are deleted unread
    };
    // Makes (interns) the property of this index; 0 when it cannot be made.
    using Make = std::function<std::uint32_t(int index)>;

    explicit TransferProperties(Make make);

    struct Acquired {
        std::uint32_t property = 0; // 0: none could be had
        // One given up on, taken back because every property is taken: it may
        // still hold what its owner wrote, so delete it before use.
        bool stale = false;
    };
    // A property for a new transfer: a free one, else a new one, and once kMax
    // exist the one given up on longest ago.
    Acquired acquire();
    // Its transfer ended and the property is deleted: it serves the next one.
    void release(std::uint32_t property);
    // The conversion was given up before the owner answered.
    void awaitLateAnswer(std::uint32_t property);
    // The incremental transfer in it was refused or given up on.
    void drain(std::uint32_t property);
    State state(std::uint32_t property) const;
    // Whether an owner may still write into a property given up on.
    bool anyGivenUp() const;

    // Property names are server atoms, which live as long as the server: a bound
    // on how many Kelo makes.
    static constexpr int kMax = 32;

private:
    struct Entry {
        std::uint32_t property;
        State state;
        std::uint64_t givenUpAt;
    };
    Entry* find(std::uint32_t property);
    void giveUp(std::uint32_t property, State state);

    Make make_;
    std::vector<Entry> entries_;
    std::uint64_t clock_ = 0;
};

} // namespace kelo::platform::x11
