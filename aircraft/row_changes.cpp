/*
 * Works out which table rows a change touches and how their shown text differs before and after
 * it. The file itself stays unwritten: the new bytes travel as patches, which storedValues takes
 * into account as it reads. rowsTouched finds rows from the places; rowChanges takes rows, adds
 * those written with them and has rowChange pair the two texts.
 */
#include "row_changes.h"

#include <algorithm>

namespace aircraft {
namespace {

// What the row's display shows, with the patches written or not; a row no
// page shows, by its stored values.
std::string shownText(const AircraftFile& file, const Landmarks& at, const FieldLayout& row,
                      std::span<const Patch> written)
{
    std::vector<std::int64_t> stored;
    storedValues(file, at, row, stored, written);
    if (row.shown != Shown::notShown)
        return shownText(row, stored);
    std::string out;
    for (std::int64_t v : stored) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(v);
    }
    return out;
}

bool overlaps(Position first, Position last, std::span<const Place> places)
{
    // Both ends are inclusive: a place of 4 bytes at 10 covers 10 to 13, so it meets a field at 13
    // to 14 but not one at 14 to 15.
    return std::ranges::any_of(places, [&](const Place& p) {
        return p.at <= last && first <= p.at + static_cast<Position>(p.after.size()) - 1;
    });
}

bool touched(const FieldLayout& own, const Landmarks& at, std::span<const Place> places)
{
    // A row also counts as touched when the places hit a row written along with it.
    for (const FieldLayout& f : fieldTable)
        if (writtenBy(f, own.id))
            for (int place = 0; place < placeCount(f, at); ++place) {
                const Position first = fieldPosition(f, at, place);
                if (overlaps(first, first + widthBytes(f.width) - 1, places))
                    return true;
            }
    return false;
}

} // namespace

FieldChange rowChange(const AircraftFile& file, const Landmarks& at, const FieldLayout& row,
                      std::span<const Patch> written)
{
    return {std::string(row.name), shownText(file, at, row, {}), shownText(file, at, row, written)};
}

std::vector<FieldChange> rowChanges(const AircraftFile& file, const Landmarks& at, std::span<const FieldId> rows,
                                    std::span<const Place> places)
{
    std::vector<Patch> written;
    for (const Place& p : places)
        written.push_back({p.at, p.after});
    std::vector<FieldChange> out;
    for (FieldId row : rows)
        for (const FieldLayout& f : fieldTable)
            if (writtenBy(f, row))
                out.push_back(rowChange(file, at, f, written));
    return out;
}

std::vector<FieldId> rowsTouched(const Landmarks& at, std::span<const Place> places)
{
    std::vector<FieldId> out;
    // The first pass takes rows anchored at the file's start, the second the others. Rows that
    // have `with` set are not listed themselves; touched covers them through the row they are
    // written with.
    for (const bool atStart : {true, false})
        for (const FieldLayout& own : fieldTable)
            if ((own.anchor == Anchor::fileStart) == atStart && !own.with && touched(own, at, places))
                out.push_back(own.id);
    return out;
}

} // namespace aircraft
