/*
 * Starts a PulseAudio daemon of its own inside a temporary folder, with a unix socket there, one
 * null sink and anonymous access, and asks it questions through pactl. start() checks the
 * programs, lays out the runtime and home folders, launches the daemon and polls pactl until it
 * answers. address() and clientEnvironment() name the same socket path the daemon was told to
 * listen on. sinkVolume() and sinkMuted() parse pactl's text for the null sink. Destroying the
 * object stops the daemon before the temporary folder is removed.
 */
#include "PulseServer.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kelo::e2e {

std::optional<QString> PulseServer::missingPrerequisite() {
    // Reports only the first of the two programs that is missing.
    for (const char* program : {"pulseaudio", "pactl"})
        if (!haveProgram(QString::fromLatin1(program)))
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
    return std::nullopt;
}

std::unique_ptr<PulseServer> PulseServer::start(QString* error) {
    auto fail = [&](const QString& why) -> std::unique_ptr<PulseServer> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (auto missing = missingPrerequisite())
        return fail(*missing);
    std::unique_ptr<PulseServer> s(new PulseServer);
    if (!s->m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    writeOwnerFile(s->m_dir.path());
    QDir root(s->m_dir.path());
    root.mkpath(QStringLiteral("runtime"));
    root.mkpath(QStringLiteral("home"));
    // Owner-only, as the XDG base directory rules expect of a runtime folder.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Process::Spec spec;
    spec.program = QStringLiteral("pulseaudio");
    // -n skips the default configuration, so only the three modules listed here load.
    // auth-anonymous lets pactl and clients connect without a cookie. The socket path must match
    // address().
    spec.args = {QStringLiteral("--daemonize=no"),
                 QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("--system=false"),
                 QStringLiteral("--use-pid-file=false"),
                 QStringLiteral("--disable-shm=true"),
                 QStringLiteral("-n"),
                 QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                     root.filePath(QStringLiteral("runtime/native")),
                 QStringLiteral("--load=module-null-sink sink_name=") + kSink,
                 QStringLiteral("--load=module-always-sink")};
    // HOME and XDG_RUNTIME_DIR point into the temporary folder, so the daemon's state and socket
    // stay inside it.
    spec.env = {{QStringLiteral("PATH"), qEnvironmentVariable("PATH")},
                {QStringLiteral("HOME"), root.filePath(QStringLiteral("home"))},
                {QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime"))}};
    spec.stderrPath = root.filePath(QStringLiteral("pulseaudio.log"));
    s->m_server = Process::start(spec);
    if (!s->m_server)
        return fail(QStringLiteral("pulseaudio did not start"));
    // Stops polling early when the daemon dies, so a crash is reported at once instead of after
    // the full 10 s (times timeScale()).
    bool up = waitUntil([&] { return !s->m_server->isRunning() || s->pactl({"info"}).ok(); }, 10s);
    // isRunning is checked again because the wait also ends true when the daemon has exited.
    if (!up || !s->m_server->isRunning()) {
        QFile log(spec.stderrPath);
        log.open(QIODevice::ReadOnly);
        return fail(QStringLiteral("pulseaudio did not answer: ") +
                    QString::fromUtf8(log.readAll()));
    }
    return s;
}

// The body runs before the members are destroyed, and m_server goes before m_dir (reverse
// declaration order), so the daemon stops before its folder is removed.
PulseServer::~PulseServer() {
    if (m_server)
        m_server->terminate();
}

QString PulseServer::address() const {
    // Same path as the socket= argument given to the daemon in start().
    return QStringLiteral("unix:") + QDir(m_dir.path()).filePath(QStringLiteral("runtime/native"));
}

std::map<QString, QString> PulseServer::clientEnvironment() const {
    return {{QStringLiteral("PULSE_SERVER"), address()}};
}

RunResult PulseServer::pactl(const QStringList& args) {
    Process::Spec spec;
    spec.program = QStringLiteral("pactl");
    spec.args = args;
    spec.env = {{QStringLiteral("PATH"), qEnvironmentVariable("PATH")},
                {QStringLiteral("HOME"), QDir(m_dir.path()).filePath(QStringLiteral("home"))},
                {QStringLiteral("PULSE_SERVER"), address()}};
    return runToCompletion(spec, std::chrono::seconds(5), m_dir.path());
}

std::optional<double> PulseServer::sinkVolume() {
    RunResult r = pactl({QStringLiteral("get-sink-volume"), kSink});
    if (!r.ok())
        return std::nullopt;
    // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: 32768 / ..."
    static const QRegularExpression raw(QStringLiteral(":\\s*(\\d+)\\s*/"));
    std::optional<double> loudest;
    auto it = raw.globalMatch(QString::fromUtf8(r.out.split('\n').value(0)));
    while (it.hasNext()) {
        // Raw volume over 65536: the 32768 of the example gives 0.5. The largest channel wins, and
        // a line with no match leaves nothing.
        double v = it.next().captured(1).toDouble() / 65536.0;
        loudest = loudest ? std::max(*loudest, v) : v;
    }
    return loudest;
}

std::optional<bool> PulseServer::sinkMuted() {
    RunResult r = pactl({QStringLiteral("get-sink-mute"), kSink});
    if (!r.ok())
        return std::nullopt;
    // Any "yes" in the output counts as muted.
    return r.out.contains("yes");
}

} // namespace kelo::e2e
