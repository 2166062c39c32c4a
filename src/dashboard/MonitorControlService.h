#pragma once

#include "platform/AudioOutput.h"
#include "platform/Backlight.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kelo::dashboard {

// The output volume and mute of the default sound device and the main
// display's brightness, for the "Display & Sound" tile. Read when it is made,
// at every opening of the dashboard and when the tile shows; while following
// (the dashboard is open) a volume or mute changed elsewhere is read again as
// the sound server announces it. The backlight is not followed. Writes are
// synchronous. Main thread only.
class MonitorControlService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the one service")
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool volumeAvailable READ volumeAvailable NOTIFY volumeAvailableChanged)
    Q_PROPERTY(bool muteAvailable READ muteAvailable NOTIFY muteAvailableChanged)
    Q_PROPERTY(double brightness READ brightness NOTIFY brightnessChanged)
    Q_PROPERTY(bool brightnessAvailable READ brightnessAvailable NOTIFY brightnessAvailableChanged)
public:
    MonitorControlService(platform::AudioOutput& audio, platform::Backlight& backlight,
                          QObject* parent = nullptr);

    ~MonitorControlService() override;

    // The program's one instance, which the delegate makes at launch.
    static MonitorControlService& shared();
    static void setShared(MonitorControlService* service);

    double volume() const { return volume_; }
    bool isMuted() const { return muted_; }
    bool volumeAvailable() const { return volumeAvailable_; }
    bool muteAvailable() const { return muteAvailable_; }
    double brightness() const { return brightness_; }
    bool brightnessAvailable() const { return brightnessAvailable_; }

    Q_INVOKABLE void refreshVolume();
    // Reads the volume again whenever the sound server says it changed, until
    // stopFollowing(). Following again is following once.
    void startFollowing();
    void stopFollowing();
    bool isFollowing() const { return following_; }
    Q_INVOKABLE void refreshBrightness();
    // Limited to 0…1; a rise above 0 while muted also unmutes.
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setMuted(bool muted);
    // Limited to 0…1.
    Q_INVOKABLE void setBrightness(double brightness);

signals:
    void volumeChanged();
    void isMutedChanged();
    void volumeAvailableChanged();
    void muteAvailableChanged();
    void brightnessChanged();
    void brightnessAvailableChanged();

private:
    // The change-only setter every field goes through.
    template <typename T> void assign(T& field, T value, void (MonitorControlService::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    platform::AudioOutput& audio_;
    platform::Backlight& backlight_;
    double volume_ = 0;
    bool muted_ = false;
    bool volumeAvailable_ = false;
    bool muteAvailable_ = false;
    double brightness_ = 0;
    bool brightnessAvailable_ = false;
    bool following_ = false;
};

} // namespace kelo::dashboard
