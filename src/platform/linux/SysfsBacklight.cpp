/*
 * Finds a backlight device under a root folder, reads its level as a fraction of max_brightness,
 * and writes a raw value through the session callback, else straight to the brightness file; every
 * call scans the devices again.
 */
#include "platform/linux/SysfsBacklight.h"

#include "platform/linux/SmallFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kelo::platform {

SysfsBacklight::SysfsBacklight(std::string root, SessionWrite sessionWrite)
    : root_(std::move(root)), sessionWrite_(std::move(sessionWrite)) {
    // The trailing slash lets paths be joined by plain concatenation; an empty root becomes "/".
    if (root_.empty() || root_.back() != '/')
        root_ += '/';
}

std::optional<SysfsBacklight::Device> SysfsBacklight::device() const {
    const std::string folder = root_ + "sys/class/backlight/";
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting keeps the pick within one type stable; an
    // unreadable folder leaves the list empty and gives none.
    std::sort(names.begin(), names.end());
    // Firmware interfaces drive the panel as the vendor meant; raw ones are
    // the graphics driver's register and the last resort.
    for (const char* type : {"firmware", "platform", "raw"}) {
        for (const std::string& name : names) {
            const std::string dir = folder + name + "/";
            if (readLine(dir + "type").value_or("") != type)
                continue;
            auto line = readLine(dir + "max_brightness");
            auto maximum = line ? parseNumber(*line) : std::nullopt;
            // A device with a missing or non-positive maximum is skipped, so brightness and rawFor
            // never divide or scale by zero.
            if (!maximum || *maximum <= 0)
                continue;
            return Device{dir, QString::fromStdString(name), *maximum};
        }
    }
    return std::nullopt;
}

std::optional<double> SysfsBacklight::brightness() {
    auto d = device();
    if (!d)
        return std::nullopt;
    auto line = readLine(d->folder + "brightness");
    auto raw = line ? parseNumber(*line) : std::nullopt;
    if (!raw)
        return std::nullopt;
    return std::clamp(double(*raw) / double(d->maximum), 0.0, 1.0);
}

std::uint32_t SysfsBacklight::rawFor(double fraction, std::int64_t maximum) {
    if (maximum <= 0)
        return 0;
    double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Example: 0.5 of maximum 937 rounds 468.5 to 469; fraction 0 gives 0, clamped up to 1; the
    // upper bound keeps the 32-bit cast in range.
    auto raw = std::int64_t(std::llround(f * double(maximum)));
    return std::uint32_t(
        std::clamp<std::int64_t>(raw, 1, std::min<std::int64_t>(maximum, UINT32_MAX)));
}

bool SysfsBacklight::setBrightness(double fraction) {
    if (!std::isfinite(fraction))
        return false;
    auto d = device();
    if (!d)
        return false;
    std::uint32_t raw = rawFor(fraction, d->maximum);
    // A missing callback, or one that refuses, falls through to writing the file directly.
    if (sessionWrite_ && sessionWrite_(d->name, raw))
        return true;
    int fd = ::open((d->folder + "brightness").c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (fd < 0)
        return false;
    std::string text = std::to_string(raw) + "\n";
    // A short write counts as failure; close still runs, and its own error fails the result too.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = (::close(fd) == 0) && ok;
    return ok;
}

} // namespace kelo::platform
