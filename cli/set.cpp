#include "set.h"

#include "ascii_case.h"
#include "each_file.h"
#include "error.h"
#include "field_table.h"
#include "numbers.h"
#include "row_changes.h"
#include "session.h"
#include "shown_file_name.h"
#include "suspicion.h"
#include "system_file.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <span>
#include <utility>

namespace cli {
namespace {

using namespace aircraft;

// An assignment checked: its row and the bytes it writes.
struct Plan {
    const FieldLayout& field;
    std::vector<Patch> patches;
};

// How many characters must be added, dropped or changed to make a into b.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    // One row of the edit distance table, reused for each character of a: row[j] is the cost of
    // turning the part of a read so far into the first j characters of b. For "ab" and "b" it goes
    // from 0 1 to 1 1 to 2 1, so the distance is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Kept before it is overwritten, because the next column needs it as its diagonal, the
            // cost without either current character.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The settable names nearest to one that is none, nearest first: those that
// hold it, then those a few letters away.
std::string nearestNames(std::string_view typed)
{
    const std::string lower = asciiLowerCase(typed);
    const std::size_t most = std::max<std::size_t>(2, lower.size() / 2);
    std::vector<std::pair<std::size_t, std::string_view>> near;
    for (std::string_view name : settableNames()) {
        const std::string candidate = asciiLowerCase(name);
        const std::size_t d
            = lower.size() >= 3 && candidate.find(lower) != std::string::npos ? 0 : editDistance(lower, candidate);
        if (d <= most)
            near.emplace_back(d, name);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    near.resize(std::min<std::size_t>(near.size(), 3));
    std::string out;
    for (std::size_t i = 0; i < near.size(); ++i)
        out += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + std::string(near[i].second);
    return out;
}

// The text a strict `set` refuses, with what the page's entry would read.
void requireWhole(const std::string& text)
{
    if (readsWhole(text))
        return;
    std::string read;
    try {
        const std::string shown = ValueText(parseEntry(text));
        read = "the page's entry would read it as " + (shown[0] == ' ' ? shown.substr(1) : shown)
               + " (--as-typed writes that)";
    } catch (const AircraftError& e) {
        read = e.what();
    }
    throw AircraftError(quotedText(text) + " is not a number as a whole: " + read + ", so nothing was written");
}

// The assignment's row and its bytes; a row past the file's end is refused
// here, as the write would refuse it, so that the refusal names the row.
Plan planOne(const AircraftFile& file, const Landmarks& at, std::int64_t size, const Assignment& a, bool asTyped)
{
    const FieldLayout& field = *findField(a.field);
    if (!asTyped && readsNumber(field))
        requireWhole(a.text);
    Plan plan{field, planText(file, field, at, a.text)};
    file.requireWithin(plan.patches, size);
    return plan;
}

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        if (!out.empty())
            out += ' ';
        out += two;
    }
    return out;
}

// A row before and after: its shown text, or for a row no page shows, its
// stored values.
std::string change(const AircraftFile& file, const Landmarks& at, const FieldLayout& row, std::span<const Patch> all)
{
    const FieldChange c = rowChange(file, at, row, all);
    if (row.shown == Shown::notShown)
        return "stored " + c.before + " -> " + c.after;
    return "shown " + quotedText(c.before) + " -> " + quotedText(c.after);
}

// The row that an assignment's patch at p writes: its own, or one written
// with it.
const FieldLayout& rowAt(const FieldLayout& field, const Landmarks& at, Position p)
{
    for (const FieldLayout& row : fieldTable)
        if (writtenBy(row, field.id))
            for (int place = 0; place < placeCount(row, at); ++place)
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
            const auto after = bytesOnceWritten(file, all, p.at, p.bytes.size());
            if (before == after)
                continue;
            any = true;
            const FieldLayout& row = rowAt(plan.field, at, p.at);
            out << plainText(name) << ": " << row.name << " at " << p.at << ": " << hex(before) << " -> " << hex(after)
                << ", " << plainText(change(file, at, row, all)) << "\n";
        }
    if (!any)
        out << plainText(name) << ": nothing would change\n";
}

// The fields as typed, for a refusal of them all.
std::string fieldList(const std::vector<Assignment>& typed)
{
    std::string fields;
    for (const Assignment& a : typed)
        fields += (fields.empty() ? "" : ", ") + a.field;
    return fields;
}

int setOne(Session& session, const std::string& name, const std::vector<Assignment>& typed, const SetOptions& options,
           std::ostream& out, std::ostream& err)
{
    const std::string fields = fieldList(typed);
    auto refuse = [&](const std::string& what, const std::string& why) {
        tell(err, name + ": " + what + ": " + why);
        return 1;
    };

    // Every field by the name the listings give it, whatever its case.
    std::vector<Assignment> assignments;
    for (const Assignment& a : typed) {
        const std::optional<std::string_view> known = fieldNamed(a.field);
        if (!known) {
            const std::string near = nearestNames(a.field);
            return refuse(a.field, "there is no such field" + (near.empty() ? "" : "; did you mean " + near + "?")
                                       + " (vantorel4-cli fields lists them), so nothing was written");
        }
        assignments.push_back({std::string(*known), a.text});
    }

    // A dry run opens the file for reading only, and is refused wherever the
    // write would be: from here on both take the same steps but the last.
    const AircraftFile& file = session.file();
    Landmarks at;
    std::int64_t size = 0;
    try {
        session.open(name, options.dryRun ? AircraftFile::Access::readOnly : AircraftFile::Access::readWrite,
                     cliProgram);
        if (options.dryRun && !sys::mayWrite(name))
            throw AircraftError("Cannot write to " + quotedFileName(name) + ": " + sys::lastError()
                                + ", so nothing would be written");
        at = locateAll(file);
        size = file.sizeWhenOpened(); // asked again as it is written
    } catch (const AircraftError& e) {
        return refuse(fields, e.what());
    }
    tellNotices(err, name, session.takeNotices());
    if (!options.force)
        if (const auto why = suspicion(file)) {
            tell(err, name + ": " + *why + ", so nothing was written (--force writes it all the same)");
            return 1;
        }

    std::vector<Plan> plans;
    bool refused = false;
    for (const Assignment& a : assignments) {
        try {
            plans.push_back(planOne(file, at, size, a, options.asTyped));
        } catch (const AircraftError& e) {
            refuse(a.field, e.what());
            refused = true;
        }
    }
    if (refused)
        return 1;

    std::vector<Patch> all;
    for (const Plan& plan : plans)
        all.insert(all.end(), plan.patches.begin(), plan.patches.end());
    try {
        if (options.dryRun) {
            printChanges(out, name, file, at, plans, all);
        } else {
            std::vector<FieldId> rows;
            rows.reserve(plans.size());
            for (const Plan& plan : plans)
                rows.push_back(plan.field.id);
            session.commit(at, rows, all);
            tellNotices(err, name, session.takeNotices());
        }
    } catch (const AircraftError& e) {
        return refuse(fields, e.what());
    }
    return 0;
}

} // namespace

int setFields(std::span<const std::string_view> files, const std::vector<Assignment>& assignments,
              const SetOptions& options, std::ostream& out, std::ostream& err)
{
    const std::string fields = fieldList(assignments);
    return changeEach(
        files,
        [&](Session& session, const std::string& name, std::ostream& told, std::ostream&, std::ostream& toldErr) {
            return setOne(session, name, assignments, options, told, toldErr);
        },
        [&](std::ostream& toldErr, const std::string& name, const AircraftError& e) {
            tell(toldErr, name + ": " + fields + ": " + e.what());
        },
        out, err);
}

std::vector<std::string_view> settableNames()
{
    std::vector<std::string_view> names;
    for (const FieldLayout& f : fieldTable)
        if (!f.with)
            names.push_back(f.name);
    return names;
}

std::optional<std::string_view> fieldNamed(std::string_view typed)
{
    for (const FieldLayout& f : fieldTable)
        if (sameIgnoringAsciiCase(f.name, typed))
            return f.name;
    return std::nullopt;
}

} // namespace cli
