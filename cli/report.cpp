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
    r.rows.resize(aircraft::fieldTable.size() + 1);
    try {
        aircraft::Session session;
        session.open(file, aircraft::AircraftFile::Access::readOnly, aircraft::cliProgram, histories);
        r.notices = session.takeNotices();
        const aircraft::AircraftFile& opened = session.file();
        const std::int64_t size = opened.sizeWhenOpened();
        r.landmarks = aircraft::locateAll(opened);
        if (std::optional<std::string> why = aircraft::mayBeNoAircraft(opened, r.landmarks))
            r.notices.push_back(std::move(*why));
        const aircraft::NameField name{r.landmarks[nameEnd]};
        r.capacity = name.capacity();
        for (std::size_t k = 0; k < aircraft::fieldTable.size(); ++k) {
            const aircraft::FieldLayout& f = aircraft::fieldTable[k];
            FieldRow& row = r.rows[k];
            row.name = f.name;
            row.present = aircraft::liesWithin(f, r.landmarks, size);
            row.notShown = f.shown == aircraft::Shown::notShown;
            row.isText = f.shown == aircraft::Shown::gear;
            row.stored.clear();
            row.shown.clear();
            row.value.reset();
            if (!row.present)
                continue;
            const aircraft::StoredPlaces stored = aircraft::storedValues(opened, r.landmarks, f);
            row.stored.assign(stored.begin(), stored.begin() + f.places);
            row.shown = aircraft::shownText(f, stored);
            row.value = aircraft::typedValue(f, stored);
        }
        // The name field ends inside the window of its search, well within
        // the bytes held.
        const auto bytes = opened.firstBytes().subspan(aircraft::NameField::start - 1,
                                                       static_cast<std::size_t>(std::max<std::int64_t>(r.capacity, 0)));
        FieldRow& row = r.rows.back();
        row.name = nameRow;
        row.present = true;
        row.shown = aircraft::readName(opened, name);
        row.stored.assign(bytes.begin(), bytes.end());
        row.value.reset();
        row.notShown = false;
        row.isText = true;
        session.close();
    } catch (const aircraft::AircraftError& e) {
        r.error = e.what();
        r.rows.clear();
    }
}

Report readReport(const std::string& file)
{
    Report r;
    readReport(file, r);
    return r;
}

bool hasValue(const FieldRow& row) { return row.value || (row.isText && (row.name == nameRow || !row.shown.empty())); }

std::string_view textValue(const FieldRow& row)
{
    return row.name == nameRow ? aircraft::withoutPadding(row.shown) : std::string_view(row.shown);
}

} // namespace cli
