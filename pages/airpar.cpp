/*
 * Turns tables of control names, fields and positions in twips into the rows of one edit page.
 * rows() expands the flight rows through flightRow() and sets the hand-written gear and name rows
 * among them. The constructor makes the fixed labels first, hands the rows and the landmarks they
 * need to prepare(), then calls located() to show how long the name may be. The base page calls
 * located() again when the file has changed outside the program.
 */
#include "airpar.h"

#include "name_field.h"
#include "numbers.h"
#include "twips.h"

#include <QLabel>

#include <string>

namespace {

using aircraft::FieldId;

// The tables keep their hand-made layout.
// clang-format off
struct Column {
    // Left edges, in twips, of a row's four parts in that column.
    int caption, entry, display, done;
};
constexpr Column columns[] = {{120, 240, 1080, 1920}, {3240, 3360, 4200, 5040}, {6360, 6480, 7320, 8160}};
// An entry stands 360 twips below its caption and the rows are 960 apart: row 2 has its caption at
// 1200 and its entry, display and DONE at 1560.
constexpr int captionTops[] = {240, 1200, 2160, 3120, 4080};
constexpr int rowTops[] = {600, 1560, 2520, 3480, 4440};

// Each row's caption is its field's (the field table's).
struct Row {
    int column, row; // 1-based, as the page is drawn
    const char* captionControl;
    FieldId field;
    const char* entry;
    const char* display;
    const char* done;
    int captionLeft = 0; // 0: the column's
    int captionWidth = 2655;
    int entryWidth = 735;
};

// Trailing values replace the defaults. Dry weight passes 0 to keep its column's caption left,
// 3240, then the usual 2655, and widens its entry and display to 855.
constexpr Row flightRows[] = {
    {1, 1, "Label1", FieldId::engineCount, "Text1", "Label2", "Command2"},
    {1, 2, "Label3", FieldId::fuselageDrag, "Text2", "Label4", "Command3", 240, 1575},
    {1, 3, "Label6", FieldId::flapsDrag, "Text4", "Label20", "Command6"},
    {1, 4, "Label7", FieldId::gearDrag, "Text5", "Label21", "Command7"},
    {1, 5, "Label8", FieldId::flapsLift, "Text6", "Label22", "Command8"},
    {2, 1, "Label9", FieldId::spoilerDrag, "Text7", "Label23", "Command9"},
    {2, 2, "Label10", FieldId::dryWeight, "Text8", "Label24", "Command10", 0, 2655, 855},
    {2, 3, "Label11", FieldId::wingArea, "Text9", "Label25", "Command11"},
    {2, 4, "Label12", FieldId::rollRate, "Text10", "Label26", "Command12"},
    {2, 5, "Label13", FieldId::pitchRate, "Text11", "Label27", "Command13"},
    {3, 1, "Label14", FieldId::yawRate, "Text12", "Label28", "Command14"},
    {3, 2, "Label15", FieldId::mainFuel, "Text13", "Label29", "Command15"},
    {3, 3, "Label16", FieldId::auxFuel, "Text14", "Label30", "Command16"},
    {3, 4, "Label17", FieldId::crashResistance, "Text15", "Label31", "Command17"},
    {3, 5, "Label18", FieldId::horsepower, "Text16", "Label32", "Command18", 0, 2775},
};

// Fixed Gear and Retract- able Gr write the gear's two types; the display
// shows what the gear type's rule makes of it.
const RowDescription gearRow = {
    FieldId::gearType, std::nullopt, std::nullopt,
    {"Label5", Kind::label, 1080, 5280, 615, 375, "", {}, Look::red},
    {{{"Command4", Kind::button, 240, 5160, 735, 615, "Fixed Gear"}, aircraft::fixedGear.stored},
     {{"Command21", Kind::button, 1680, 5160, 1095, 615, "Retract- able Gr"}, aircraft::retractableGear.stored}},
};

// The name's caption goes on to its room, which Label34 shows after it.
const std::string nameCaption = std::string(aircraft::fieldLayout(FieldId::name).caption) + "     Max =";

// The caption keeps only a pointer into nameCaption, so that string must be defined above this row
// and live as long as it does.
const RowDescription nameRow = {
    FieldId::name,
    ControlRow{"Label33", Kind::label, 3240, 5040, 2175, 255, nameCaption.c_str()},
    ControlRow{"Text17", Kind::entry, 3360, 5400, 3855, 375},
    {"Label35", Kind::label, 3360, 5880, 2895, 495, "", {}, Look::red},
    {{{"Command19", Kind::button, 6360, 5880, 855, 375, "DONE"}}},
};

// Label34 starts blank; located() writes the name's capacity into it, between the row's caption
// and the word "characters".
constexpr ControlRow fixedControls[] = {
    {"Label37", Kind::label, 120, 5880, 3015, 495, "Except for Weight and Fuel, values cannot exceed 32767", {},
     Look::yellow},
    {"Label34", Kind::label, 5400, 5040, 375, 375, "", {}, Look::black},
    {"Label36", Kind::label, 5760, 5040, 1095, 255, "characters"},
};

// prepare() puts these after all the rows in the focus order.
constexpr NavigationButton navigationButtons[] = {
    {{"Command22", Kind::button, 7320, 5040, 855, 855, "More", {12, true}}, Trigger::more},
    {{"Command20", Kind::button, 8280, 5040, 1095, 375, "Colors", {13.5, true}}, Trigger::colors},
    {{"Command5", Kind::button, 8280, 5520, 1095, 375, "Return", {13.5, true}}, Trigger::returnButton},
    {{"Command1", Kind::button, 8280, 6000, 1095, 375, "EXIT", {13.5, true}}, Trigger::exitButton},
};
// clang-format on

RowDescription flightRow(const Row& r)
{
    // The table counts from 1, the arrays from 0, so column must be 1 to 3 and row 1 to 5. Gear
    // drag, {1, 4}, takes columns[0], captionTops[3] = 3120 and rowTops[3] = 3480.
    const Column& c = columns[r.column - 1];
    const int captionTop = captionTops[r.row - 1];
    const int top = rowTops[r.row - 1];
    // The display takes the entry's width, so one override widens both. DONE carries no value,
    // which makes a click write the entry's text.
    return {
        r.field,
        ControlRow{r.captionControl, Kind::label, r.captionLeft != 0 ? r.captionLeft : c.caption, captionTop,
                   r.captionWidth, 255, aircraft::fieldLayout(r.field).caption},
        ControlRow{r.entry, Kind::entry, c.entry, top, r.entryWidth, 375},
        {r.display, Kind::label, c.display, top, r.entryWidth, 375, "", {}, Look::red},
        {{{r.done, Kind::button, c.done, top, 855, 375, "DONE"}}},
    };
}

} // namespace

// Gives seventeen rows. Their order here sets only the focus order; where a row stands on the page
// comes from its own numbers.
std::vector<RowDescription> AirPar::rows()
{
    // Focus order: column 1, the gear buttons, columns 2 and 3, the name.
    std::vector<RowDescription> out;
    // Rows of one column keep their order in the table, so the table must list them from top to
    // bottom.
    auto addColumn = [&](int column) {
        for (const Row& r : flightRows)
            if (r.column == column)
                out.push_back(flightRow(r));
    };
    addColumn(1);
    out.push_back(gearRow);
    addColumn(2);
    addColumn(3);
    out.push_back(nameRow);
    return out;
}

AirPar::AirPar(const PageLinks& links)
    : EditPage(twipsRect(45, 315, 9495, 6405),
               QStringLiteral(
                   "   Enter a change then click the nearest DONE button  (current values in RED)  [ HELP = F1 ]  "))
{
    createControls(this, fixedControls);
    using enum aircraft::Landmark;
    // Only the landmarks named here are looked up in the file. A new row whose field is placed
    // from another one needs it added.
    prepare(links, {nameEnd, flightBase, horsepowerOffset}, rows(), navigationButtons);
    // prepare() locates the rows but not this page's own label, so it is filled here, once Label34
    // and the landmarks both exist.
    AirPar::located();
}

// The capacity depends on where the name ends, which can differ after another program replaces the
// file.
void AirPar::located()
{
    const aircraft::NameField name{landmarks()[aircraft::Landmark::nameEnd]};
    control<QLabel>(this, "Label34")->setText(QString::fromStdString(aircraft::ValueText(name.capacity())));
}
