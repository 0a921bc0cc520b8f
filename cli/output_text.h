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

class OutputText {
public:
    OutputText() = default;
    OutputText(const OutputText&) = delete; // end_ and limit_ point into bytes_
    OutputText& operator=(const OutputText&) = delete;

    void append(std::string_view s)
    {
        makeRoom(s.size());
        if (!s.empty()) // an empty view may point nowhere, which memcpy is not to be given
            std::memcpy(end_, s.data(), s.size());
        end_ += s.size();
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
