#pragma once

// What the fuzz targets share: the check that stops a run, an in-memory file
// they hand to AircraftFile by name, so that every input goes through the
// real open, reads and writes without touching the disk, the searches, and
// the history record the program no longer writes.

#include "history_format.h"
#include "landmarks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Stops the run on a broken property, saying which; libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            __builtin_trap();                                                                                          \
        }                                                                                                              \
    } while (0)

namespace fuzz {

// A file without a place on disk; its contents are the input under test.
class MemoryFile {
public:
    MemoryFile()
        : fd_(::memfd_create("aircraft", 0))
    {
        FUZZ_CHECK(fd_ >= 0);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(fd_); }

    // Replaces the contents with these bytes.
    void fill(std::span<const std::uint8_t> bytes)
    {
        FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            FUZZ_CHECK(put > 0);
            done += static_cast<std::size_t>(put);
        }
    }

    // The contents as the system holds them now.
    std::vector<std::uint8_t> contents() const
    {
        struct stat st { };
        FUZZ_CHECK(::fstat(fd_, &st) == 0);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
            FUZZ_CHECK(got > 0);
            done += static_cast<std::size_t>(got);
        }
        return out;
    }

    // A name that opens this file anew, as a user's file name would.
    std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// What each search should find, by a plain scan of the bytes, written apart
// from the core's table of searches so that each checks the other.
using Bytes = std::span<const std::uint8_t>;

// The 0-based index of the first start of `pattern` at 0-based 0 to last,
// or nothing.
inline std::optional<std::size_t> firstAt(Bytes data, std::string_view pattern, std::size_t last)
{
    auto window = data.first(std::min(data.size(), last + pattern.size()));
    auto found = std::search(window.begin(), window.end(), pattern.begin(), pattern.end(),
                             [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    if (found == window.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - window.begin());
}

inline aircraft::Position expectedNameEnd(Bytes data)
{
    aircraft::Position end = 0;
    for (std::size_t i = 8; i <= 38 && i + 1 < data.size(); ++i)
        if (data[i] == 0x00 && data[i + 1] == 0x04)
            end = static_cast<aircraft::Position>(i); // the name ends on the byte before, at 1-based i
    return end;
}

inline aircraft::Position expectedFlightBase(Bytes data)
{
    auto at = firstAt(data, std::string_view("\x03\x00\x00\x0C", 4), 2047);
    return at ? static_cast<aircraft::Position>(*at + 1) : 2049;
}

inline std::int64_t expectedHorsepowerOffset(Bytes data)
{
    auto sim4 = firstAt(data, "sim4n", 1499);
    auto sim5 = firstAt(data, "sim5n", 1499);
    if (sim4 && (!sim5 || *sim4 < *sim5))
        return 2094;
    return sim5 ? 34 : 2830;
}

inline aircraft::Position expectedColourBase(Bytes data)
{
    auto at = firstAt(data, std::string_view("\x02\x00\x00\x20", 4), 1999);
    return (at ? static_cast<aircraft::Position>(*at + 1) : 2001) + 7;
}

// A history's first record as the first format wrote it, naming only the
// file's path; the program reads that format and no longer writes it.
inline std::vector<std::uint8_t> firstFormatPath(const std::string& path)
{
    std::vector<std::uint8_t> fields;
    for (int i = 0; i < 8; ++i)
        fields.push_back(static_cast<std::uint8_t>(path.size() >> (8 * i)));
    fields.insert(fields.end(), path.begin(), path.end());
    return aircraft::record::framed(aircraft::record::Kind::path, fields);
}

} // namespace fuzz
