#pragma once

// Reports as `show --csv` prints them: a header, then a line a file, each
// field as its shown text, its value and its stored places; a file that
// could not be read as its name and its error, the columns between empty.

#include "output_text.h"
#include "report.h"

namespace cli {

void appendCsvHeader(OutputText& out);
void appendCsvLine(OutputText& out, const Report& r);

} // namespace cli
