/*
 * Builds an edit page of three rows from one table. rows() turns each table entry into a row
 * description through jetRow(), and the constructor passes them to prepare(), which makes the
 * controls, fills the displays from the file and sets the focus order. Nothing outside the rows
 * depends on the file, so the page adds no located() of its own.
 */
#include "airpar2.h"

#include "twips.h"

namespace {

using aircraft::FieldId;

// The tables keep their hand-made layout.
// clang-format off
struct Place {
    int left, top, width, height;
};

// The rows stand one under the other: caption (the field table's), red
// display, then entry and DONE.
struct Row {
    Place captionPlace;
    Place displayPlace;
    int entryTop; // of the entry and its DONE
    FieldId field;
    const char* captionControl;
    const char* display;
    const char* entry;
    const char* done;
};

// Each block starts 1080 twips below the last: captions at 240, 1320 and 2400, with the display
// 240 and the entry 480 further down.
constexpr Row jetRows[] = {
    {{240, 240, 2415, 255}, {240, 480, 2535, 255}, 720, FieldId::overspeedMach, "Label1",
     "Label2", "Text1", "Command2"},
    {{240, 1320, 2655, 255}, {240, 1560, 2535, 255}, 1800, FieldId::jetFuelConsumption,
     "Label3", "Label4", "Text2", "Command3"},
    {{240, 2400, 1935, 255}, {240, 2640, 2535, 255}, 2880, FieldId::jetThrust, "Label5",
     "Label6", "Text3", "Command4"},
};

// Shared by all three rows; only the top, entryTop, differs from row to row.
constexpr int entryLeft = 240, entryWidth = 735;
constexpr int doneLeft = 1920, doneWidth = 855;
constexpr int rowHeight = 375;

constexpr NavigationButton navigationButtons[] = {
    {{"Command5", Kind::button, 8280, 5520, 1095, 375, "Return", {13.5, true}}, Trigger::returnButton},
    {{"Command1", Kind::button, 8280, 6000, 1095, 375, "EXIT", {13.5, true}}, Trigger::exitButton},
};
// clang-format on

RowDescription jetRow(const Row& r)
{
    const Place& c = r.captionPlace;
    const Place& d = r.displayPlace;
    // DONE carries no value, so a click writes what the entry holds.
    return {
        r.field,
        ControlRow{r.captionControl, Kind::label, c.left, c.top, c.width, c.height,
                   aircraft::fieldLayout(r.field).caption},
        ControlRow{r.entry, Kind::entry, entryLeft, r.entryTop, entryWidth, rowHeight},
        {r.display, Kind::label, d.left, d.top, d.width, d.height, "", {}, Look::red},
        {{{r.done, Kind::button, doneLeft, r.entryTop, doneWidth, rowHeight, "DONE"}}},
    };
}

} // namespace

std::vector<RowDescription> AirPar2::rows()
{
    std::vector<RowDescription> out;
    for (const Row& r : jetRows)
        out.push_back(jetRow(r));
    return out;
}

AirPar2::AirPar2(const PageLinks& links)
    : EditPage(twipsRect(45, 315, 9495, 6405),
               QStringLiteral(
                   "   Enter a change then click the nearest DONE button  (current values in RED)  [ HELP = F1 ]  "))
{
    // The only landmark looked up for this page; a row placed from another would need it listed
    // here.
    prepare(links, {aircraft::Landmark::flightBase}, rows(), navigationButtons);
}
