// A scripted CLIPBOARD owner for the end-to-end tests: it owns the clipboard with
// chosen copies, answers TARGETS, and serves each target in the format it is told
// (8, 16 or 32) and type, whole or as an incremental transfer (INCR), at once or
// slowly.
//
//   kelo-clipboard-owner [--log FILE] [--stamp] [--reply-delay-ms MS] [--incr-chunk BYTES]
//                        [--chunk-delay-ms MS] [--interval-ms MS] [--copies N]
//                        [--switch-after-targets N]
//                        COPY [--then COPY]...
//   COPY: [--mark] (--target NAME[:FORMAT][@TYPE]=TEXT | --target-file
//   NAME[:FORMAT][@TYPE]=FILE)...
//
// Each COPY is owned by a window of its own. The owner takes the clipboard with the
// first copy at start; --interval-ms takes it again every MS with the next copy
// (cycling through them) until --copies takes have been made (0: forever);
// --switch-after-targets makes the next copy take the clipboard right after each
// answer to TARGETS, N times, so that a reader asking for the content next asks
// another owner. "%n" in a TEXT becomes the number of the take that the answering
// copy last made (1 for the first). @TYPE answers the target with a property of
// that type (an owner asked for TEXT may answer COMPOUND_TEXT); without it the
// type is the target itself. --mark adds the target x-kde-passwordManagerHint
// ("secret"), as password managers do. A target over --incr-chunk bytes (or over
// what one request can carry) is sent incrementally in chunks of that size, each
// after --chunk-delay-ms. Requests are answered after --reply-delay-ms. Like many
// real owners it never looks at a request's time.
//
// --log appends one line per event: "own <take> <copy>", "request <target>
// <take>", "answer <target> <take>", "chunk <k> <target>", "incr-done <target>",
// "lost <copy>"; --stamp starts each line with the CLOCK_MONOTONIC time in
// milliseconds (for the benchmarks). Runs until killed.

#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using Bytes = std::shared_ptr<const std::string>;

struct Target {
    std::string name;
    std::string type; // the property's type; empty: the target's own name
    int format = 8;
    Bytes bytes;
    xcb_atom_t atom = XCB_NONE;
    xcb_atom_t typeAtom = XCB_NONE;
};

struct Copy {
    std::vector<Target> targets;
    bool marked = false;
    xcb_window_t window = 0;
    int take = 0; // the last take this copy made
};

struct Options {
    std::string log;
    bool stamp = false;
    int replyDelayMs = 0;
    std::size_t incrChunk = 0;
    int chunkDelayMs = 0;
    int intervalMs = 0;
    int copies = -1; // -1: as many as defined
    int switchAfterTargets = 0;
    std::vector<Copy> defined;
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "kelo-clipboard-owner: %s\n", why.c_str());
    std::exit(2);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        usage("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Target parseTarget(const std::string& spec, bool fromFile) {
    auto eq = spec.find('=');
    if (eq == std::string::npos || eq == 0)
        usage("bad target " + spec + ", want NAME[:FORMAT][@TYPE]=VALUE");
    Target t;
    t.name = spec.substr(0, eq);
    if (auto at = t.name.find('@'); at != std::string::npos) {
        t.type = t.name.substr(at + 1);
        t.name.resize(at);
    }
    if (auto colon = t.name.rfind(':'); colon != std::string::npos) {
        t.format = std::atoi(t.name.c_str() + colon + 1);
        t.name.resize(colon);
    }
    if (t.format != 8 && t.format != 16 && t.format != 32)
        usage("bad format in " + spec);
    t.bytes = std::make_shared<const std::string>(fromFile ? readFile(spec.substr(eq + 1))
                                                           : spec.substr(eq + 1));
    return t;
}

Options parse(int argc, char** argv) {
    Options o;
    o.defined.emplace_back();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage("missing value for " + a);
            return argv[++i];
        };
        if (a == "--log")
            o.log = value();
        else if (a == "--stamp")
            o.stamp = true;
        else if (a == "--reply-delay-ms")
            o.replyDelayMs = std::atoi(value().c_str());
        else if (a == "--incr-chunk")
            o.incrChunk = std::size_t(std::atol(value().c_str()));
        else if (a == "--chunk-delay-ms")
            o.chunkDelayMs = std::atoi(value().c_str());
        else if (a == "--interval-ms")
            o.intervalMs = std::atoi(value().c_str());
        else if (a == "--copies")
            o.copies = std::atoi(value().c_str());
        else if (a == "--switch-after-targets")
            o.switchAfterTargets = std::atoi(value().c_str());
        else if (a == "--then")
            o.defined.emplace_back();
        else if (a == "--mark")
            o.defined.back().marked = true;
        else if (a == "--target")
            o.defined.back().targets.push_back(parseTarget(value(), false));
        else if (a == "--target-file")
            o.defined.back().targets.push_back(parseTarget(value(), true));
        else
            usage("unknown option " + a);
    }
    for (const Copy& c : o.defined)
        if (c.targets.empty() && !c.marked)
            usage("a copy without targets");
    if (o.copies < 0)
        o.copies = int(o.defined.size());
    return o;
}

xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(name.size()), name.data());
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string numbered(std::string text, int take) {
    for (auto at = text.find("%n"); at != std::string::npos; at = text.find("%n", at))
        text.replace(at, 2, std::to_string(take));
    return text;
}

class Owner {
public:
    Owner(xcb_connection_t* c, xcb_window_t root, Options o) : c_(c), o_(std::move(o)) {
        clipboard_ = atom(c, "CLIPBOARD");
        targets_ = atom(c, "TARGETS");
        incr_ = atom(c, "INCR");
        marker_ = atom(c, "x-kde-passwordManagerHint");
        for (Copy& copy : o_.defined) {
            copy.window = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, copy.window, root, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            for (Target& t : copy.targets) {
                t.atom = atom(c, t.name);
                t.typeAtom = t.type.empty() ? t.atom : atom(c, t.type);
            }
        }
        // What one request can carry, with room for its header.
        maxWhole_ = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
        if (!o_.log.empty())
            log_ = std::fopen(o_.log.c_str(), "a");
    }

    void run() {
        takeNext();
        for (;;) {
            xcb_flush(c_);
            int timeout = -1;
            if (!timers_.empty()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    timers_.begin()->first - Clock::now());
                timeout = int(std::max<long long>(0, left.count()));
            }
            pollfd pfd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&pfd, 1, timeout);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                handle(*e);
                std::free(e);
            }
            if (xcb_connection_has_error(c_))
                return;
            while (!timers_.empty() && timers_.begin()->first <= Clock::now()) {
                auto action = std::move(timers_.begin()->second);
                timers_.erase(timers_.begin());
                action();
            }
        }
    }

private:
    struct Transfer {
        Bytes bytes;
        std::size_t size = 0; // whole items only
        std::size_t offset = 0;
        int format = 8;
        xcb_atom_t type = XCB_NONE;
        std::string target;
        int chunks = 0;
    };

    void after(int ms, std::function<void()> action) {
        timers_.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(action));
    }

    void say(const std::string& line) {
        if (!log_)
            return;
        if (o_.stamp) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(log_, "%.3f ", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
        }
        std::fprintf(log_, "%s\n", line.c_str());
        std::fflush(log_);
    }

    void takeNext() {
        Copy& copy = o_.defined[std::size_t(takes_) % o_.defined.size()];
        copy.take = ++takes_;
        xcb_set_selection_owner(c_, copy.window, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        say("own " + std::to_string(copy.take) + " " +
            std::to_string((takes_ - 1) % int(o_.defined.size())));
        if (o_.intervalMs > 0 && (o_.copies == 0 || takes_ < o_.copies))
            after(o_.intervalMs, [this] { takeNext(); });
    }

    Copy* copyOf(xcb_window_t window) {
        for (Copy& c : o_.defined)
            if (c.window == window)
                return &c;
        return nullptr;
    }

    void handle(const xcb_generic_event_t& e) {
        switch (e.response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            auto q = reinterpret_cast<const xcb_selection_request_event_t&>(e);
            Copy* copy = copyOf(q.owner);
            say("request " + name(q.target) + " " + std::to_string(copy ? copy->take : 0));
            if (o_.replyDelayMs > 0)
                after(o_.replyDelayMs, [this, q] { answer(q); });
            else
                answer(q);
            break;
        }
        case XCB_SELECTION_CLEAR: {
            auto& n = reinterpret_cast<const xcb_selection_clear_event_t&>(e);
            for (std::size_t i = 0; i < o_.defined.size(); ++i)
                if (o_.defined[i].window == n.owner)
                    say("lost " + std::to_string(i));
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            auto it = transfers_.find({p.window, p.atom});
            if (p.state != XCB_PROPERTY_DELETE || it == transfers_.end())
                break;
            // The reader took the last piece: send the next one.
            auto key = it->first;
            after(o_.chunkDelayMs, [this, key] { sendChunk(key); });
            break;
        }
        default:
            break;
        }
    }

    std::string name(xcb_atom_t a) {
        xcb_get_atom_name_reply_t* r =
            xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr);
        std::string n = r ? std::string(xcb_get_atom_name_name(r),
                                        std::size_t(xcb_get_atom_name_name_length(r)))
                          : "?";
        std::free(r);
        return n;
    }

    void notify(const xcb_selection_request_event_t& q, xcb_atom_t property) {
        xcb_selection_notify_event_t reply = {};
        reply.response_type = XCB_SELECTION_NOTIFY;
        reply.time = q.time;
        reply.requestor = q.requestor;
        reply.selection = q.selection;
        reply.target = q.target;
        reply.property = property;
        xcb_send_event(c_, 0, q.requestor, 0, reinterpret_cast<const char*>(&reply));
        xcb_flush(c_);
    }

    void answer(const xcb_selection_request_event_t& q) {
        Copy* copy = copyOf(q.owner);
        const xcb_atom_t property = q.property == XCB_NONE ? q.target : q.property;
        if (!copy) {
            notify(q, XCB_NONE);
            return;
        }
        const std::string take = std::to_string(copy->take);
        if (q.target == targets_) {
            std::vector<xcb_atom_t> list{targets_};
            for (const Target& t : copy->targets)
                list.push_back(t.atom);
            if (copy->marked)
                list.push_back(marker_);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, q.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(list.size()), list.data());
            notify(q, property);
            say("answer TARGETS " + take);
            if (switches_ < o_.switchAfterTargets) {
                ++switches_;
                takeNext();
            }
            return;
        }
        const Target* target = nullptr;
        Target secret{"x-kde-passwordManagerHint",
                      {},
                      8,
                      std::make_shared<const std::string>("secret"),
                      marker_,
                      marker_};
        for (const Target& t : copy->targets)
            if (t.atom == q.target)
                target = &t;
        if (!target && copy->marked && q.target == marker_)
            target = &secret;
        if (!target) {
            notify(q, XCB_NONE);
            return;
        }
        // Large payloads are served as they are, without a copy.
        Bytes bytes = target->bytes;
        if (bytes->size() < 65536 && bytes->find("%n") != std::string::npos)
            bytes = std::make_shared<const std::string>(numbered(*bytes, copy->take));
        const std::size_t unit = std::size_t(target->format / 8);
        const std::size_t size = bytes->size() / unit * unit; // whole items only
        const std::size_t chunk = o_.incrChunk > 0 ? std::min(o_.incrChunk, maxWhole_) : maxWhole_;
        if (size > chunk) {
            // Incremental: announce the size, then a chunk each time the reader
            // deletes the property.
            const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(c_, q.requestor, XCB_CW_EVENT_MASK, values);
            const uint32_t announced = uint32_t(size);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, q.requestor, property, incr_, 32, 1,
                                &announced);
            Transfer t;
            t.bytes = bytes;
            t.size = size;
            t.format = target->format;
            t.type = target->typeAtom;
            t.target = target->name;
            transfers_[{q.requestor, property}] = std::move(t);
            notify(q, property);
            say("answer " + target->name + " " + take + " incr");
            return;
        }
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, q.requestor, property, target->typeAtom,
                            uint8_t(target->format), uint32_t(size / unit), bytes->data());
        notify(q, property);
        say("answer " + target->name + " " + take);
    }

    void sendChunk(std::pair<xcb_window_t, xcb_atom_t> key) {
        auto it = transfers_.find(key);
        if (it == transfers_.end())
            return;
        Transfer& t = it->second;
        const std::size_t unit = std::size_t(t.format / 8);
        const std::size_t size = o_.incrChunk > 0 ? std::min(o_.incrChunk, maxWhole_) : maxWhole_;
        const std::size_t n = std::min(size / unit * unit, t.size - t.offset);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, key.first, key.second, t.type,
                            uint8_t(t.format), uint32_t(n / unit), t.bytes->data() + t.offset);
        xcb_flush(c_);
        t.offset += n;
        if (n == 0) {
            // The empty chunk ends the transfer.
            say("incr-done " + t.target);
            transfers_.erase(it);
            return;
        }
        say("chunk " + std::to_string(++t.chunks) + " " + t.target);
    }

    xcb_connection_t* c_;
    Options o_;
    FILE* log_ = nullptr;
    xcb_atom_t clipboard_, targets_, incr_, marker_;
    std::size_t maxWhole_ = 0;
    int takes_ = 0;
    int switches_ = 0;
    std::multimap<Clock::time_point, std::function<void()>> timers_;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "kelo-clipboard-owner: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    Owner owner(c, it.data->root, std::move(o));
    owner.run();
    xcb_disconnect(c);
    return 0;
}
