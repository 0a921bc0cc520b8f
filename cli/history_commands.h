#pragma once

// vantorel4-cli's commands on a file's write history: list it, undo, redo
// and revert, with every guarantee the editor's DONE has.

#include "session.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// The recorded changes, newest first; returns the exit status.
int listHistory(const std::string& name, bool json, std::ostream& out, std::ostream& err);

enum class HistoryStep { undo, redo, revert };
// Takes a step through each file's history, in order, telling what changed;
// returns the exit status: 0 done, 1 when any file was refused, with one
// line on `err` naming the file and the reason.
int takeStep(HistoryStep step, std::span<const std::string_view> files, aircraft::Force force, std::ostream& out,
             std::ostream& err);

} // namespace cli
