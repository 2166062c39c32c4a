/*
 * Holds the default output's volume and mute and the backlight's brightness as QML properties,
 * read from the platform objects and written back through them. Every outside value passes through
 * unit(), and every field changes through assign(), so signals fire only on real changes. A failed
 * write leaves the stored value as it was. One instance can be registered as the program's shared
 * one.
 */
#include "dashboard/MonitorControlService.h"

#include "platform/Platform.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kelo::dashboard {

namespace {
// Values from outside are limited before they are shown or written; a
// non-finite one is no value at all.
std::optional<double> unit(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

MonitorControlService::MonitorControlService(platform::AudioOutput& audio,
                                             platform::Backlight& backlight, QObject* parent)
    : QObject(parent), audio_(audio), backlight_(backlight) {
    refreshVolume();
    refreshBrightness();
}

namespace {
MonitorControlService* sharedService = nullptr;
}

MonitorControlService::~MonitorControlService() {
    stopFollowing();
    // The shared pointer is cleared only if it still names this instance, so destroying another
    // one leaves the registered instance in place.
    if (sharedService == this)
        sharedService = nullptr;
}

void MonitorControlService::startFollowing() {
    if (following_)
        return;
    following_ = true;
    // The guarded pointer makes a callback that arrives after this object is deleted do nothing.
    QPointer<MonitorControlService> self(this);
    audio_.followChanges([self] {
        if (self)
            self->refreshVolume();
    });
}

void MonitorControlService::stopFollowing() {
    if (!following_)
        return;
    following_ = false;
    audio_.stopFollowing();
}

MonitorControlService& MonitorControlService::shared() {
    Q_ASSERT_X(sharedService, "MonitorControlService::shared", "the delegate makes it at launch");
    return *sharedService;
}

void MonitorControlService::setShared(MonitorControlService* service) {
    sharedService = service;
}

void MonitorControlService::refreshVolume() {
    auto state = audio_.defaultOutput();
    auto v = state ? unit(state->volume) : std::nullopt;
    if (!v) {
        // Only the availability flag changes here; volume, mute and the muted state keep their
        // last values.
        assign(volumeAvailable_, false, &MonitorControlService::volumeAvailableChanged);
        return;
    }
    // Above 100 % shows as full, and is written back only when the user
    // moves the slider.
    assign(volume_, *v, &MonitorControlService::volumeChanged);
    assign(volumeAvailable_, true, &MonitorControlService::volumeAvailableChanged);
    assign(muteAvailable_, state->hasMute, &MonitorControlService::muteAvailableChanged);
    // The muted state is read only when the device has a mute control; otherwise the old value
    // stays.
    if (state->hasMute)
        assign(muted_, state->muted, &MonitorControlService::isMutedChanged);
}

void MonitorControlService::refreshBrightness() {
    auto b = backlight_.brightness();
    auto v = b ? unit(*b) : std::nullopt;
    if (!v) {
        assign(brightnessAvailable_, false, &MonitorControlService::brightnessAvailableChanged);
        return;
    }
    assign(brightness_, *v, &MonitorControlService::brightnessChanged);
    assign(brightnessAvailable_, true, &MonitorControlService::brightnessAvailableChanged);
}

void MonitorControlService::setVolume(double volume) {
    auto v = unit(volume);
    // Nothing is stored when the value is not finite or the platform write fails.
    if (!v || !audio_.setVolume(*v))
        return;
    assign(volume_, *v, &MonitorControlService::volumeChanged);
    // For example, setVolume(0.3) while muted writes 0.3 and then unmutes; setVolume(0) leaves
    // mute as it was.
    if (*v > 0 && muted_)
        setMuted(false);
}

void MonitorControlService::setMuted(bool muted) {
    if (audio_.setMuted(muted))
        assign(muted_, muted, &MonitorControlService::isMutedChanged);
}

void MonitorControlService::setBrightness(double brightness) {
    auto v = unit(brightness);
    if (v && backlight_.setBrightness(*v))
        assign(brightness_, *v, &MonitorControlService::brightnessChanged);
}

} // namespace kelo::dashboard
