/*
 * Reads small text files with raw POSIX calls, then cuts out a first line or parses a leading
 * number; readLine builds on readSmallFile, and both give none when the file cannot be opened or
 * read.
 */
#include "platform/linux/SmallFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace kelo::platform {

std::optional<std::string> readSmallFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A failed read, an interrupted one included, drops everything read so far and gives none.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        // The size check runs after each append, so a truncated result holds just over 4 MiB (1 <<
        // 22 bytes), up to one buffer more.
        text.append(buffer, std::size_t(n));
        // Nothing here is larger than a few hundred kilobytes; a file that
        // keeps growing is not one of ours.
        if (text.size() > (1u << 22))
            break;
    }
    ::close(fd);
    return text;
}

std::optional<std::string> readLine(const std::string& path) {
    auto text = readSmallFile(path);
    if (!text)
        return std::nullopt;
    std::string_view v = *text;
    // With no newline, find returns npos and substr keeps the whole text; "  42 \r\n" gives "42".
    v = v.substr(0, v.find('\n'));
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
        v.remove_suffix(1);
    return std::string(v);
}

std::optional<std::int64_t> parseNumber(std::string_view text, int base) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // from_chars takes no 0x prefix; a bare "0x" stays, parses as 0 and stops at the x.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    // Text after the digits is ignored ("12 kB" gives 12); no digits at all, or a value beyond
    // int64, gives none.
    if (ec != std::errc() || end == text.data())
        return std::nullopt;
    return v;
}

} // namespace kelo::platform
