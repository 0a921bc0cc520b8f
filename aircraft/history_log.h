#pragma once

// A history's records as read, and the rules that give what undo, redo and
// revert do.
//
// The log keeps a mark of every change done: what the rules go by, and
// where the change's record lies in the history. The changes themselves it
// holds decoded only where they were read: every one when the history was
// read whole, otherwise those a history file read for it (see History).

#include "history_format.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

class HistoryLog {
public:
    // Reads the whole history: every record, every change kept decoded.
    // Returns how many bytes the whole, sound records take; the rest is damaged.
    std::size_t read(std::span<const std::uint8_t> bytes);
    // Reads further records, which begin where the log was read up to.
    std::size_t extend(std::span<const std::uint8_t> bytes);

    // The log without its changes, for a summary beside the history (whose
    // identity the caller gives it); and a log taken up again from one, its
    // owner and its change cut short read from their records. The marks'
    // changes are read when they are needed.
    [[nodiscard]] HistorySummary summary() const;
    [[nodiscard]] static HistoryLog resumed(HistorySummary s, const HistoryOwner& owner,
                                            std::optional<Change> interrupted);

    [[nodiscard]] const ReadUpTo& upTo() const { return upTo_; }
    // Whether every record was read, and every change kept decoded.
    [[nodiscard]] bool isWhole() const { return whole_; }

    // Whose history it is, as its newest file record says (a history of
    // the first format names only the path), and where that record lies.
    [[nodiscard]] const HistoryOwner& owner() const { return owner_; }
    [[nodiscard]] std::uint64_t ownerAt() const { return ownerAt_; }
    [[nodiscard]] bool isEmpty() const { return owner_.path.empty(); }
    // Every change done, oldest first.
    [[nodiscard]] const std::vector<ChangeMark>& marks() const { return marks_; }
    // A change begun and never marked done: cut short.
    [[nodiscard]] const std::optional<Change>& interrupted() const { return pending_; }
    [[nodiscard]] std::uint64_t nextId() const { return nextId_; }

    // The newest change done, whatever its step; what undo would take back,
    // and redo bring again: null for none. A history file reads each before
    // it hands the log out.
    [[nodiscard]] const ChangeMark* newestMark() const { return marks_.empty() ? nullptr : &marks_.back(); }
    [[nodiscard]] const ChangeMark* toUndoMark() const;
    [[nodiscard]] const ChangeMark* toRedoMark() const;
    [[nodiscard]] const Change* newest() const { return decoded(newestMark()); }
    [[nodiscard]] const Change* toUndo() const { return decoded(toUndoMark()); }
    [[nodiscard]] const Change* toRedo() const { return decoded(toRedoMark()); }
    // The marks of those three whose changes are not decoded yet.
    [[nodiscard]] std::vector<ChangeMark> unread() const;
    // A change read from its record on its own; false when the record is
    // not that mark's.
    bool keep(const ChangeMark& mark, const record::Body& body);
    // The mark's change when it is decoded; null otherwise.
    [[nodiscard]] const Change* decoded(const ChangeMark* mark) const;

    // In a log read whole: every change done, oldest first, and the file's
    // bytes as they were before the first change that touched them.
    [[nodiscard]] std::vector<const Change*> done() const;
    [[nodiscard]] const std::map<Position, std::uint8_t>& base() const { return base_; }

    // About how many bytes of memory the log takes: 40 a change done for its
    // mark, and for each change it holds decoded two to three times its
    // record's length. Counted as the log is read, so asking costs nothing.
    [[nodiscard]] std::size_t memory() const;

    // The whole history again, without the oldest changes, in at most
    // `limit` bytes: whose it is, the base, as many of the newest changes as
    // fit, and the change cut short, if any, which is always kept. From a
    // log read whole; returns that history's log, read whole, without
    // decoding a record again.
    [[nodiscard]] HistoryLog compacted(std::size_t limit, std::vector<std::uint8_t>& bytes) const;

private:
    [[nodiscard]] bool apply(const record::Body& body, std::uint64_t at);
    void begun(Change c, std::uint64_t at);
    void markDone(std::uint64_t id);
    void addBase(const Place& p);
    void hold(std::uint64_t at, Change c);

    bool whole_ = false;
    ReadUpTo upTo_;
    HistoryOwner owner_;
    std::uint64_t ownerAt_ = 0;
    std::vector<ChangeMark> marks_;
    std::map<std::uint64_t, Change> changes_; // decoded, by where their records lie
    std::size_t decodedMemory_ = 0; // what changes_ takes
    std::optional<Change> pending_;
    std::uint64_t pendingAt_ = 0;
    std::vector<std::uint64_t> applied_; // undo takes back the last
    std::vector<std::uint64_t> undone_; // redo brings back the last
    std::map<Position, std::uint8_t> base_;
    std::uint64_t nextId_ = 1;
};

} // namespace aircraft
