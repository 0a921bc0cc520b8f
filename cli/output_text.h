#pragma once

// The text a listing builds before it prints it. Most of what is appended
// is a few bytes at a time, so the appends are inline: a literal's becomes a
// few moves, where std::string's append is a call into the library and its
// copy another.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace cli {

// A text of more than 16 bytes, to `to`; returns where it ends. Apart,
// where a call costs little beside the copy.
[[nodiscard]] char* copyLongText(char* to, std::string_view s);

// Copies the text to `to` and returns where it ends. Most texts appended are
// a few bytes, for which a call of the library's copy costs more than the
// copy: up to 16 bytes go as two moves of a fixed size that overlap.
[[nodiscard]] inline char* copyText(char* to, std::string_view s)
{
    const char* const from = s.data();
    const std::size_t n = s.size();
    if (n > 16)
        return copyLongText(to, s);
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

class OutputText {
public:
    OutputText() = default;
    OutputText(const OutputText&) = delete; // end_ and limit_ point into bytes_
    OutputText& operator=(const OutputText&) = delete;

    void append(std::string_view s)
    {
        makeRoom(s.size());
        end_ = copyText(end_, s); // an empty view, which may point nowhere, is not read
    }
    void push(char c)
    {
        makeRoom(1);
        *end_++ = c;
    }
    void append(std::size_t n, char c)
    {
        makeRoom(n);
        std::memset(end_, c, n);
        end_ += n;
    }
    // Room for n more bytes at the end, for a writer to fill some of and
    // then keep up to where it stopped with `keep`.
    [[nodiscard]] char* room(std::size_t n)
    {
        makeRoom(n);
        return end_;
    }
    void keep(char* end) { end_ = end; }
    [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(end_ - bytes_.data()); }
    // Drops what follows the first n bytes.
    void cut(std::size_t n) { end_ = bytes_.data() + std::min(size(), n); }
    void clear() { end_ = bytes_.data(); }
    [[nodiscard]] std::string_view view() const { return {bytes_.data(), size()}; }

private:
    void makeRoom(std::size_t n)
    {
        if (n > static_cast<std::size_t>(limit_ - end_))
            grow(n);
    }
    // Apart, so that what is inline stays small enough to be.
    void grow(std::size_t n);

    std::vector<char> bytes_ = std::vector<char>(256);
    char* end_ = bytes_.data(); // what is written ends here
    char* limit_ = bytes_.data() + bytes_.size();
};

} // namespace cli
