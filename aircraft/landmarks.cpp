#include "landmarks.h"

#include "shown_file_name.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace aircraft {
namespace {

using namespace std::string_view_literals;

// The searches. Each steps one byte at a time from `first` to `last`
// comparing the bytes there with its pattern. Rows of one landmark are tried
// together, in table order at each position; the first position that matches
// any of them decides, or with `lastWins` the last one. Found at p, the
// landmark is p + add (or add alone when not `fromPosition`); found nowhere,
// it is `fallback`.
struct Search {
    Landmark landmark;
    std::string_view pattern;
    Position first, last;
    bool lastWins;
    bool fromPosition;
    std::int64_t add;
    std::int64_t fallback;
};

// clang-format off
constexpr Search searches[] = {
    {Landmark::nameEnd,          "\x00\x04"sv,         9, 39,   true,  true,  -1,   0},
    {Landmark::flightBase,       "\x03\x00\x00\x0C"sv, 1, 2048, false, true,  0,    2049},
    {Landmark::horsepowerOffset, "sim4n"sv,            1, 1500, false, false, 2094, 2830},
    {Landmark::horsepowerOffset, "sim5n"sv,            1, 1500, false, false, 34,   2830},
    {Landmark::colourBase,       "\x02\x00\x00\x20"sv, 1, 2000, false, true,  7,    2001 + 7},
};

constexpr std::string_view landmarkNames[landmarkCount] = {"nameEnd", "flightBase", "horsepowerOffset", "colourBase"};
// clang-format on

constexpr std::size_t index(Landmark l) { return static_cast<std::size_t>(l); }

constexpr bool inOrder()
{
    for (std::size_t i = 0; i < landmarkCount; ++i)
        if (index(allLandmarks[i]) != i)
            return false;
    return true;
}
static_assert(inOrder());

// Every window lies in the bytes an open file holds, so the searches look
// through those without a copy.
constexpr bool withinHeldBytes()
{
    return std::ranges::all_of(searches, [](const Search& s) {
        return s.first >= 1 && static_cast<std::size_t>(s.last - 1) + s.pattern.size() <= AircraftFile::cachedBytes;
    });
}
static_assert(withinHeldBytes());

// The rows of each landmark stand together, for a search to take them as one.
constexpr bool rowsTogether()
{
    for (std::size_t i = 1; i < std::size(searches); ++i)
        for (std::size_t j = 0; j + 1 < i; ++j)
            if (searches[j].landmark == searches[i].landmark && searches[i - 1].landmark != searches[i].landmark)
                return false;
    return true;
}
static_assert(rowsTogether());

// Whether the row's pattern starts at p, its first byte known to match.
bool restMatches(const char* p, std::string_view pattern)
{
    for (std::size_t k = 1; k < pattern.size(); ++k)
        if (p[k] != pattern[k])
            return false;
    return true;
}

// Runs the rows of one landmark over its window: the first position at which
// any row matches, or with lastWins the last; at one position the row first
// in the table. The window is the first row's.
void search(const AircraftFile& file, Landmark landmark, Landmarks& out)
{
    const Search* const first = std::find_if(std::begin(searches), std::end(searches),
                                             [&](const Search& s) { return s.landmark == landmark; });
    const Search* const end
        = std::find_if(first, std::end(searches), [&](const Search& s) { return s.landmark != landmark; });
    const std::span<const Search> rows(first, end);
    const Search& window = rows.front();
    const auto last = static_cast<std::size_t>(window.last - window.first); // the last offset a match starts at
    const char* const bytes = reinterpret_cast<const char*>(file.firstBytes().data()) + (window.first - 1);
    const Search* best = nullptr;
    std::size_t bestAt = 0;
    const bool oneFirstByte = std::all_of(
        rows.begin(), rows.end(), [&](const Search& s) { return !s.lastWins && s.pattern[0] == window.pattern[0]; });
    if (oneFirstByte) {
        // Every row starts with the same byte: one pass finds each place
        // that byte is, where each row is tried in turn.
        for (const char* p = bytes; !best && p <= bytes + last; ++p) {
            p = static_cast<const char*>(
                std::memchr(p, window.pattern[0], static_cast<std::size_t>(bytes + last + 1 - p)));
            if (!p)
                break;
            for (const Search& s : rows)
                if (restMatches(p, s.pattern)) {
                    best = &s;
                    bestAt = static_cast<std::size_t>(p - bytes);
                    break;
                }
        }
    } else {
        for (const Search& s : rows) {
            const std::string_view within(bytes, last + s.pattern.size());
            const std::size_t at = s.lastWins ? within.rfind(s.pattern) : within.find(s.pattern);
            if (at != std::string_view::npos && (!best || (s.lastWins ? at > bestAt : at < bestAt))) {
                best = &s;
                bestAt = at;
            }
        }
    }
    out.at[index(landmark)] = window.fallback;
    if (best) {
        out.at[index(landmark)] = (best->fromPosition ? window.first + static_cast<Position>(bestAt) : 0) + best->add;
        out.found[index(landmark)] = true;
    }
}

} // namespace

Landmarks locate(const AircraftFile& file, std::initializer_list<Landmark> needed)
{
    Landmarks out;
    for (Landmark l : needed)
        search(file, l, out);
    return out;
}

Landmarks locateAll(const AircraftFile& file)
{
    Landmarks out;
    for (Landmark l : allLandmarks)
        search(file, l, out);
    return out;
}

std::string_view landmarkName(Landmark l) { return landmarkNames[index(l)]; }

std::optional<std::string> mayBeNoAircraft(const AircraftFile& file, const Landmarks& at)
{
    if (at.wasFound(Landmark::nameEnd) || at.wasFound(Landmark::flightBase))
        return std::nullopt;
    return "Neither the end of the aircraft's name nor its flight model was found in " + quotedFileName(file.name())
           + "; it may not be an aircraft file";
}

} // namespace aircraft
