/*
 * Reads one aircraft file into a Report, so that later steps need not touch the file. A session is
 * opened, the landmarks are located, and each field table entry fills the row of the same index:
 * stored values first, then the text and number derived from them. An AircraftError on the way
 * becomes the report's error text.
 */
#include "report.h"

#include "error.h"
#include "landmarks.h"
#include "name_field.h"
#include "session.h"

#include <algorithm>
#include <utility>

namespace cli {

using aircraft::Landmark;

void readReport(const std::string& file, Report& r, const aircraft::HistoryIndex* histories)
{
    using enum Landmark;
    r.file = file;
    r.error.clear();
    r.notices.clear();
    r.rows.resize(aircraft::fieldTable.size());
    try {
        aircraft::Session session;
        session.open(file, aircraft::AircraftFile::Access::readOnly, aircraft::cliProgram, histories);
        r.notices = session.takeNotices();
        const aircraft::AircraftFile& opened = session.file();
        const std::int64_t size = opened.sizeWhenOpened();
        r.landmarks = aircraft::locateAll(opened);
        if (std::optional<std::string> why = aircraft::mayBeNoAircraft(opened, r.landmarks))
            r.notices.push_back(std::move(*why));
        r.capacity = aircraft::NameField{r.landmarks[nameEnd]}.capacity();
        for (std::size_t k = 0; k < aircraft::fieldTable.size(); ++k) {
            const aircraft::FieldLayout& f = aircraft::fieldTable[k];
            FieldRow& row = r.rows[k];
            row.name = f.name;
            row.present = aircraft::liesWithin(f, r.landmarks, size);
            row.notShown = f.shown == aircraft::Shown::notShown;
            row.padded = f.width == aircraft::Width::text;
            row.isText = f.shown == aircraft::Shown::gear || row.padded;
            // A reused report still holds an earlier file's row here, and an absent field skips
            // the filling below, so these are emptied first.
            row.stored.clear();
            row.shown.clear();
            row.value.reset();
            if (!row.present)
                continue;
            aircraft::storedValues(opened, r.landmarks, f, row.stored);
            row.shown = aircraft::shownText(f, row.stored);
            row.value = aircraft::typedValue(f, row.stored);
        }
        session.close();
    } catch (const aircraft::AircraftError& e) {
        r.error = e.what();
        // A failure halfway may leave some rows fresh and others from an earlier file, so none are
        // kept.
        r.rows.clear();
    }
}

Report readReport(const std::string& file)
{
    Report r;
    readReport(file, r);
    return r;
}

// A padded text counts even when it is empty; the gear counts only when it has a word.
bool hasValue(const FieldRow& row) { return row.value || (row.isText && (row.padded || !row.shown.empty())); }

std::string_view textValue(const FieldRow& row)
{
    return row.padded ? aircraft::withoutPadding(row.shown) : std::string_view(row.shown);
}

} // namespace cli
