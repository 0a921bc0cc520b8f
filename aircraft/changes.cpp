#include "changes.h"

#include "error.h"
#include "name_field.h"
#include "shown_file_name.h"
#include "system_file.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace aircraft {
namespace {

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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

// Each row's shown text before and after the places are written.
std::vector<FieldChange> fieldChanges(const AircraftFile& file, const Landmarks& at, std::span<const Row> rows,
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

bool holds(const AircraftFile& file, const Place& p, const std::vector<std::uint8_t>& bytes)
{
    return file.readBytes(p.at, bytes.size()) == bytes;
}

// The places with their bytes the other way round: what takes the change back.
std::vector<Place> reversed(std::span<const Place> places)
{
    std::vector<Place> out;
    for (const Place& p : places)
        out.push_back({p.at, p.after, p.before});
    return out;
}

std::vector<FieldChange> reversed(std::span<const FieldChange> fields)
{
    std::vector<FieldChange> out;
    for (const FieldChange& f : fields)
        out.push_back({f.field, f.after, f.before});
    return out;
}

// Writes the places recorded as `change` (whose places and fields are
// filled in): its record first, then the bytes, then the mark that it is
// done. Without a record, only a DONE goes on.
void recorded(AircraftFile& file, Change change, std::int64_t end)
{
    History& history = file.history();
    change.id = history.log().nextId();
    change.when = now();
    change.program = history.program();
    const bool kept = history.append(HistoryLog::beginRecord(change));
    if (!kept && change.step != Step::change)
        throw AircraftError("The history of " + quotedFileName(file.name())
                            + " cannot be written, so nothing was written");
    try {
        file.put(change.places, end);
    } catch (const AircraftError& e) {
        // Put back whole: the record is of nothing. A write left torn keeps
        // it, for the next open to put back.
        if (kept && std::string_view(e.what()).ends_with("nothing was written"))
            history.append(HistoryLog::droppedRecord(change.id));
        throw;
    }
    // The mark need not wait for the disk: lost with a crash of the system,
    // it only makes the next open put back bytes that may not have reached
    // the disk either.
    if (kept)
        history.append(HistoryLog::doneRecord(change.id), false);
}

// Under the lock: the file as it is now, and its history too.
void reread(AircraftFile& file)
{
    try {
        file.refresh();
    } catch (const AircraftError& e) {
        throw AircraftError(std::string(e.what()) + ", so nothing was written");
    }
    file.history().load(true);
}

} // namespace

namespace {

// A landmark in the words of a message.
std::string landmarkWords(Landmark l)
{
    switch (l) {
    case Landmark::nameEnd: return "the end of its name";
    case Landmark::flightBase: return "its flight model";
    case Landmark::horsepowerOffset: return "its horsepower";
    case Landmark::colourBase: return "its colour table";
    }
    return std::string(landmarkName(l));
}

// Throws AircraftError, with nothing written, when a landmark `used` found
// (or fell back to) lies elsewhere in the file as it is now.
void requireLandmarks(const AircraftFile& file, const Landmarks& used)
{
    using enum Landmark;
    const Landmarks now = locate(file, {nameEnd, flightBase, horsepowerOffset, colourBase});
    for (std::size_t i = 0; i < landmarkCount; ++i)
        if ((used.at[i] != 0 || used.found[i]) && (now.at[i] != used.at[i] || now.found[i] != used.found[i]))
            throw AircraftError("Another program changed " + quotedFileName(file.name()) + ": "
                                + landmarkWords(static_cast<Landmark>(i))
                                + " is no longer where it was, so nothing was written; return and choose it again "
                                  "to see its current values");
}

} // namespace

Outcome commit(AircraftFile& file, const Landmarks& used, std::span<const Row> rows, std::span<const Patch> plan)
{
    const AircraftFile::ChangeLock lock(file);
    reread(file);
    Change change;
    change.places = file.prepare(plan);
    requireLandmarks(file, used);
    if (change.places.empty())
        return {};
    const std::int64_t end = file.size();
    change.fields = fieldChanges(file, used, rows, change.places);
    Outcome out{change.fields};
    recorded(file, std::move(change), end);
    return out;
}

namespace {

enum class Way { back, again };

Outcome step(AircraftFile& file, Way way)
{
    const AircraftFile::ChangeLock lock(file);
    reread(file);
    const HistoryLog& log = file.history().log();
    const Change* target = way == Way::back ? log.toUndo() : log.toRedo();
    if (!target)
        throw AircraftError(way == Way::back ? "There is no change of " + quotedFileName(file.name()) + " to undo"
                                             : "There is no change of " + quotedFileName(file.name()) + " to redo");
    Change change;
    change.step = way == Way::back ? Step::undo : Step::redo;
    change.of = target->id;
    change.places = way == Way::back ? reversed(target->places) : target->places;
    change.fields = way == Way::back ? reversed(target->fields) : target->fields;
    for (const Place& p : change.places)
        if (!holds(file, p, p.before))
            throw AircraftError(
                "Another program changed " + quotedFileName(file.name()) + " where that change wrote, so "
                + (way == Way::back ? "it was not undone" : "it was not redone") + " and nothing was written");
    // The checks a DONE makes: the same file, still writable, long enough.
    std::vector<Patch> patches;
    for (const Place& p : change.places)
        patches.push_back({p.at, p.after});
    static_cast<void>(file.prepare(patches));
    Outcome out{change.fields};
    recorded(file, std::move(change), file.size());
    return out;
}

} // namespace

Outcome undo(AircraftFile& file) { return step(file, Way::back); }

Outcome redo(AircraftFile& file) { return step(file, Way::again); }

Outcome revert(AircraftFile& file)
{
    const AircraftFile::ChangeLock lock(file);
    reread(file);
    // Every byte whose base differs from what the file holds now, in runs.
    std::vector<Patch> patches;
    const std::int64_t end = file.size();
    for (const auto& [at, byte] : file.history().log().base()) {
        if (at > end || file.readBytes(at, 1)[0] == byte)
            continue;
        if (patches.empty() || patches.back().at + static_cast<Position>(patches.back().bytes.size()) != at)
            patches.push_back({at, {}});
        patches.back().bytes.push_back(byte);
    }
    if (patches.empty())
        throw AircraftError(quotedFileName(file.name()) + " holds what it held before its first recorded change; "
                            + "there is nothing to revert");
    Change change;
    change.step = Step::revert;
    change.places = file.prepare(patches);
    change.fields.push_back({"all", "", ""});
    Outcome out{change.fields};
    recorded(file, std::move(change), end);
    return out;
}

std::vector<std::string> takeNotices(AircraftFile& file) { return file.history().takeNotices(); }

std::optional<std::string> suspicion(const AircraftFile& file)
{
    const std::string& name = file.name();
    const std::string full = sys::fullName(name);
#ifdef _WIN32
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t fullSlash = full.find_last_of("/\\");
#else
    const std::size_t slash = name.rfind('/');
    const std::size_t fullSlash = full.rfind('/');
#endif
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string fullFolder = sys::fullName(folder);
    if (!full.empty() && fullSlash != std::string::npos && !fullFolder.empty()
        && full.substr(0, std::max<std::size_t>(fullSlash, 1)) != fullFolder)
        return quotedFileName(name) + " is a link to " + quotedFileName(full) + ", outside its folder";
    return mayBeNoAircraft(file, locate(file, {Landmark::nameEnd, Landmark::flightBase}));
}

void recoverInterrupted(AircraftFile& file)
{
    if (!file.isWritable()) {
        file.history().load(false);
        const auto& pending = file.history().log().interrupted();
        if (!pending)
            return;
        // Put back by an open that may write, if there may be one.
        AircraftFile writer;
        try {
            writer.open(file.name(), AircraftFile::Access::readWrite, file.history().program());
        } catch (const AircraftError& e) {
            file.history().notice("A change of " + quotedFileName(file.name())
                                  + " was cut short and cannot be put back now: " + e.what());
            return;
        }
        for (std::string& n : takeNotices(writer))
            file.history().notice(std::move(n));
        writer.closeAll();
        file.refresh();
        return;
    }
    const AircraftFile::ChangeLock lock(file);
    History& history = file.history();
    history.load(true);
    const std::optional<Change> pending = history.log().interrupted();
    if (!pending)
        return;
    std::string fields;
    for (const FieldChange& f : pending->fields)
        if (const std::string name = peopleName(f.field); !name.empty())
            fields += (fields.empty() ? "" : ", ") + name;
    const std::string what
        = "A change of " + quotedFileName(file.name()) + (fields.empty() ? "" : " (" + fields + ")") + " was cut short";
    // Byte by byte, the file holds what the change found or what it wrote;
    // anything else is another program's, and nothing is put back.
    std::vector<Patch> back;
    bool ours = true;
    for (const Place& p : pending->places) {
        const auto now = file.readBytes(p.at, p.before.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            ours = ours && (now[i] == p.before[i] || now[i] == p.after[i]);
        if (now != p.before)
            back.push_back({p.at, p.before});
    }
    if (!ours) {
        history.notice(what + "; its bytes were changed since, so nothing was put back");
    } else if (!back.empty()) {
        try {
            file.put(file.prepare(back), file.size());
        } catch (const AircraftError& e) {
            history.notice(what + " and could not be put back: " + e.what());
            return; // the record stays, for the next open
        }
        history.notice(what + " and was put back as it was before");
    } else {
        history.notice(what + "; the file is as it was before it");
    }
    history.append(HistoryLog::droppedRecord(pending->id));
}

} // namespace aircraft
