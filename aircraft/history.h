#pragma once

// The write history of one aircraft file: every change written to it, so
// that it can be taken back, kept outside the aircraft's folder in a file of
// framed records that is only ever appended to (or rewritten whole, when it
// grows too long). A change's record goes to disk before the aircraft file is
// touched and is marked done after, so that a change cut short by a crash is
// found at the next open.

#include "aircraft_file.h"
#include "system_file.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

// A row a change wrote, as its display shows it.
struct FieldChange {
    std::string field;
    std::string before;
    std::string after;
};

enum class Step : std::uint8_t { change = 1, undo = 2, redo = 3, revert = 4 };

struct Change {
    std::uint64_t id = 0;
    Step step = Step::change;
    std::uint64_t of = 0; // an undo or redo: the change it takes back or brings again
    std::int64_t when = 0; // seconds since 1970, UTC
    std::string program;
    std::vector<Place> places;
    std::vector<FieldChange> fields;
};

// The records, as read; the rules that give what undo, redo and revert do.
class HistoryLog {
public:
    // Reads the records from the bytes: as many as are whole and sound.
    // Returns how many bytes they take; the rest is damaged.
    std::size_t read(std::span<const std::uint8_t> bytes);
    // Reads further records, appended to those read.
    std::size_t extend(std::span<const std::uint8_t> bytes);

    // The aircraft file's full name the history was kept for.
    [[nodiscard]] const std::string& path() const { return path_; }
    // Every change done, oldest first.
    [[nodiscard]] const std::vector<Change>& done() const { return done_; }
    // A change begun and never marked done: cut short.
    [[nodiscard]] const std::optional<Change>& interrupted() const { return pending_; }
    // What undo would take back, and redo bring again; null for none.
    [[nodiscard]] const Change* toUndo() const;
    [[nodiscard]] const Change* toRedo() const;
    // The file's bytes as they were before the first change that touched them.
    [[nodiscard]] const std::map<Position, std::uint8_t>& base() const { return base_; }
    [[nodiscard]] std::uint64_t nextId() const { return nextId_; }

    // The records, framed, as the history file holds them.
    [[nodiscard]] static std::vector<std::uint8_t> pathRecord(const std::string& path);
    [[nodiscard]] static std::vector<std::uint8_t> beginRecord(const Change& change);
    [[nodiscard]] static std::vector<std::uint8_t> doneRecord(std::uint64_t id);
    // An interrupted change dealt with: it is dropped.
    [[nodiscard]] static std::vector<std::uint8_t> droppedRecord(std::uint64_t id);
    // The whole history again, without the oldest changes, in at most
    // `limit` bytes: the path, the base, and as many of the newest changes
    // as fit.
    [[nodiscard]] std::vector<std::uint8_t> compacted(std::size_t limit) const;

private:
    [[nodiscard]] bool apply(std::uint8_t kind, std::span<const std::uint8_t> body);
    void markDone(std::uint64_t id);

    std::string path_;
    std::vector<Change> done_;
    std::optional<Change> pending_;
    std::vector<std::uint64_t> applied_; // undo takes back the last
    std::vector<std::uint64_t> undone_; // redo brings back the last
    std::map<Position, std::uint8_t> base_;
    std::uint64_t nextId_ = 1;
};

// Which aircraft files had a history when the state folder was listed: for a
// command that opens many files only to read them, so that a file without
// one costs no look of its own. A history begun after the listing is not
// seen, as though the file had been read before that change began.
class HistoryIndex {
public:
    // Lists the state folder.
    HistoryIndex();
    // False when the file of that name surely had none. `direct`: the name
    // is known to lead to the file with no link at its last step, so that
    // its full name is its folder's and its own.
    [[nodiscard]] bool mayHave(const std::string& name, bool direct) const;

private:
    std::vector<std::uint64_t> hashes_; // of the full names, sorted
    // The last folder whose full name was asked for, as named and in full.
    mutable std::string folder_;
    mutable std::string fullFolder_;
};

// The history file of one aircraft file, and the notices it owes the user.
class History {
public:
    // At most this many bytes per aircraft file.
    static constexpr std::size_t limit = 1 << 20;

    // Finds the history of the file of that full name, in the state folder;
    // reads nothing yet.
    void attach(const std::string& fullName, std::string program);
    // For a file opened only to be read that has no history: none is looked for.
    void attachNone(std::string program);
    [[nodiscard]] const std::string& program() const { return program_; }
    // The history file's name; empty when there is none to be had.
    [[nodiscard]] const std::string& fileName() const { return fileName_; }

    // Reads the history again (another program may have added to it). With
    // `mayRepair`, what is damaged is set aside beside it; either way it is
    // reported once.
    const HistoryLog& load(bool mayRepair);
    [[nodiscard]] const HistoryLog& log() const { return log_; }
    // Appends records and, with `sync`, brings them to disk before it
    // returns; false, with a notice, when that cannot be done. Grows no
    // longer than the limit: the oldest changes go first.
    bool append(const std::vector<std::uint8_t>& records, bool sync = true);

    // The notices not yet given, each once.
    [[nodiscard]] std::vector<std::string> takeNotices();
    void notice(std::string text);
    // Once for each reason: the same failure on every DONE is told once.
    void cannotRecord(const std::string& why);

private:
    std::string fullName_;
    std::string program_;
    std::string folder_;
    int attempt_ = 0; // past names taken by other files' histories
    std::string fileName_;
    std::string unavailable_; // why there is no history file
    HistoryLog log_;
    std::optional<sys::FileStatus> readAt_; // the history file as the log was read from it
    std::vector<std::string> notices_;
    std::string lastCannot_;
    bool damageTold_ = false;
};

} // namespace aircraft
