#pragma once

#include "Process.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace kelo::e2e {

// A private PulseAudio server with one null sink named "nullsink", in folders of
// its own, never the machine's own server. Clients reach it through the
// environment `clientEnvironment()` gives (PULSE_SERVER); the server ends with
// this object.
class PulseServer {
public:
    static inline const QString kSink = QStringLiteral("nullsink");

    // What is missing to run one ("pulseaudio is not installed"), or nothing.
    static std::optional<QString> missingPrerequisite();
    // Nothing when it does not come up; `error` then says why.
    static std::unique_ptr<PulseServer> start(QString* error = nullptr);
    ~PulseServer();

    QString address() const; // "unix:/…/native"
    std::map<QString, QString> clientEnvironment() const;

    // pactl against this server.
    RunResult pactl(const QStringList& args);
    // The null sink's loudest channel over 100 % (1.0 = 100 %), and its mute.
    std::optional<double> sinkVolume();
    std::optional<bool> sinkMuted();

private:
    PulseServer() = default;
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kelo-e2e-pulse-XXXXXX")};
    std::unique_ptr<Process> m_server;
};

} // namespace kelo::e2e
