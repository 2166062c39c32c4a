/*
 * Turns the day's activation records, taken in time order, into per-application minutes and the
 * most frequent switching pair. Usage credits each record with the time until the next record,
 * sums it per identifier, then sorts the totals. Suggestion numbers identifiers and counts
 * switches per unordered pair, keeping track of the leader as it goes.
 */
#include "dashboard/UsageInsights.h"

#include <QHash>

#include <algorithm>

namespace kelo::dashboard::UsageInsights {

std::vector<AppUsage> computeTodayUsage(const std::vector<UsageRecord>& records,
                                        std::int64_t nowMs) {
    struct Entry {
        double seconds = 0;
        QString name;
    };
    QHash<QString, Entry> table;
    std::vector<QString> order; // first appearance, so the result never depends on hashing
    for (std::size_t i = 0; i < records.size(); ++i) {
        const UsageRecord& r = records[i];
        // Example: A at 0 ms, B at 120000, A at 1000000, now 1100000. A gets 120 s, B gets 880 s
        // clamped to 600, and A gets 100 s more. That gives B 10 min and A about 3.67 min, so B is
        // listed first.
        const std::int64_t until = i + 1 < records.size() ? records[i + 1].timestampMs : nowMs;
        const double gap = double(until - r.timestampMs) / 1000.0;
        auto it = table.find(r.bundleID);
        if (it == table.end()) {
            it = table.insert(r.bundleID, Entry{});
            order.push_back(r.bundleID);
        }
        it->seconds += std::clamp(gap, 0.0, kMaxCreditSeconds);
        // Overwritten on every record, so the latest name of the day wins.
        it->name = r.appName;
    }
    std::vector<AppUsage> out;
    out.reserve(order.size());
    for (const QString& id : order) {
        const Entry& e = table[id];
        // An empty name falls back to the identifier.
        out.push_back({id, e.name.isEmpty() ? id : e.name, e.seconds / 60.0});
    }
    std::stable_sort(out.begin(), out.end(), [](const AppUsage& a, const AppUsage& b) {
        if (a.minutes != b.minutes)
            return a.minutes > b.minutes;
        if (a.name != b.name)
            return a.name < b.name;
        return a.bundleID < b.bundleID;
    });
    return out;
}

std::optional<PairSuggestion>
computeSuggestion(const std::vector<UsageRecord>& records,
                  const std::function<QString(const QString&)>& nameOf) {
    // Identifiers are numbered once, so each switch costs two string look-ups;
    // both directions of a switch share one key: the two numbers in order.
    QHash<QString, quint32> numbers;
    std::vector<std::optional<QString>> names; // by number: the latest name seen today
    auto number = [&](const QString& id) {
        auto it = numbers.constFind(id);
        if (it != numbers.constEnd())
            return *it;
        const quint32 n = quint32(names.size());
        numbers.insert(id, n);
        names.emplace_back();
        return n;
    };
    QHash<quint64, PairSuggestion> counts;
    std::optional<quint64> best;
    std::int64_t bestSwitches = 0;
    for (const UsageRecord& r : records) {
        const quint32 self = number(r.bundleID);
        names[self] = r.appName;
        // Records with no previous app, or with the same app as previous, count as no switch.
        if (!r.previousBundleID || *r.previousBundleID == r.bundleID)
            continue;
        const quint32 previous = number(*r.previousBundleID);
        // Example: with A numbered 0 and B numbered 1, both A→B and B→A give key 1, so both
        // directions add to one count.
        const quint64 key =
            previous < self ? (quint64(previous) << 32) | self : (quint64(self) << 32) | previous;
        auto it = counts.find(key);
        if (it == counts.end()) {
            const QString& p = *r.previousBundleID;
            // The pair's first name is fixed at its first switch. It uses the latest name seen so
            // far today, else nameOf, else the raw identifier when nameOf is empty.
            QString first = names[previous] ? *names[previous] : (nameOf ? nameOf(p) : p);
            it = counts.insert(key, PairSuggestion{first, r.appName, 0});
        }
        ++it->switches;
        // Strictly more: among equals the first to get there stays.
        if (it->switches > bestSwitches) {
            bestSwitches = it->switches;
            best = key;
        }
    }
    // The leader is taken first and only then checked against the minimum, so a pair with fewer
    // than six switches is never returned.
    if (!best || bestSwitches < kMinSwitches)
        return std::nullopt;
    return counts.value(*best);
}

} // namespace kelo::dashboard::UsageInsights
