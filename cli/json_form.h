#pragma once

// A report as a JSON object: every field with its shown text, its value and
// its stored places, the landmarks and the name's capacity; or the file and
// its error.

#include "output_text.h"
#include "report.h"

namespace cli {

// Indented as an item of `show --json`'s array.
void appendIndentedJson(OutputText& out, const Report& r);
// On one line, as `show --jsonl` prints it before its line feed.
void appendOneLineJson(OutputText& out, const Report& r);

} // namespace cli
