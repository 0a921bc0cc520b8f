/*
 * Writes reports as CSV: a header, then one line per report with the same number of columns. The
 * header's order is set in one function and followed by hand in the line writer, so a column added
 * to one must be added to the other. The rows of a report have to come in the order of fieldTable
 * for values to fall under their names.
 */
#include "csv_form.h"

#include "landmarks.h"
#include "number_text.h"
#include "text.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

using aircraft::Landmark;

// Two columns, two per landmark, three per field and one for the error: with 2 landmarks and 10
// fields, 2 + 4 + 30 + 1 = 37.
std::vector<std::string> csvHeader()
{
    std::vector<std::string> header = {"file", "capacity"};
    for (Landmark l : aircraft::allLandmarks) {
        header.emplace_back(aircraft::landmarkName(l));
        header.push_back(std::string(aircraft::landmarkName(l)) + "Found");
    }
    auto addField = [&](std::string_view name) {
        header.emplace_back(name);
        header.push_back(std::string(name) + "Value");
        header.push_back(std::string(name) + "Stored");
    };
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        addField(f.name);
    header.emplace_back("error");
    return header;
}

} // namespace

void appendCsvHeader(OutputText& out)
{
    const std::vector<std::string> header = csvHeader();
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (c > 0)
            out.push(',');
        appendCsvField(out, header[c]);
    }
    out.push('\n');
}

void appendCsvLine(OutputText& out, const Report& r)
{
    appendCsvField(out, r.file);
    if (!r.error.empty()) {
        // Counted at the first error, not at the start of every command.
        static const std::size_t columns = csvHeader().size();
        // Starts at 1 because the file's name fills the first column: of 37 columns, 36 commas
        // follow it and the error lands in the last.
        for (std::size_t c = 1; c < columns; ++c)
            out.push(',');
        appendCsvField(out, r.error);
        out.push('\n');
        return;
    }
    out.push(',');
    appendInteger(out, r.capacity);
    for (Landmark l : aircraft::allLandmarks) {
        out.push(',');
        appendInteger(out, r.landmarks[l]);
        out.append(r.landmarks.wasFound(l) ? ",true" : ",false");
    }
    OutputText stored;
    for (const FieldRow& row : r.rows) {
        stored.clear();
        appendIntegers(stored, row.stored, " ");
        out.push(',');
        // An absent field leaves its cell empty, but the commas are written regardless, so later
        // columns do not shift.
        if (row.present)
            appendCsvField(out, row.notShown ? stored.view() : row.shown);
        out.push(',');
        if (row.value)
            appendNumber(out, *row.value);
        else if (hasValue(row))
            appendCsvField(out, textValue(row));
        out.push(',');
        appendCsvField(out, stored.view());
    }
    // The comma opens the error column, left empty for a report that was read.
    out.append(",\n");
}

} // namespace cli
