#pragma once

// The history file of one aircraft file, kept in the state folder outside
// every aircraft folder, and the notices it owes the user. A change's record
// goes to disk before the aircraft file is touched and is marked done after,
// so that a change cut short by a crash is found at the next open.
//
// The state folder and its files are the user's own: the folder is made for
// this user alone, and nothing is read or written there through a link or
// in a file that is not a regular one of this user's.

#include "aircraft_file.h"
#include "history_log.h"
#include "identity_list.h"
#include "system_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

// How much of a history a load needs: what a DONE, an undo or a redo goes
// by (whose it is, the change cut short, the next id, and the newest change
// and those undo and redo would take), or every change and the base bytes.
enum class Reading { recent, whole };

class History {
public:
    History() = default;
    History(const History&) = delete;
    History& operator=(const History&) = delete;
    ~History();

    // At most this many bytes per aircraft file.
    static constexpr std::size_t limit = 1 << 20;
    // A history this far past its bound was not written by us: it is set
    // aside unread.
    static constexpr std::size_t farPast = 4 * limit;
    // A history longer than this is not read whole to find its newest
    // changes: a summary beside it says where its records lie (see
    // HistorySummary), and is written again whenever the history has grown
    // by this much past it.
    static constexpr std::size_t summarised = 1 << 12;

    // Finds the history of the file (its full name and identity) in the
    // state folder; reads nothing yet.
    void attach(HistoryOwner owner, std::string program);
    // For a file opened only to be read that has no history: none is looked for.
    void attachNone(std::string program);
    [[nodiscard]] const std::string& program() const { return program_; }
    // The history file's name; empty when there is none to be had.
    [[nodiscard]] const std::string& fileName() const { return fileName_; }

    // Reads the history again (another program may have added to it): where
    // the history still holds what was read before, in memory or in its
    // summary, only what was added and the records the log needs (each
    // checked by its frame); otherwise whole. With `mayRepair` (only under
    // the file's lock, so that no writer of ours appends meanwhile), what is
    // damaged is set aside beside it; either way it is reported once. A
    // history that cannot be read is empty, and says why.
    const HistoryLog& load(bool mayRepair, Reading reading = Reading::recent);
    [[nodiscard]] const HistoryLog& log() const { return log_; }
    // Why the history could not be read at the last load; none when it could
    // be, or when there is none.
    [[nodiscard]] const std::optional<std::string>& unreadable() const { return unreadable_; }
    // The history file's status when the last load read it sound to its end,
    // with nothing cut short, under the first name a history of the file
    // takes; none otherwise.
    [[nodiscard]] std::optional<sys::FileStatus> settled() const;
    // The changes of the marks, read from the history (the marks of the log
    // last loaded); as many as could be read, in the marks' order, stopping
    // at a record that is damaged, which is told once.
    [[nodiscard]] std::vector<Change> read(std::span<const ChangeMark> marks);

    // When the file has no history under its name: takes over the one kept
    // under a name it had before, if it is this file's (same identity, and
    // the file holds what its newest change left), looked for among those
    // the state folder's IdentityList names for its identity. With `mayMove`
    // (under the file's lock) the history goes with the file's name;
    // otherwise it is read where it is.
    void adoptMoved(const AircraftFile& file, bool mayMove);

    // Whether records can be appended, as far as can be told before they are
    // made (the state folder is made for them); false, with a notice unless
    // `quiet`, when they cannot.
    [[nodiscard]] bool mayRecord(bool quiet = false);
    enum class Sync {
        now, // on disk before append returns
        later, // on disk by finishAppend, or by a sync of many histories at once before it
        none, // left to the system
    };
    // After the records: the history file closed, or kept open for the mark
    // that ends their change, which the next append writes into that same
    // file before it closes it (a load closes it too).
    enum class Then { close, keepOpen };
    // Appends records and brings them to disk as `sync` says; false, with a
    // notice unless `quiet`, when that cannot be done. Grows no longer than
    // the limit: the oldest changes go first.
    bool append(const std::vector<std::uint8_t>& records, Sync sync = Sync::now, bool quiet = false,
                Then then = Then::close);
    // The history file while records appended with Sync::later may not be
    // on disk yet, still open for a sync of many at once; none otherwise.
    struct Unsynced {
        sys::Handle handle;
        std::uint64_t device; // the file system it lies on
    };
    [[nodiscard]] std::optional<Unsynced> unsynced() const;
    // Brings the records appended with Sync::later to disk, unless `synced`
    // (a sync of many did), and closes the file unless it is kept open.
    // False, with the records taken off again and a notice unless `quiet`,
    // when they cannot be brought to disk.
    bool finishAppend(bool synced, bool quiet = false);
    // Why the last mayRecord, append or finishAppend that failed did, in
    // the system's words.
    [[nodiscard]] const std::string& failure() const { return failure_; }

    // The notices not yet given, each once.
    [[nodiscard]] std::vector<std::string> takeNotices();
    void notice(std::string text);
    // Once for each reason: the same failure on every DONE is told once.
    void cannotRecord(const std::string& why);

private:
    [[nodiscard]] std::string inFolder(const std::string& name) const;
    void failed(const std::string& why, bool quiet);
    [[nodiscard]] bool openToAppend(sys::Handle& out, sys::FileStatus& st, bool quiet);
    [[nodiscard]] std::string setAside(std::span<const std::uint8_t> bytes);
    // Lists this history for its file's identity while it is held, where
    // that is `needed`.
    [[nodiscard]] IdentityList::Adding listed(bool sync, bool needed = true) const;
    [[nodiscard]] bool resume(sys::Handle h, const sys::FileStatus& st, Reading reading, HistoryLog& log,
                              std::uint64_t& length);
    [[nodiscard]] std::optional<HistoryLog> fromSummary(sys::Handle h, const sys::FileStatus& st);
    void keepSummary(const sys::FileStatus& st);

    HistoryOwner owner_;
    std::string program_;
    std::string folder_;
    int attempt_ = 0; // past names taken by other files' histories
    std::string fileName_;
    std::string unavailable_; // why there is no history file
    std::optional<std::string> unreadable_;
    std::string adoptedPath_; // the name the file had, whose history it took over
    HistoryLog log_;
    std::optional<sys::FileStatus> readAt_; // the history file as the log was read from it
    std::uint64_t summarisedAt_ = 0; // the length its summary was last known to cover
    void closeAppended();
    // The history file an append left open: for a sync of many, or for its
    // change's mark.
    struct Appended {
        sys::Handle handle;
        std::uint64_t device;
        std::int64_t length; // before the records
        bool owesSync; // appended with Sync::later, and finishAppend not yet run
        bool forMark;
        bool listedUnsynced; // its records name a new identity, listed without a sync
    };
    std::optional<Appended> appended_;
    std::vector<std::string> notices_;
    std::string lastCannot_;
    std::string failure_;
    bool damageTold_ = false;
};

} // namespace aircraft
