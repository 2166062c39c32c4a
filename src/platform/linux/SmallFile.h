#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelo::platform {

// The whole content of a small file (procfs and sysfs report a size of 0, so
// it is read to the end); none when it cannot be opened.
std::optional<std::string> readSmallFile(const std::string& path);

// The file's first line without surrounding white space.
std::optional<std::string> readLine(const std::string& path);

// A decimal (or, with base 16, hex) number at the start of `text`, after
// leading blanks; none when there is none.
std::optional<std::int64_t> parseNumber(std::string_view text, int base = 10);

// Splits `line` at blanks into up to `max` fields, skipping runs of blanks.
template <std::size_t N>
std::size_t splitFields(std::string_view line, std::string_view (&out)[N]) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (n < N) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        out[n++] = line.substr(start, i - start);
    }
    return n;
}

inline std::uint64_t toU64(std::string_view field) {
    std::uint64_t v = 0;
    std::from_chars(field.data(), field.data() + field.size(), v);
    return v;
}

// Calls `fn(line)` for every line of `text`.
template <typename Fn> void forEachLine(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        auto end = text.find('\n');
        fn(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace kelo::platform
