#pragma once

#include <stdexcept>
#include <string>

namespace aircraft {

// What the file holds when an error is raised: callers act on this, never
// on the message's words.
enum class Wrote {
    nothing, // every byte as it was before
    part, // some of the change may stand: the message says where
    all, // the change was written but may not have reached the disk
};

// Why, where a caller does something of its own about it.
enum class Cause {
    other,
    // The file at the name is not the one the history's newest change left
    // (another program changed or replaced it, or an earlier version of the
    // program recorded that change without proof): `--force`, or the
    // user's word, goes on all the same, place by place.
    notRecordedFile,
    // The history cannot be read, or cannot be written where a change must
    // be recorded before it is made.
    historyUnusable,
    // There is no change to undo, redo or revert.
    nothingToDo,
};

// The one error type of the core. Its message is written for the user and
// says what failed and what the file holds.
class AircraftError : public std::runtime_error {
public:
    explicit AircraftError(const std::string& message, Wrote wrote = Wrote::nothing, Cause cause = Cause::other)
        : std::runtime_error(message)
        , wrote_(wrote)
        , cause_(cause)
    {
    }
    [[nodiscard]] Wrote wrote() const { return wrote_; }
    [[nodiscard]] Cause cause() const { return cause_; }

private:
    Wrote wrote_;
    Cause cause_;
};

} // namespace aircraft
