#include "set.h"

#include "changes.h"
#include "error.h"
#include "field_table.h"
#include "little_endian.h"
#include "name_field.h"
#include "report.h"
#include "text.h"

#include <cstdio>
#include <ostream>
#include <span>
#include <utility>

namespace cli {
namespace {

using namespace aircraft;

// An assignment checked, and the bytes it writes.
struct Plan {
    const Assignment& assignment;
    std::vector<Patch> patches;
};

std::vector<Patch> planOne(const AircraftFile& file, const Landmarks& at, const Assignment& a)
{
    if (a.field == nameRow)
        return {planName(file, NameField{at[Landmark::nameEnd]}, a.text)};
    const FieldLayout* field = findField(a.field);
    if (!field)
        throw AircraftError("there is no such field (vantorel4-cli fields lists them), so nothing was written");
    if (field->with)
        throw AircraftError("it is written whenever " + std::string(fieldLayout(*field->with).name)
                            + " is and never on its own, so nothing was written");
    return planText(*field, at, a.text);
}

// Told per field here: the write itself would refuse them all at once.
void requireInside(std::span<const Patch> patches, std::int64_t size)
{
    for (const Patch& p : patches) {
        const Position last = p.at - 1 + static_cast<Position>(p.bytes.size());
        if (p.at < 1 || last > size)
            throw AircraftError("the file is " + std::to_string(size) + " bytes long; bytes " + std::to_string(p.at)
                                + " to " + std::to_string(last) + " lie past its end, so nothing was written");
    }
}

// The n bytes at p once every patch is written, later ones winning.
std::vector<std::uint8_t> bytesAfter(const AircraftFile& file, std::span<const Patch> all, Position p, std::size_t n)
{
    auto bytes = file.readBytes(p, n);
    for (const Patch& patch : all)
        for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
            const Position q = patch.at + static_cast<Position>(i);
            if (q >= p && q < p + static_cast<Position>(n))
                bytes[static_cast<std::size_t>(q - p)] = patch.bytes[i];
        }
    return bytes;
}

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        out += (out.empty() ? "" : " ") + std::string(two);
    }
    return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A field table row before and after: its shown text, or for a row no page
// shows, its stored values.
std::string change(const AircraftFile& file, const Landmarks& at, const FieldLayout& row, std::span<const Patch> all)
{
    const auto before = storedValues(file, at, row);
    std::vector<std::int64_t> after;
    for (int place = 0; place < row.places; ++place)
        after.push_back(readLittleEndian(
            bytesAfter(file, all, fieldPosition(row, at, place), static_cast<std::size_t>(widthBytes(row.width)))));
    if (row.shown == Shown::notShown)
        return "stored " + integers(before, " ") + " -> " + integers(after, " ");
    return "shown " + quoted(shownText(row, before)) + " -> " + quoted(shownText(row, after));
}

// The shown name before and after.
std::string nameChange(const AircraftFile& file, const NameField& name, std::span<const Patch> all)
{
    return "shown " + quoted(readName(file, name)) + " -> "
           + quoted(shownName(bytesAfter(file, all, NameField::start, name.shownBytes())));
}

// The row of the field table that an assignment's patch at p writes.
const FieldLayout& rowAt(const FieldLayout& field, const Landmarks& at, Position p)
{
    for (const FieldLayout& row : fieldTable)
        if (row.id == field.id || row.with == field.id)
            for (int place = 0; place < row.places; ++place)
                if (fieldPosition(row, at, place) == p)
                    return row;
    return field;
}

// Each place whose bytes would change, with what it shows before and after.
void printChanges(std::ostream& out, const std::string& name, const AircraftFile& file, const Landmarks& at,
                  const std::vector<Plan>& plans, std::span<const Patch> all)
{
    bool any = false;
    for (const Plan& plan : plans)
        for (const Patch& p : plan.patches) {
            const auto before = file.readBytes(p.at, p.bytes.size());
            const auto after = bytesAfter(file, all, p.at, p.bytes.size());
            if (before == after)
                continue;
            any = true;
            std::string rowName = plan.assignment.field;
            std::string shown;
            if (rowName == nameRow) {
                shown = nameChange(file, NameField{at[Landmark::nameEnd]}, all);
            } else {
                const FieldLayout& row = rowAt(*findField(rowName), at, p.at);
                rowName = row.name;
                shown = change(file, at, row, all);
            }
            out << plainText(name) << ": " << rowName << " at " << p.at << ": " << hex(before) << " -> " << hex(after)
                << ", " << plainText(shown) << "\n";
        }
    if (!any)
        out << plainText(name) << ": nothing would change\n";
}

} // namespace

namespace {

void tellNotices(std::ostream& err, const std::string& name, AircraftFile& file)
{
    for (const std::string& notice : takeNotices(file))
        tell(err, name + ": " + notice);
}

} // namespace

int setFields(const std::string& name, const std::vector<Assignment>& assignments, bool dryRun, bool force,
              std::ostream& out, std::ostream& err)
{
    std::string fields;
    for (const Assignment& a : assignments)
        fields += (fields.empty() ? "" : ", ") + a.field;
    auto refuse = [&](const std::string& what, const AircraftError& e) {
        tell(err, name + ": " + what + ": " + e.what());
        return 1;
    };

    AircraftFile file;
    Landmarks at;
    std::int64_t size = 0;
    try {
        using enum Landmark;
        file.open(name, dryRun ? AircraftFile::Access::readOnly : AircraftFile::Access::readWrite, cliProgram);
        at = locate(file, {nameEnd, flightBase, horsepowerOffset, colourBase});
        size = file.size();
    } catch (const AircraftError& e) {
        return refuse(fields, e);
    }
    tellNotices(err, name, file);
    if (!force && !dryRun)
        if (const auto why = suspicion(file)) {
            tell(err, name + ": " + *why + ", so nothing was written (--force writes it all the same)");
            return 1;
        }

    std::vector<Plan> plans;
    bool refused = false;
    for (const Assignment& a : assignments) {
        try {
            Plan plan{a, planOne(file, at, a)};
            requireInside(plan.patches, size);
            plans.push_back(std::move(plan));
        } catch (const AircraftError& e) {
            refuse(a.field, e);
            refused = true;
        }
    }
    if (refused)
        return 1;

    std::vector<Patch> all;
    for (const Plan& plan : plans)
        all.insert(all.end(), plan.patches.begin(), plan.patches.end());
    try {
        if (dryRun) {
            printChanges(out, name, file, at, plans, all);
        } else {
            std::vector<Row> rows;
            for (const Plan& plan : plans)
                rows.push_back(plan.assignment.field == nameRow ? Row{} : Row{findField(plan.assignment.field)->id});
            commit(file, at, rows, all);
            tellNotices(err, name, file);
        }
        file.closeAll();
    } catch (const AircraftError& e) {
        return refuse(fields, e);
    }
    return 0;
}

} // namespace cli
