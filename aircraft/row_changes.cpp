#include "row_changes.h"

#include "name_field.h"

#include <algorithm>

namespace aircraft {
namespace {

// The table rows a DONE of the row writes: the field and those written with it.
std::vector<const FieldLayout*> tableRows(FieldId id)
{
    std::vector<const FieldLayout*> out;
    for (const FieldLayout& f : fieldTable)
        if (f.id == id || f.with == id)
            out.push_back(&f);
    return out;
}

// What the row's display shows, with the patches written or not; a row no
// page shows, by its stored values.
std::string shownText(const AircraftFile& file, const Landmarks& at, const FieldLayout& row,
                      std::span<const Patch> written)
{
    const StoredPlaces stored = storedValues(file, at, row, written);
    if (row.shown != Shown::notShown)
        return shownText(row, stored);
    std::string out;
    for (std::int64_t v : std::span(stored).first(static_cast<std::size_t>(row.places))) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(v);
    }
    return out;
}

bool overlaps(Position first, Position last, std::span<const Place> places)
{
    return std::ranges::any_of(places, [&](const Place& p) {
        return p.at <= last && first <= p.at + static_cast<Position>(p.after.size()) - 1;
    });
}

} // namespace

std::vector<FieldChange> rowChanges(const AircraftFile& file, const Landmarks& at, std::span<const Row> rows,
                                    std::span<const Place> places)
{
    std::vector<Patch> written;
    for (const Place& p : places)
        written.push_back({p.at, p.after});
    std::vector<FieldChange> out;
    for (const Row& row : rows) {
        if (!row) {
            const NameField name{at[Landmark::nameEnd]};
            out.push_back({"name", readName(file, name),
                           shownAircraftName(bytesOnceWritten(file, written, NameField::start, name.shownBytes()))});
            continue;
        }
        for (const FieldLayout* f : tableRows(*row))
            out.push_back({std::string(f->name), shownText(file, at, *f, {}), shownText(file, at, *f, written)});
    }
    return out;
}

std::vector<Row> rowsTouched(const Landmarks& at, std::span<const Place> places)
{
    std::vector<Row> out;
    if (at[Landmark::nameEnd] >= NameField::start && overlaps(NameField::start, at[Landmark::nameEnd], places))
        out.emplace_back();
    for (const FieldLayout& own : fieldTable) {
        if (own.with)
            continue;
        bool touched = false;
        for (const FieldLayout* f : tableRows(own.id))
            for (int place = 0; place < f->places; ++place) {
                const Position first = fieldPosition(*f, at, place);
                touched = touched || overlaps(first, first + widthBytes(f->width) - 1, places);
            }
        if (touched)
            out.emplace_back(own.id);
    }
    return out;
}

} // namespace aircraft
