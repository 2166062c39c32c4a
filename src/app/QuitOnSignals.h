#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <csignal>

namespace kelo::app {

// The signals a session sends to end a program (SIGTERM, SIGINT, SIGHUP from a
// closed terminal or a logout, SIGQUIT, SIGUSR1 and SIGUSR2) end the event loop
// cleanly, so the shutdown runs and the store is left whole, instead of killing
// the process mid-work: the handler only writes a byte to a socket, and the loop
// reads it and quits. A broken pipe (SIGPIPE) ends nothing: the write that met it
// fails instead.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 6> kQuitSignals = {SIGTERM, SIGINT,  SIGHUP,
                                                        SIGQUIT, SIGUSR1, SIGUSR2};

    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

    bool isInstalled() const { return notifier_ != nullptr; }

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

// Makes SIGPIPE harmless for the whole process, before any thread starts. It is
// caught and dropped rather than ignored: an ignored signal stays ignored in the
// programs Kelo starts, which expect the default.
void dropBrokenPipeSignals();

} // namespace kelo::app
