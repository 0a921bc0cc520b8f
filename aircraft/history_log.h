#pragma once

// A history's records as read, and the rules that give what undo, redo and
// revert do.

#include "history_format.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

class HistoryLog {
public:
    // Reads the records from the bytes: as many as are whole and sound.
    // Returns how many bytes they take; the rest is damaged.
    std::size_t read(std::span<const std::uint8_t> bytes);
    // Reads further records, appended to those read.
    std::size_t extend(std::span<const std::uint8_t> bytes);

    // Whose history it is, as its newest file record says (a history of
    // the first format names only the path).
    [[nodiscard]] const HistoryOwner& owner() const { return owner_; }
    [[nodiscard]] bool isEmpty() const { return owner_.path.empty(); }
    // Every change done, oldest first.
    [[nodiscard]] const std::vector<Change>& done() const { return done_; }
    // The newest change done, whatever its step; null for none.
    [[nodiscard]] const Change* newest() const { return done_.empty() ? nullptr : &done_.back(); }
    // A change begun and never marked done: cut short.
    [[nodiscard]] const std::optional<Change>& interrupted() const { return pending_; }
    // What undo would take back, and redo bring again; null for none.
    [[nodiscard]] const Change* toUndo() const;
    [[nodiscard]] const Change* toRedo() const;
    // The file's bytes as they were before the first change that touched them.
    [[nodiscard]] const std::map<Position, std::uint8_t>& base() const { return base_; }
    [[nodiscard]] std::uint64_t nextId() const { return nextId_; }

    // The whole history again, without the oldest changes, in at most
    // `limit` bytes: whose it is, the base, as many of the newest changes as
    // fit, and the change cut short, if any, which is always kept.
    [[nodiscard]] std::vector<std::uint8_t> compacted(std::size_t limit) const;

private:
    [[nodiscard]] bool apply(const record::Body& body);
    void markDone(std::uint64_t id);

    HistoryOwner owner_;
    std::vector<Change> done_;
    std::optional<Change> pending_;
    std::vector<std::uint64_t> applied_; // undo takes back the last
    std::vector<std::uint64_t> undone_; // redo brings back the last
    std::map<Position, std::uint8_t> base_;
    std::uint64_t nextId_ = 1;
};

} // namespace aircraft
