#include "dashboard/MonitorControlService.h"

#include "platform/Platform.h"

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
    if (sharedService == this)
        sharedService = nullptr;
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
        assignVolumeAvailable(false);
        return;
    }
    // Above 100 % shows as full, and is written back only when the user
    // moves the slider.
    assignVolume(*v);
    assignVolumeAvailable(true);
    assignMuteAvailable(state->hasMute);
    if (state->hasMute)
        assignMuted(state->muted);
}

void MonitorControlService::refreshBrightness() {
    auto b = backlight_.brightness();
    auto v = b ? unit(*b) : std::nullopt;
    if (!v) {
        assignBrightnessAvailable(false);
        return;
    }
    assignBrightness(*v);
    assignBrightnessAvailable(true);
}

void MonitorControlService::setVolume(double volume) {
    auto v = unit(volume);
    if (!v || !audio_.setVolume(*v))
        return;
    assignVolume(*v);
    if (*v > 0 && muted_)
        setMuted(false);
}

void MonitorControlService::setMuted(bool muted) {
    if (audio_.setMuted(muted))
        assignMuted(muted);
}

void MonitorControlService::setBrightness(double brightness) {
    auto v = unit(brightness);
    if (v && backlight_.setBrightness(*v))
        assignBrightness(*v);
}

void MonitorControlService::assignVolume(double v) {
    if (v == volume_)
        return;
    volume_ = v;
    emit volumeChanged();
}

void MonitorControlService::assignMuted(bool m) {
    if (m == muted_)
        return;
    muted_ = m;
    emit isMutedChanged();
}

void MonitorControlService::assignVolumeAvailable(bool a) {
    if (a == volumeAvailable_)
        return;
    volumeAvailable_ = a;
    emit volumeAvailableChanged();
}

void MonitorControlService::assignMuteAvailable(bool a) {
    if (a == muteAvailable_)
        return;
    muteAvailable_ = a;
    emit muteAvailableChanged();
}

void MonitorControlService::assignBrightness(double b) {
    if (b == brightness_)
        return;
    brightness_ = b;
    emit brightnessChanged();
}

void MonitorControlService::assignBrightnessAvailable(bool a) {
    if (a == brightnessAvailable_)
        return;
    brightnessAvailable_ = a;
    emit brightnessAvailableChanged();
}

} // namespace kelo::dashboard
