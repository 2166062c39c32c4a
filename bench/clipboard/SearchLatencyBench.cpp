// Typing into the clipboard history's search at 1,000 and 10,000 entries (all
// pinned, so no limit trims them), beside CopyQ holding the same texts: from the
// XTEST key-down to the last repaint the key caused, read back from the server as
// the window's damage (the window drew nothing more for 150 ms). Each round types
// "the meeting" one key at a time and deletes it again with BackSpace; Kelo's
// panel is opened for each round, CopyQ's main window stays shown (its first key
// opens its filter). The managers take turns round by round, each on a private
// Xvfb + openbox desktop of its own per size (so neither reacts to the other's
// windows), and a busy machine slows them alike. Figures are
// printed, never asserted: the median and the 10th and 90th percentiles over every
// keystroke, and the first key's median alone.
//
// With --benchmark_min_time (the smoke run) only Kelo at 1,000 entries types three
// keys once. $KELO_COMPARE_BUILD_DIR adds another build's kelo (one desktop of its
// own per size) to the turns, for a before/after figure in one run.

#include "KeloRig.h"
#include "Repaints.h"
#include "StoreQuery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace kelo::e2e;
using kelo::bench::Repaints;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kAlt = 64, kSuper = 133, kV = 55, kEscape = 9, kBackSpace = 22;
const std::map<QChar, xcb_keycode_t> kKeys = {
    {u't', 28}, {u'h', 43}, {u'e', 26}, {u' ', 65}, {u'm', 58}, {u'i', 31}, {u'n', 57}, {u'g', 42},
};
constexpr auto kQuiet = 150ms;
bool smoke = false;

// The entries' texts, the same for both managers: the query's words are in some
// and not others, so each key narrows or widens what matches.
const char* const kApps[] = {"editor", "terminal", "browser", "mail", "notes", "chat", "sheet"};
const char* const kTopics[] = {"invoices",    "the release", "lunch",      "a bug",
                               "the meeting", "holidays",    "the budget", "a recipe",
                               "the server",  "photos",      "the report"};

// The SQL that makes entry i's text, and CopyQ's script for the same.
QString sqlText() {
    QString apps = "CASE i % 7", topics = "CASE (i * 7) % 11";
    for (int k = 0; k < 7; ++k)
        apps += QStringLiteral(" WHEN %1 THEN '%2'").arg(k).arg(kApps[k]);
    for (int k = 0; k < 11; ++k)
        topics += QStringLiteral(" WHEN %1 THEN '%2'").arg(k).arg(kTopics[k]);
    return QStringLiteral("'clipboard entry ' || i || ' from the ' || (%1 END) || ' about ' || "
                          "(%2 END)")
        .arg(apps, topics);
}
QString scriptText() {
    QStringList apps, topics;
    for (auto* a : kApps)
        apps << QStringLiteral("'%1'").arg(a);
    for (auto* t : kTopics)
        topics << QStringLiteral("'%1'").arg(t);
    return QStringLiteral("var apps = [%1]; var topics = [%2]; function text(i) { return "
                          "'clipboard entry ' + i + ' from the ' + apps[i % 7] + ' about ' + "
                          "topics[(i * 7) % 11]; }")
        .arg(apps.join(','), topics.join(','));
}

struct Samples {
    std::vector<double> all, firstKey;
    std::map<std::size_t, std::vector<double>> byKey; // by the key's place in a round
    QString error;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// One keystroke: press, release, then the repaints it caused. Milliseconds, or
// nothing when the window drew nothing.
std::optional<double> keystroke(kelo::bench::KeloRig& r, Repaints& paints, xcb_keycode_t code) {
    paints.drain();
    r.key(XCB_KEY_PRESS, code);
    xcb_flush(r.conn);
    const auto t0 = Clock::now();
    r.key(XCB_KEY_RELEASE, code);
    xcb_flush(r.conn);
    auto last = paints.settled(t0, kQuiet, 2s);
    if (!last)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(*last - t0).count();
}

QString query() {
    return smoke ? QStringLiteral("the") : QStringLiteral("the meeting");
}

// Types the query and deletes it again, into `samples`.
bool typeRound(kelo::bench::KeloRig& r, Repaints& paints, Samples& samples) {
    const QString q = query();
    std::vector<xcb_keycode_t> keys;
    for (QChar c : q)
        keys.push_back(kKeys.at(c));
    if (!smoke)
        keys.insert(keys.end(), q.size(), kBackSpace);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto ms = keystroke(r, paints, keys[i]);
        if (!ms) {
            samples.error = QStringLiteral("key %1 of the round drew nothing").arg(i + 1);
            return false;
        }
        samples.all.push_back(*ms);
        samples.byKey[i].push_back(*ms);
        if (i == 0)
            samples.firstKey.push_back(*ms);
    }
    return true;
}

// One desktop with Kelo (its store holding `entries` pinned entries) and, unless
// smoke, CopyQ holding the same texts.
struct Side : kelo::bench::KeloRig {
    QString label = QStringLiteral("kelo");
    QString program;       // empty: this build's kelo
    bool peerOnly = false; // CopyQ on this desktop, no kelo
    int entries = 0;
    xcb_window_t panel = 0;
    std::unique_ptr<Repaints> panelPaints;
    std::unique_ptr<Process> copyq;
    std::map<QString, QString> copyqEnv;
    xcb_window_t copyqWindow = 0;
    std::unique_ptr<Repaints> copyqPaints;
    Samples ours, peer;

    bool fillKeloStore() {
        const QString file = kelo->storeFile();
        kelo->stop();
        const QString sql =
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                "INSERT INTO clipboard_item (kind_raw, text, created_at, is_pinned, "
                "source_bundle_id, source_app_name) SELECT 'text', %2, %3 + i * 1000, 1, "
                "'org.example.Editor', 'Editor' FROM n;")
                .arg(entries)
                .arg(sqlText())
                .arg(QDateTime::currentMSecsSinceEpoch() - qint64(entries) * 1000 - 60000);
        if (!queryStore(file, sql)) {
            error = "the store could not be filled";
            return false;
        }
        if (!kelo->start() || !kelo->waitUntilLaunched()) {
            error = "kelo did not start again";
            return false;
        }
        return storeCount(file, "SELECT count(*) FROM clipboard_item") == entries;
    }

    bool startCopyq() {
        const QString copyqPath = QStandardPaths::findExecutable("copyq");
        if (copyqPath.isEmpty()) {
            peer.error = "copyq: not installed (bash scripts/install-deps.sh --peers)";
            return false;
        }
        copyqEnv = desktop->environment();
        const QString config = desktop->scratchDir() + "/copyq-config";
        QDir().mkpath(config + "/copyq");
        QFile conf(config + "/copyq/copyq.conf");
        if (conf.open(QIODevice::WriteOnly))
            conf.write(QStringLiteral("[Options]\nmaxitems=%1\n").arg(entries + 10).toUtf8());
        conf.close();
        copyqEnv["XDG_CONFIG_HOME"] = config;
        copyqEnv["XDG_DATA_HOME"] = desktop->scratchDir() + "/copyq-data";
        Process::Spec spec{copyqPath, {}, copyqEnv, {}, desktop->scratchDir() + "/copyq.log"};
        copyq = Process::start(spec);
        auto run = [&](const QStringList& args, std::chrono::milliseconds timeout = 10s) {
            return runCopyq(args, timeout);
        };
        if (!copyq || !waitUntil([&] { return run({"size"}, 2s).ok(); }, 20s)) {
            peer.error = "copyq: its server did not start";
            return false;
        }
        auto filled = run({"eval", "--",
                           scriptText() + QStringLiteral(" for (var i = 0; i < %1; ++i) "
                                                         "add(text(i)); print(size());")
                                              .arg(entries)},
                          120s);
        if (!filled.ok() || filled.out.trimmed().toInt() < entries) {
            peer.error = "copyq: its items were not added (" + QString(filled.out.trimmed()) + ")";
            return false;
        }
        run({"show"});
        if (!waitUntil(
                [&] {
                    for (auto w : desktop->probe().clientList()) {
                        auto pid = desktop->probe().property32(w, "_NET_WM_PID");
                        if (pid && !pid->empty() && pid_t((*pid)[0]) == copyq->pid() && viewable(w))
                            copyqWindow = w;
                    }
                    return copyqWindow != 0;
                },
                10s)) {
            peer.error = "copyq: its window did not show";
            return false;
        }
        copyqPaints = std::make_unique<Repaints>(conn, copyqWindow);
        return true;
    }

    bool setUpPeer(int n) {
        entries = n;
        desktop = Desktop::start({}, &error);
        if (!desktop)
            return false;
        conn = xcb_connect(qPrintable(desktop->display()), nullptr);
        if (xcb_connection_has_error(conn)) {
            error = "no connection to the test display";
            return false;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        if (!Repaints::available(conn)) {
            error = "the server has no DAMAGE extension";
            return false;
        }
        return startCopyq();
    }

    bool setUp(int n) {
        if (peerOnly)
            return setUpPeer(n);
        entries = n;
        KeloOptions options;
        options.program = program;
        if (!start({}, options) || !fillKeloStore())
            return false;
        if (!Repaints::available(conn)) {
            error = "the server has no DAMAGE extension";
            return false;
        }
        panel = learnPanel(QStringLiteral("Clipboard History"), {kAlt, kSuper, kV}, kEscape);
        if (!panel)
            return false;
        panelPaints = std::make_unique<Repaints>(conn, panel);
        return true;
    }

    void keloRound() {
        if (peerOnly || !ours.error.isEmpty())
            return;
        chord({kAlt, kSuper, kV});
        if (!kelo::bench::pollUntil([&] { return focusWindow() == panel && viewable(panel); })) {
            ours.error = "the history did not open";
            return;
        }
        panelPaints->waitQuiet(300ms, 3s); // its fade-in
        typeRound(*this, *panelPaints, ours);
        chord({kEscape});
        kelo::bench::pollUntil([&] { return !viewable(panel); });
    }

    void copyqRound() {
        if (!copyq || !copyqPaints || !peer.error.isEmpty())
            return;
        desktop->activate(copyqWindow);
        copyqPaints->waitQuiet(300ms, 3s);
        typeRound(*this, *copyqPaints, peer);
        // The filter is empty again; Escape puts its field away for the next round.
        chord({kEscape});
        copyqPaints->waitQuiet(300ms, 3s);
        if (!viewable(copyqWindow))
            runCopyq({"show"});
    }

    RunResult runCopyq(const QStringList& args, std::chrono::milliseconds timeout = 10s) {
        return runToCompletion({QStandardPaths::findExecutable("copyq"), args, copyqEnv}, timeout,
                               desktop->scratchDir());
    }
};

std::vector<std::unique_ptr<Side>>& sides() {
    static std::vector<std::unique_ptr<Side>> made;
    return made;
}

void report(benchmark::State& state, const Samples& s, int entries) {
    for (auto _ : state) {
        if (!s.error.isEmpty() && s.all.empty()) {
            state.SkipWithError(qPrintable(s.error));
            return;
        }
        state.SetIterationTime(percentile(s.all, 0.5) / 1000);
    }
    // Each key's median on its own, in the order typed (BackSpaces last).
    QStringList keys;
    for (const auto& [i, v] : s.byKey)
        keys << QString::number(percentile(v, 0.5), 'f', 1);
    state.SetLabel(qPrintable(
        QStringLiteral("keys \"%1\"+BackSpaces: %2 ms").arg(query(), keys.join(QLatin1Char(' ')))));
    state.counters["median_ms"] = percentile(s.all, 0.5);
    state.counters["p10_ms"] = percentile(s.all, 0.1);
    state.counters["p90_ms"] = percentile(s.all, 0.9);
    state.counters["first_key_ms"] = percentile(s.firstKey, 0.5);
    state.counters["keys"] = double(s.all.size());
    state.counters["entries"] = entries;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            smoke = true;
    ensureCoreApplication();
    benchmark::Initialize(&argc, argv);

    const std::vector<int> sizes = smoke ? std::vector<int>{1000} : std::vector<int>{1000, 10000};
    const QString other = qEnvironmentVariable("KELO_COMPARE_BUILD_DIR");
    enum class Who { kelo, compared, peer };
    for (int n : sizes)
        for (Who who : {Who::kelo, Who::compared, Who::peer}) {
            if ((who == Who::compared && other.isEmpty()) || (who == Who::peer && smoke))
                continue;
            auto side = std::make_unique<Side>();
            if (who == Who::compared) {
                side->label = QStringLiteral("kelo_compared");
                side->program = other + QStringLiteral("/src/kelo");
            }
            side->peerOnly = who == Who::peer;
            if (!side->setUp(n)) {
                Samples& failed = side->peerOnly ? side->peer : side->ours;
                if (failed.error.isEmpty())
                    failed.error = side->error;
                if (side->kelo)
                    fprintf(stderr, "%s\n", qPrintable(side->kelo->stderrText().right(1500)));
            }
            sides().push_back(std::move(side));
        }
    // Round by round, every manager in turn.
    const int rounds = smoke ? 1 : 5;
    for (int round = 0; round < rounds; ++round)
        for (auto& s : sides()) {
            if (!s->error.isEmpty())
                continue;
            s->keloRound();
            s->copyqRound();
        }
    for (auto& s : sides()) {
        const QString size = QString::number(s->entries);
        if (!s->peerOnly)
            benchmark::RegisterBenchmark(
                qPrintable("BM_SearchKeystroke/" + s->label + "/" + size),
                [&s = *s](benchmark::State& st) { report(st, s.ours, s.entries); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        else
            benchmark::RegisterBenchmark(
                qPrintable("BM_SearchKeystroke/copyq/" + size),
                [&s = *s](benchmark::State& st) { report(st, s.peer, s.entries); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sides().clear();
    return 0;
}
