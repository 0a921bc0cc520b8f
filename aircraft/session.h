#pragma once

// An aircraft file opened with its history: every DONE, undo, redo and
// revert runs under the file's ChangeLock, with the file and its history read
// again under it (another of our programs may have added to it) and a change
// cut short dealt with first, its landmarks found again, its record on disk
// before the file is touched and marked done after, so that it is all or
// nothing even when the process is killed half way.
//
// A history belongs to one file, and proves it before it writes: undo, redo
// and revert write only into the file its newest change left, and a change
// cut short is put back only into the file it was begun on.
//
// Errors throw AircraftError, whose wrote() says what the file holds. What
// happened besides (a change cut short put back, a damaged history set
// aside, a change that cannot be undone) is told once, through
// takeNotices(). Neither ends with a full stop: the caller ends the sentence.

#include "aircraft_file.h"
#include "history_file.h"
#include "history_index.h"
#include "landmarks.h"
#include "row_changes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

class ChangeGroup;

// The programs that write aircraft files, as their histories name them.
inline constexpr std::string_view editorProgram = "vantorel4";
inline constexpr std::string_view cliProgram = "vantorel4-cli";

// What a change did to each row it wrote, as the displays show it.
struct Outcome {
    std::vector<FieldChange> fields;
};

// Whether an undo, redo or revert goes on in a file that is not the one the
// history's newest change left, place by place where the bytes are still
// what that change left, and never into another layout.
enum class Force { no, yes };

class Session {
public:
    // Opens the file (see AircraftFile::open) and finds its history: under
    // its name, or under a name it had before it was moved. A change cut
    // short is dealt with, by an open that may write. `program` is who the
    // history names for the changes made through this open. A file opened
    // for reading only that `histories` knows no history of has none looked
    // for. Throws AircraftError.
    void open(const std::string& name, AircraftFile::Access access = AircraftFile::Access::readWrite,
              std::string_view program = editorProgram, const HistoryIndex* histories = nullptr);
    // See AircraftFile::closeAll. A change still held for its group (see
    // ChangeGroup) is left unwritten, for the next open to drop.
    void close(bool synced = false)
    {
        lock_.reset();
        file_.closeAll(synced);
    }
    // After another program put a new file at the name: opens it with its
    // history, as open() does (see AircraftFile::reopen).
    void reopen();

    [[nodiscard]] bool isOpen() const { return file_.isOpen(); }
    [[nodiscard]] AircraftFile& file() { return file_; }
    [[nodiscard]] const AircraftFile& file() const { return file_; }
    [[nodiscard]] const History& history() const { return history_; }
    // The history read again; throws AircraftError when it cannot be read.
    [[nodiscard]] const HistoryLog& changes();
    // The changes of marks of the log changes() gave, read from the history
    // in the marks' order; fewer when a record is damaged, which is told.
    [[nodiscard]] std::vector<Change> read(std::span<const ChangeMark> marks) { return history_.read(marks); }

    // Writes the plan (the rows' patches), recorded so that it can be undone.
    // Refused, with nothing written, when any landmark of `used` is no longer
    // where it was found (the file was rewritten in place with another
    // layout). If the history cannot be written, the plan is written all the
    // same and a notice says why this change cannot be undone. A plan that
    // leaves every byte as it was is written and not recorded.
    Outcome commit(const Landmarks& used, std::span<const FieldId> rows, std::span<const Patch> plan);
    // Takes back the newest change still in the history, or brings back the
    // newest one taken back; refused, with nothing written, when there is
    // none, when the file is not the one the newest change left (unless
    // forced), when its bytes there are no longer what that change left, or
    // when the history cannot be read or written.
    Outcome undo(Force force = Force::no);
    Outcome redo(Force force = Force::no);
    // Puts back every byte the history ever saw changed, as it was before its
    // first recorded change, in one change (which undo takes back in turn).
    Outcome revert(Force force = Force::no);

    // The notices of the history not yet given, each once.
    [[nodiscard]] std::vector<std::string> takeNotices() { return history_.takeNotices(); }

    // In a group (see ChangeGroup): whether a change made is held, recorded
    // but not yet written, until the group is written.
    [[nodiscard]] bool holdsChange() const { return held_.has_value(); }

private:
    friend class ChangeGroup;
    // A change whose record is appended, not yet brought to disk, and whose
    // bytes wait for its group's write.
    struct Held {
        std::vector<Place> places;
        std::int64_t end = 0;
        std::uint64_t id = 0;
        Step step = Step::change;
        bool kept = false; // its record is in the history
    };

    enum class Way { back, again };
    void attachHistory(const HistoryIndex* histories, std::string program);
    void settleAtOpen(); // under the file's lock, where it may be written
    void reread(Reading reading = Reading::recent);
    void requireReadable() const;
    void prove(std::span<const Change* const> targets, Force force, std::string_view notDone);
    Outcome step(Way way, Force force);
    void recorded(Change change, std::int64_t end);
    void writeRecorded(std::span<const Place> places, std::int64_t end, std::uint64_t id, bool kept);
    void writeHeld(bool recordSynced);
    void tellUnreadable();

    AircraftFile file_;
    History history_;
    bool unreadableTold_ = false;
    // Set by the group the session is of: the file's lock is taken as it
    // opens and kept until close(), and each change is held once recorded.
    ChangeGroup* group_ = nullptr;
    std::optional<AircraftFile::ChangeLock> lock_;
    bool readUnderLock_ = false; // the history read by open() under lock_, not read since
    std::optional<Held> held_;
};

} // namespace aircraft
