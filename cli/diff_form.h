#pragma once

// Two reports as `diff` prints them: the rows whose texts in the table
// differ, side by side.

#include "report.h"

#include <string>

namespace cli {

// The rows of two files' table whose texts differ; empty when none does.
[[nodiscard]] std::string differences(const Report& a, const Report& b);

} // namespace cli
