#include "session.h"

#include "change_group.h"
#include "error.h"
#include "fingerprint.h"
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

// The first landmark of `used` (found, or fallen back to) that lies
// elsewhere in `now`; none when all are where they were.
std::optional<Landmark> movedLandmark(const Landmarks& used, const Landmarks& now)
{
    for (std::size_t i = 0; i < landmarkCount; ++i)
        if ((used.at[i] != 0 || used.found[i]) && (now.at[i] != used.at[i] || now.found[i] != used.found[i]))
            return static_cast<Landmark>(i);
    return std::nullopt;
}

// The places with their bytes the other way round: what takes the change back.
std::vector<Place> reversed(std::span<const Place> places)
{
    std::vector<Place> out;
    for (const Place& p : places)
        out.push_back({p.at, p.after, p.before});
    return out;
}

std::vector<Patch> patchesOf(std::span<const Place> places)
{
    std::vector<Patch> out;
    for (const Place& p : places)
        out.push_back({p.at, p.after});
    return out;
}

Proof proofOf(const AircraftFile& file, std::span<const Place> places)
{
    return {fingerprintOf(file), fingerprintWith(file, places, Side::after), locateAll(file)};
}

// What a change cut short left in the file.
enum class Left {
    none, // every byte as before it
    whole, // every byte as it meant to write
    part, // some of each, in a file otherwise as it was
    other, // another program's file, or bytes another program changed
};

Left whatIsLeft(const AircraftFile& file, const Change& c)
{
    bool allOld = true;
    bool allNew = true;
    bool each = true;
    for (const Place& p : c.places) {
        const auto now = file.readBytes(p.at, p.before.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            const bool old = now[i] == p.before[i];
            const bool wrote = now[i] == p.after[i];
            allOld = allOld && old;
            allNew = allNew && wrote;
            each = each && (old || wrote);
        }
    }
    const Left byBytes = !each ? Left::other : allNew ? Left::whole : allOld ? Left::none : Left::part;
    if (!c.proof)
        return byBytes; // recorded without proof: its places are all there is to go by
    const Fingerprint holds = fingerprintOf(file);
    if (holds == c.proof->after)
        return Left::whole;
    if (holds == c.proof->before)
        return Left::none;
    // Otherwise equal to the file it was begun on: with its places as they were.
    if (each && fingerprintWith(file, c.places, Side::before) == c.proof->before)
        return byBytes;
    return Left::other;
}

// Deals with the history's change cut short, if any, under the file's lock:
// one written whole stands, one never written is dropped, one written in
// part is put back; in a file it was not begun on, nothing is written.
// Throws AircraftError, with the record kept, when it cannot be put back.
void settle(AircraftFile& file, History& history)
{
    const std::optional<Change> pending = history.log().interrupted();
    if (!pending)
        return;
    std::string fields;
    for (const FieldChange& f : pending->fields)
        if (const std::string name = peopleName(f.field); !name.empty())
            fields += (fields.empty() ? "" : ", ") + name;
    const std::string what
        = "A change of " + quotedFileName(file.name()) + (fields.empty() ? "" : " (" + fields + ")") + " was cut short";
    switch (whatIsLeft(file, *pending)) {
    case Left::whole:
        history.notice(what + " after every byte of it was written; it stands");
        static_cast<void>(history.append(record::done(pending->id)));
        return;
    case Left::none: history.notice(what + "; the file is as it was before it"); break;
    case Left::other:
        history.notice(what + "; another program changed or replaced the file since, so nothing was put back");
        break;
    case Left::part: {
        std::vector<Patch> back;
        for (const Place& p : pending->places)
            back.push_back({p.at, p.before});
        try {
            file.put(file.prepare(back), file.size());
        } catch (const AircraftError& e) {
            throw AircraftError(what + " and could not be put back: " + e.what(), e.wrote());
        }
        history.notice(what + " and was put back as it was before");
        break;
    }
    }
    static_cast<void>(history.append(record::dropped(pending->id)));
}

// The file's lock for one change: the session's own while it is in a
// group, which took it at the open, or else taken for this change alone.
class ForChange {
public:
    ForChange(const AircraftFile& file, const std::optional<AircraftFile::ChangeLock>& held)
    {
        if (!held)
            own_.emplace(file);
    }

private:
    std::optional<AircraftFile::ChangeLock> own_;
};

// An undo, redo or revert is not made unless it is recorded.
AircraftError historyUnwritable(const AircraftFile& file, const History& history)
{
    return AircraftError("The history of " + quotedFileName(file.name()) + " cannot be written (" + history.failure()
                             + "), so nothing was written",
                         Wrote::nothing, Cause::historyUnusable);
}

} // namespace

void Session::open(const std::string& name, AircraftFile::Access access, std::string_view program,
                   const HistoryIndex* histories)
{
    file_.open(name, access);
    if (group_ && file_.isWritable())
        group_->lock(*this);
    // Under the file's lock: a damaged history is cut, a moved one takes the
    // file's new name and a change cut short is dealt with while no other
    // writer of ours appends to it.
    const ForChange lock(file_, lock_);
    attachHistory(histories, std::string(program));
    settleAtOpen();
    readUnderLock_ = lock_.has_value();
}

void Session::attachHistory(const HistoryIndex* histories, std::string program)
{
    unreadableTold_ = false;
    const bool writable = file_.isWritable();
    std::string fullName;
    if (histories && !writable) {
        std::optional<std::string> listed = histories->listed(file_.name(), file_.reachedDirectly());
        if (!listed || histories->isSettled(*listed)) {
            history_.attachNone(std::move(program));
            return;
        }
        fullName = std::move(*listed);
    }
    if (fullName.empty())
        fullName = sys::fullName(file_.name());
    const sys::FileStatus& id = file_.identity();
    history_.attach({fullName, id.device, id.file}, std::move(program));
    history_.load(writable);
    // A fleet read through the index is not searched for histories of other
    // names, and tells it of each history it found settled.
    if (!histories && history_.log().isEmpty() && !history_.unreadable())
        history_.adoptMoved(file_, writable);
    else if (const auto settled = histories && !writable ? history_.settled() : std::nullopt)
        histories->foundSettled(fullName, *settled);
    tellUnreadable();
}

void Session::settleAtOpen()
{
    if (!history_.log().interrupted())
        return;
    if (file_.isWritable()) {
        try {
            reread();
        } catch (const AircraftError& e) {
            history_.notice(e.what()); // the record stays, for the next open
        }
        return;
    }
    // Put back by an open that may write, if there may be one, of the same file.
    AircraftFile writer;
    try {
        writer.open(file_.name(), AircraftFile::Access::readWrite);
        if (writer.identity().sameFile(file_.identity())) {
            const AircraftFile::ChangeLock lock(writer);
            writer.refresh();
            history_.load(true);
            settle(writer, history_);
        }
        writer.closeAll();
    } catch (const AircraftError& e) {
        history_.notice("A change of " + quotedFileName(file_.name())
                        + " was cut short and cannot be put back now: " + e.what());
    }
    file_.refresh();
    history_.load(false);
}

void Session::reopen()
{
    std::vector<std::string> told = history_.takeNotices();
    if (std::optional<std::string> unsaved = file_.reopen())
        told.push_back(std::move(*unsaved));
    {
        const ForChange lock(file_, lock_);
        attachHistory(nullptr, history_.program());
        settleAtOpen();
    }
    for (std::string& n : history_.takeNotices())
        told.push_back(std::move(n));
    for (std::string& n : told)
        history_.notice(std::move(n));
}

void Session::tellUnreadable()
{
    if (history_.unreadable() && !std::exchange(unreadableTold_, true))
        history_.notice("The history of " + quotedFileName(file_.name()) + " cannot be read (" + *history_.unreadable()
                        + "); its changes cannot be undone");
}

void Session::requireReadable() const
{
    if (history_.unreadable())
        throw AircraftError("The history of " + quotedFileName(file_.name()) + " cannot be read ("
                                + *history_.unreadable() + "), so nothing was written",
                            Wrote::nothing, Cause::historyUnusable);
}

const HistoryLog& Session::changes()
{
    const ForChange lock(file_, lock_);
    history_.load(file_.isWritable());
    tellUnreadable();
    requireReadable();
    return history_.log();
}

// Under the lock: the file as it is now, its history too, and the change
// cut short dealt with, before anything of ours is written.
void Session::reread(Reading reading)
{
    try {
        file_.refresh();
    } catch (const AircraftError& e) {
        throw AircraftError(std::string(e.what()) + ", so nothing was written");
    }
    // The history as the open read it, while the group's lock held since
    // kept every writer of ours from adding to it.
    if (!std::exchange(readUnderLock_, false) || reading == Reading::whole)
        history_.load(true, reading);
    tellUnreadable();
    settle(file_, history_);
}

// Writes the places recorded as `change` (whose places and fields are
// filled in): its record first, with its proof, then the bytes, then the
// mark that it is done. Without a record, only a DONE goes on. In a group,
// the change is held once its record is appended, until the group is
// written.
void Session::recorded(Change change, std::int64_t end)
{
    change.id = history_.log().nextId();
    change.when = now();
    change.program = history_.program();
    // The proof is worked out only for a record that can be made. A DONE
    // goes on without one, and says that it cannot be undone; a step is
    // refused, and says why.
    const bool step = change.step != Step::change;
    bool kept = history_.mayRecord(step);
    if (kept) {
        change.proof = proofOf(file_, change.places);
        kept = history_.append(record::change(change), group_ ? History::Sync::later : History::Sync::now, step,
                               History::Then::keepOpen);
    }
    if (!kept && step)
        throw historyUnwritable(file_, history_);
    if (group_) {
        held_ = Held{std::move(change.places), end, change.id, change.step, kept};
        return;
    }
    writeRecorded(change.places, end, change.id, kept);
}

// The held change's record brought to disk (`recordSynced`: by a sync of
// many), then its bytes and its mark.
void Session::writeHeld(bool recordSynced)
{
    const Held held = *std::exchange(held_, std::nullopt);
    const bool step = held.step != Step::change;
    const bool kept = held.kept && history_.finishAppend(recordSynced, step);
    if (!kept && step)
        throw historyUnwritable(file_, history_);
    writeRecorded(held.places, held.end, held.id, kept);
}

// The bytes of a change whose record is on disk (or, for a DONE, could not
// be kept), then the mark that it is done.
void Session::writeRecorded(std::span<const Place> places, std::int64_t end, std::uint64_t id, bool kept)
{
    try {
        file_.put(places, end);
    } catch (const AircraftError& e) {
        // Put back whole: the record is of nothing. A write left torn keeps
        // it, for the next open to put back.
        if (kept && e.wrote() == Wrote::nothing)
            static_cast<void>(history_.append(record::dropped(id)));
        throw;
    }
    // The mark need not wait for the disk: lost with a crash of the system,
    // or not written at all, the next open finds every byte of the change
    // written and marks it then; the change can be undone all the same.
    if (kept)
        static_cast<void>(history_.append(record::done(id), History::Sync::none, true));
}

Outcome Session::commit(const Landmarks& used, std::span<const FieldId> rows, std::span<const Patch> plan)
{
    const ForChange lock(file_, lock_);
    reread();
    Change change;
    change.places = file_.prepare(plan);
    if (const auto moved = movedLandmark(used, locateAll(file_)))
        throw AircraftError("Another program changed " + quotedFileName(file_.name()) + ": " + landmarkWords(*moved)
                            + " is no longer where it was, so nothing was written; return and choose it again to "
                              "see its current values");
    if (change.places.empty())
        return {};
    const std::int64_t end = file_.size();
    change.fields = rowChanges(file_, used, rows, change.places);
    Outcome out{change.fields};
    const bool same
        = std::all_of(change.places.begin(), change.places.end(), [](const Place& p) { return p.before == p.after; });
    if (same) {
        // Nothing changes: nothing for undo to take back.
        file_.put(change.places, end);
        return out;
    }
    recorded(std::move(change), end);
    return out;
}

// Refused unless the file is the one the history's newest change left, or
// the user says to go on all the same, where every change of `targets` was
// written in the layout the file has now.
void Session::prove(std::span<const Change* const> targets, Force force, std::string_view notDone)
{
    const Change* newest = history_.log().newest();
    const bool proven = newest != nullptr && newest->proof;
    if (proven && fingerprintOf(file_) == newest->proof->after)
        return;
    const std::string name = quotedFileName(file_.name());
    if (force == Force::no)
        throw AircraftError(proven
                                ? "Another program changed or replaced " + name + " since its last recorded change, so "
                                      + std::string(notDone) + " and nothing was written"
                                : "The last recorded change of " + name
                                      + " was recorded by an earlier version, which kept no proof of what the "
                                        "file held, so "
                                      + std::string(notDone) + " and nothing was written",
                            Wrote::nothing, Cause::notRecordedFile);
    const Landmarks at = locateAll(file_);
    for (const Change* c : targets)
        if (c->proof)
            if (const auto moved = movedLandmark(c->proof->landmarks, at))
                throw AircraftError("Another program changed the layout of " + name + ": " + landmarkWords(*moved)
                                    + " is not where it was at that change, so " + std::string(notDone)
                                    + " and nothing was written");
}

Outcome Session::step(Way way, Force force)
{
    const ForChange lock(file_, lock_);
    reread();
    requireReadable();
    const HistoryLog& log = history_.log();
    const Change* target = way == Way::back ? log.toUndo() : log.toRedo();
    const std::string name = quotedFileName(file_.name());
    if (!target)
        throw AircraftError("There is no change of " + name + (way == Way::back ? " to undo" : " to redo"),
                            Wrote::nothing, Cause::nothingToDo);
    const std::string_view notDone = way == Way::back ? "it was not undone" : "it was not redone";
    const Change* const targets[] = {target};
    prove(targets, force, notDone);
    Change change;
    change.step = way == Way::back ? Step::undo : Step::redo;
    change.of = target->id;
    change.places = way == Way::back ? reversed(target->places) : target->places;
    for (const Place& p : change.places)
        if (file_.readBytes(p.at, p.before.size()) != p.before)
            throw AircraftError("Another program changed " + name + " where that change wrote, so "
                                + std::string(notDone) + " and nothing was written");
    // The checks a DONE makes: the same file, still writable, long enough.
    static_cast<void>(file_.prepare(patchesOf(change.places)));
    const Landmarks at = locateAll(file_);
    change.fields = rowChanges(file_, at, rowsTouched(at, change.places), change.places);
    Outcome out{change.fields};
    recorded(std::move(change), file_.size());
    return out;
}

Outcome Session::undo(Force force) { return step(Way::back, force); }

Outcome Session::redo(Force force) { return step(Way::again, force); }

Outcome Session::revert(Force force)
{
    const ForChange lock(file_, lock_);
    reread(Reading::whole);
    requireReadable();
    // Every byte whose base differs from what the file holds now, in runs.
    std::vector<Patch> patches;
    const std::int64_t end = file_.size();
    for (const auto& [at, byte] : history_.log().base()) {
        if (at > end || file_.readBytes(at, 1)[0] == byte)
            continue;
        if (patches.empty() || patches.back().at + static_cast<Position>(patches.back().bytes.size()) != at)
            patches.push_back({at, {}});
        patches.back().bytes.push_back(byte);
    }
    const std::vector<const Change*> targets = history_.log().done();
    if (history_.log().base().empty())
        throw AircraftError("There is no recorded change of " + quotedFileName(file_.name()) + " to revert",
                            Wrote::nothing, Cause::nothingToDo);
    prove(targets, force, "it was not reverted");
    if (patches.empty())
        throw AircraftError(quotedFileName(file_.name()) + " holds what it held before its first recorded change; "
                                + "there is nothing to revert",
                            Wrote::nothing, Cause::nothingToDo);
    Change change;
    change.step = Step::revert;
    change.places = file_.prepare(patches);
    const Landmarks at = locateAll(file_);
    change.fields = rowChanges(file_, at, rowsTouched(at, change.places), change.places);
    Outcome out{change.fields};
    recorded(std::move(change), end);
    return out;
}

} // namespace aircraft
