#pragma once

// What the fuzz targets share: the check that stops a run, an in-memory file
// they hand to AircraftFile by name, so that every input goes through the
// real open, reads and writes without touching the disk, and the searches.

#include "layout.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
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

// Every landmark of the file, as the pages between them find them.
inline aircraft::Landmarks locateAll(const aircraft::AircraftFile& file)
{
    using enum aircraft::Landmark;
    return aircraft::locate(file, {nameEnd, flightBase, horsepowerOffset, colourBase});
}

} // namespace fuzz
