#pragma once

// Temporary folders and byte-level helpers shared by the core's tests;
// the page tests use the byte helpers too.

#include "field_table.h"
#include "sample_aircraft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testfiles {

inline int processId()
{
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

using Bytes = std::vector<std::uint8_t>;

// The write histories of the tests' files go to a folder of this test
// program's own, never to the user's nor to another test program's: an open
// of a file without a history looks through every history there for one
// moved to its name, and would hold open the histories of a program running
// beside it. Made before any test runs, passed on to the programs the tests
// start, and removed when the program ends.
class StateFolder {
public:
    StateFolder()
    {
        std::random_device random;
        auto base = std::filesystem::temp_directory_path();
        do {
            folder_ = base / ("vantorel4-test-state-" + std::to_string(owner_) + "-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder_));
        // Made as the first recorded change makes it, for the tests that
        // write a history of their own before any change.
        std::filesystem::create_directory(folder_ / "vantorel4");
#ifdef _WIN32
        _putenv_s("LOCALAPPDATA", folder_.string().c_str());
#else
        ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
#endif
    }
    ~StateFolder()
    {
        // Not by a child the tests forked, whose parent goes on using it.
        if (processId() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

private:
    int owner_ = processId();
    std::filesystem::path folder_;
};
inline const StateFolder stateFolder;

// A folder of its own for one test, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter = 0;
        std::random_device random;
        auto base = std::filesystem::temp_directory_path();
        do {
            root_ = base
                    / ("vantorel4-core-" + std::to_string(processId()) + "-" + std::to_string(counter++) + "-"
                       + std::to_string(random()));
        } while (!std::filesystem::create_directory(root_));
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        samples::writeAircraft(root_ / name, bytes);
        return path(name);
    }

private:
    std::filesystem::path root_;
};

// Stores a little-endian value of `bytes` bytes at a 1-based position.
inline void put(Bytes& b, std::int64_t position, std::int64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.at(static_cast<std::size_t>(position - 1 + i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void put16(Bytes& b, std::int64_t p, std::int64_t v) { put(b, p, v, 2); }
inline void put32(Bytes& b, std::int64_t p, std::int64_t v) { put(b, p, v, 4); }

inline void putText(Bytes& b, std::int64_t p, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        b.at(static_cast<std::size_t>(p - 1) + i) = static_cast<std::uint8_t>(text[i]);
}

// Equal byte for byte; on a difference, names the first differing positions.
inline testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "length " << actual.size() << ", expected " << expected.size();
    auto failure = testing::AssertionFailure();
    int shown = 0;
    for (std::size_t i = 0; i < actual.size() && shown < 8; ++i)
        if (actual[i] != expected[i]) {
            failure << "byte " << i + 1 << " is " << int(actual[i]) << ", expected " << int(expected[i]) << "; ";
            ++shown;
        }
    return shown == 0 ? testing::AssertionSuccess() : failure;
}

// The field table's row of that name; tests speak of fields by name.
inline const aircraft::FieldLayout& byName(std::string_view name)
{
    const aircraft::FieldLayout* field = aircraft::findField(name);
    if (!field)
        throw std::out_of_range("no field " + std::string(name));
    return *field;
}

// Landmarks as a test sets them.
inline aircraft::Landmarks landmarksAt(aircraft::Position flightBase, std::int64_t horsepowerOffset,
                                       aircraft::Position colourBase)
{
    aircraft::Landmarks at;
    at.at = {0, flightBase, horsepowerOffset, colourBase};
    return at;
}

} // namespace testfiles
