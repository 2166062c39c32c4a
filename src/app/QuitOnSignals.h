#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace kelo::app {

// SIGTERM and SIGINT end the event loop cleanly (the shutdown runs) instead of
// killing the process mid-work: the handler only writes a byte to a pipe, and
// the loop reads it and quits.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

    bool isInstalled() const { return notifier_ != nullptr; }

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kelo::app
