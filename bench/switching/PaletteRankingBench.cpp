// The command palette's ranking on each keystroke: 10,000 window titles of 100
// apps, the query typed one character at a time, every window scored by its
// app's name and its title and every group's windows sorted. Printed beside
// fzy's filter (`fzy -e`) over the same titles in the same run, per title, when
// fzy is installed: fzy's time less its time for a single title, so that its
// start-up is not counted against it.

#include "Smoke.h"
#include "switching/CommandPaletteState.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using namespace kelo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kApps = 100;
constexpr int kWindowsPerApp = 100;
// Ten thousand titles, the divisor of every per-title figure.
constexpr int kTitles = kApps * kWindowsPerApp;

const char* const kWords[] = {
    "report",    "draft",    "main.cpp",  "kelo",    "invoice", "notes",   "project",  "budget",
    "review",    "meeting",  "index",     "README",  "inbox",   "photos",  "terminal", "build",
    "release",   "schedule", "Quarterly", "design",  "sketch",  "ledger",  "mail",     "docs",
    "Überblick", "café",     "settings",  "profile", "upload",  "archive", "chart",    "v2",
};
// Names repeat every ten apps, so the index is appended: app 13 is "Writer 13".
const char* const kApps_[] = {"Firefox", "Terminal", "Files",  "Writer", "Mail",
                              "Editor",  "Calc",     "Photos", "Notes",  "Music"};

std::vector<switching::AppGroup> makeGroups() {
    // A fixed seed gives the same titles on each call, so both benchmarks in a run see one list.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> length(2, 6);
    std::vector<switching::AppGroup> groups;
    // Window ids run on across groups, from 1 to 10,000, so none repeats.
    platform::WindowId id = 1;
    for (int a = 0; a < kApps; ++a) {
        switching::AppGroup g;
        // The group id also serves as the pid of each of its windows below.
        g.id = 1000 + a;
        g.appName = QStringLiteral("%1 %2").arg(kApps_[a % std::size(kApps_)]).arg(a);
        for (int w = 0; w < kWindowsPerApp; ++w) {
            QStringList parts;
            // Two to six words per title, and a word may repeat.
            for (int i = length(random); i > 0; --i)
                parts << QString::fromUtf8(kWords[word(random)]);
            windows::WindowInfo info;
            info.windowID = id++;
            info.pid = g.id;
            info.appName = g.appName;
            // The title ends in the app's name, as in "report draft — Writer 3".
            info.windowTitle = parts.join(u' ') + QStringLiteral(" — ") + g.appName;
            g.windows.push_back(std::move(info));
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

// The query is typed a character at a time, a space included. "k" and "q" start new words, and no
// title or app name holds a z.
const QStringList kQueries = {"r", "re", "rep", "repo", "repor", "report", "report ", "report d",
                              "k", "ke", "kel", "kelo", "q",     "qr",     "zzz"};

void BM_PaletteRankingPerKeystroke(benchmark::State& state) {
    switching::CommandPaletteState palette;
    palette.setAllGroups(makeGroups());
    std::size_t matched = 0;
    std::size_t keystrokes = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (const QString& q : kQueries) {
            const auto t0 = Clock::now();
            // Only the new search and the ranked result are timed; counting the matches is not.
            palette.setSearchText(q);
            const auto& groups = palette.filteredGroups();
            seconds += std::chrono::duration<double>(Clock::now() - t0).count();
            for (const auto& g : groups)
                matched += g.windows.size();
            // Keeps the result alive so the ranking is not optimised away.
            benchmark::DoNotOptimize(groups.data());
            ++keystrokes;
        }
        // Each iteration starts from an empty search, as the first did.
        palette.setSearchText(QString());
    }
    // At least 1, so an empty run divides by one, not zero.
    const double n = double(std::max<std::size_t>(keystrokes, 1));
    state.counters["keystroke_ms"] = seconds * 1000 / n;
    // Time per keystroke spread over all titles: 5 ms a keystroke is 500 ns a title.
    state.counters["per_title_ns"] = seconds * 1e9 / (n * kTitles);
    state.counters["matches_per_keystroke"] = double(matched) / n;
}

// Seconds for one `fzy -e query` over `input`, output discarded.
std::optional<double> runFzy(const QString& fzy, const QString& input, const QString& query) {
    QProcess p;
    p.setStandardInputFile(input);
    p.setStandardOutputFile(QProcess::nullDevice());
    // The clock starts before the process does, so start-up is inside the figure. A start that
    // fails makes waitForFinished return false.
    const auto t0 = Clock::now();
    p.start(fzy, {QStringLiteral("-e"), query});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FzyFilterPerTitle(benchmark::State& state) {
    const QString fzy = QStandardPaths::findExecutable(QStringLiteral("fzy"));
    if (fzy.isEmpty()) {
        state.SkipWithError("fzy is not installed: no comparison");
        return;
    }
    // The directory and both files go when dir leaves scope.
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("titles"));
    const QString one = dir.filePath(QStringLiteral("one"));
    {
        QFile f(all);
        f.open(QIODevice::WriteOnly);
        for (const auto& g : makeGroups())
            for (const auto& w : g.windows)
                f.write((g.appName + u' ' + w.windowTitle).toUtf8() + '\n');
        QFile o(one);
        o.open(QIODevice::WriteOnly);
        o.write("report draft — Writer 3\n");
    }
    double marginal = 0;
    std::size_t keystrokes = 0;
    for (auto _ : state) {
        for (const QString& q : kQueries) {
            // The one-title run is mostly start-up, so the difference is the filtering. It is
            // clamped at 0 when noise makes it negative; 42 ms less 30 ms adds 12 ms.
            auto full = runFzy(fzy, all, q);
            auto base = runFzy(fzy, one, q);
            if (!full || !base) {
                state.SkipWithError("fzy failed");
                return;
            }
            marginal += std::max(0.0, *full - *base);
            ++keystrokes;
        }
    }
    state.counters["keystroke_ms"] = marginal * 1000 / double(std::max<std::size_t>(keystrokes, 1));
    state.counters["per_title_ns"] = marginal * 1e9 / double(keystrokes * kTitles);
}

// No iteration count is set, so the library picks it.
BENCHMARK(BM_PaletteRankingPerKeystroke)->Unit(benchmark::kMillisecond);
// Each iteration starts 30 processes, two per query, so runs(3) keeps the count low.
BENCHMARK(BM_FzyFilterPerTitle)->Iterations(kelo::bench::runs(3))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
