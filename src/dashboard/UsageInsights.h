#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelo::dashboard {

// One activation from the usage log, as the insights read it.
struct UsageRecord {
    QString bundleID;
    QString appName;
    std::int64_t timestampMs = 0; // milliseconds since the epoch
    std::optional<QString> previousBundleID;
};

// Today's use of one application.
struct AppUsage {
    QString bundleID;
    QString name;   // the name recorded with its latest event of the day
    double minutes; // with the fraction
    friend bool operator==(const AppUsage&, const AppUsage&) = default;
};

// The two applications the user switched between most often today.
struct PairSuggestion {
    QString firstName;         // switched away from at the pair's first switch of the day
    QString secondName;        // switched to at that switch
    std::int64_t switches = 0; // in either direction
    friend bool operator==(const PairSuggestion&, const PairSuggestion&) = default;
};

namespace UsageInsights {

// Time after an activation beyond this counts as idle.
constexpr double kMaxCreditSeconds = 600;
// A pair is suggested from this many switches on.
constexpr std::int64_t kMinSwitches = 6;

// Every activation is credited with the time until the next one (for the last,
// until now), between 0 and 10 minutes: a clock stepped back never takes time
// away. Most minutes first; equal minutes by name, then by identifier.
// `records` are in time order.
std::vector<AppUsage> computeTodayUsage(const std::vector<UsageRecord>& records,
                                        std::int64_t nowMs);

// The pair of applications with the most switches, when it has at least six;
// of pairs with equally many, the one that reached that count first. `nameOf`
// names an application that has no event of its own today.
std::optional<PairSuggestion>
computeSuggestion(const std::vector<UsageRecord>& records,
                  const std::function<QString(const QString&)>& nameOf);

} // namespace UsageInsights

} // namespace kelo::dashboard
