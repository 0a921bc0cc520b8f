/*
 * Pairs two reports' rows and lays those whose table texts differ out in three columns under the
 * file names.
 */
#include "diff_form.h"

#include "table.h"
#include "table_form.h"

#include <vector>

namespace cli {

std::string differences(const Report& a, const Report& b)
{
    const std::size_t nameWidth = rowNameWidth();
    std::vector<Cells> rows = {{"", asText(a.file), asText(b.file)}};
    // Rows are paired by index, so b needs at least as many as a.
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        if (cellText(a.rows[i]) != cellText(b.rows[i]))
            rows.push_back({std::string(a.rows[i].name), cellText(a.rows[i]), cellText(b.rows[i])});
    const std::size_t half = (lineWidth - nameWidth) / 2 - columnGap;
    return rows.size() == 1 ? "" : alignedTable(rows, {nameWidth, half, half});
}

} // namespace cli
