#pragma once

#include "platform/Backlight.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelo::platform {

// The backlight of /sys/class/backlight under a root folder: the first device
// of type firmware, else platform, else raw (by name within a type). The
// brightness file is root's, so a write goes through `sessionWrite` (the
// login session's SetBrightness) and only when that refuses straight to the
// file, where the file is writable.
class SysfsBacklight final : public Backlight {
public:
    // (device name, raw value) → whether the session took it.
    using SessionWrite = std::function<bool(const QString& device, std::uint32_t raw)>;

    explicit SysfsBacklight(std::string root = "/", SessionWrite sessionWrite = {});

    std::optional<double> brightness() override;
    bool setBrightness(double fraction) override;

    // The raw value for a fraction of `maximum`: 0 becomes the lowest non-zero
    // value, since raw 0 turns many backlights off altogether.
    static std::uint32_t rawFor(double fraction, std::int64_t maximum);

private:
    struct Device {
        std::string folder;
        QString name;
        std::int64_t maximum = 0;
    };
    std::optional<Device> device() const;

    std::string root_;
    SessionWrite sessionWrite_;
};

} // namespace kelo::platform
