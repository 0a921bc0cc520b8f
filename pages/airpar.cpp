#include "airpar.h"

#include "navigator.h"
#include "numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tables keep their hand-made layout.
// clang-format off
struct Column {
    int caption, entry, display, done;
};
constexpr Column columns[] = {{120, 240, 1080, 1920}, {3240, 3360, 4200, 5040}, {6360, 6480, 7320, 8160}};
constexpr int captionTops[] = {240, 1200, 2160, 3120, 4080};
constexpr int rowTops[] = {600, 1560, 2520, 3480, 4440};

struct Row {
    int column, row; // 1-based, as the page is drawn
    const char* caption;
    const char* captionControl;
    const char* field;
    const char* entry;
    const char* display;
    const char* done;
    int captionLeft = 0; // 0: the column's
    int captionWidth = 2655;
    int entryWidth = 735;
};

constexpr Row rows[] = {
    {1, 1, "  No. of Engines (max=4)", "Label1", "engineCount", "Text1", "Label2", "Command2"},
    {1, 2, "Fuselage Drag", "Label3", "fuselageDrag", "Text2", "Label4", "Command3", 240, 1575},
    {1, 3, "  Flaps Drag", "Label6", "flapsDrag", "Text4", "Label20", "Command6"},
    {1, 4, "  Gear Drag", "Label7", "gearDrag", "Text5", "Label21", "Command7"},
    {1, 5, "  Flaps Lift", "Label8", "flapsLift", "Text6", "Label22", "Command8"},
    {2, 1, "  Spoiler Drag", "Label9", "spoilerDrag", "Text7", "Label23", "Command9"},
    {2, 2, "  Dry Weight", "Label10", "dryWeight", "Text8", "Label24", "Command10", 0, 2655, 855},
    {2, 3, "  Wing Area", "Label11", "wingArea", "Text9", "Label25", "Command11"},
    {2, 4, "  Roll Rate", "Label12", "rollRate", "Text10", "Label26", "Command12"},
    {2, 5, "  Pitch Rate", "Label13", "pitchRate", "Text11", "Label27", "Command13"},
    {3, 1, "  Yaw Rate", "Label14", "yawRate", "Text12", "Label28", "Command14"},
    {3, 2, "  Main Fuel Tanks", "Label15", "mainFuel", "Text13", "Label29", "Command15"},
    {3, 3, "  Aux  Fuel Tanks", "Label16", "auxFuel", "Text14", "Label30", "Command16"},
    {3, 4, "  Crash Resistance", "Label17", "crashResistance", "Text15", "Label31", "Command17"},
    {3, 5, "  Horsepower (Props Only)", "Label18", "horsepower", "Text16", "Label32", "Command18", 0, 2775},
};

constexpr ControlRow belowRows[] = {
    {"Command4", Kind::button, 240, 5160, 735, 615, "Fixed Gear"},
    {"Label5", Kind::label, 1080, 5280, 615, 375, "", {}, Look::red},
    {"Command21", Kind::button, 1680, 5160, 1095, 615, "Retract- able Gr"},
    {"Label37", Kind::label, 120, 5880, 3015, 495, "Except for Weight and Fuel, values cannot exceed 32767", {},
     Look::yellow},
    {"Label34", Kind::label, 5400, 5040, 375, 375, "", {}, Look::black},
    {"Label36", Kind::label, 5760, 5040, 1095, 255, "characters"},
};

const EditRowControls nameRow = {
    {"Label33", Kind::label, 3240, 5040, 2175, 255, "  New Name     Max ="},
    {"Text17", Kind::entry, 3360, 5400, 3855, 375},
    {"Label35", Kind::label, 3360, 5880, 2895, 495, "", {}, Look::red},
    {"Command19", Kind::button, 6360, 5880, 855, 375, "DONE"},
    "New Name",
};

struct GearButton {
    const char* name;
    double stored;
    const char* shown;
};
constexpr GearButton gearButtons[] = {{"Command4", 0, "FIX"}, {"Command21", 256, "RET"}};

constexpr NavigationButton navigationButtons[] = {
    {{"Command22", Kind::button, 7320, 5040, 855, 855, "More", {12, true}}, Trigger::more},
    {{"Command20", Kind::button, 8280, 5040, 1095, 375, "Colors", {13.5, true}}, Trigger::colors},
    {{"Command5", Kind::button, 8280, 5520, 1095, 375, "Return", {13.5, true}}, Trigger::returnButton},
    {{"Command1", Kind::button, 8280, 6000, 1095, 375, "EXIT", {13.5, true}}, Trigger::exitButton},
};
// clang-format on

EditRowControls rowControls(const Row& r)
{
    const Column& c = columns[r.column - 1];
    const int captionTop = captionTops[r.row - 1];
    const int top = rowTops[r.row - 1];
    return {
        {r.captionControl, Kind::label, r.captionLeft ? r.captionLeft : c.caption, captionTop, r.captionWidth, 255,
         r.caption},
        {r.entry, Kind::entry, c.entry, top, r.entryWidth, 375},
        {r.display, Kind::label, c.display, top, r.entryWidth, 375, "", {}, Look::red},
        {r.done, Kind::button, c.done, top, 855, 375, "DONE"},
    };
}

QStringList focusOrder()
{
    QStringList order;
    auto addColumn = [&](int column) {
        for (const Row& r : rows)
            if (r.column == column)
                order << QString::fromLatin1(r.entry) << QString::fromLatin1(r.done);
    };
    addColumn(1);
    order << QStringLiteral("Command4") << QStringLiteral("Command21");
    addColumn(2);
    addColumn(3);
    order << QStringLiteral("Text17") << QStringLiteral("Command19");
    return order << buttonNames(navigationButtons);
}

} // namespace

AirPar::AirPar(Navigator& navigator)
    : navigator_(navigator)
{
    setUpPage(this, twipsRect(45, 315, 9495, 6405),
              QStringLiteral(
                  "   Enter a change then click the nearest DONE button  (current values in RED)  [ HELP = F1 ]  "));
    createControls(this, belowRows);

    // Preparation, in this order: help, name, flight block and its values.
    navigator_.setHelpFile(QStringLiteral("vantorel4.hlp"));
    const aircraft::AircraftFile& file = navigator_.file();
    using enum aircraft::Landmark;
    landmarks_ = aircraft::locate(file, {nameEnd, flightBase, horsepowerOffset});
    name_.nameEnd = landmarks_[nameEnd];
    createNameRow();
    createRows();
    control<QLabel>(this, "Label5")
        ->setText(QString::fromStdString(aircraft::showField(file, landmarks_, aircraft::fieldSpec(aircraft::FieldId::gearType))));

    createButtons();
    setFocusOrder(this, focusOrder());
    control(this, "Text1")->setFocus();
}

void AirPar::createNameRow()
{
    control<QLabel>(this, "Label34")->setText(QString::fromStdString(aircraft::ValueText(name_.capacity())));
    auto& row = rows_.emplace_back(std::make_unique<EditRow>(this, nameRow, nameField(name_), navigator_));
    // The name can never reach the terminator or the bytes after it.
    row->entry()->setMaxLength(static_cast<int>(std::max<std::int64_t>(name_.capacity(), 0)));
    row->fill(navigator_.file());
}

void AirPar::createRows()
{
    for (const Row& r : rows) {
        auto& row = rows_.emplace_back(
            std::make_unique<EditRow>(this, rowControls(r), numberField(r.field, landmarks_), navigator_));
        row->fill(navigator_.file());
    }
}

void AirPar::createButtons()
{
    for (const GearButton& g : gearButtons)
        connect(control<QPushButton>(this, g.name), &QPushButton::clicked, this, [this, g] {
            navigator_.write(this, QStringLiteral("Gear type"), [this, g](aircraft::AircraftFile& file) {
                aircraft::writeField(file, landmarks_, aircraft::fieldSpec(aircraft::FieldId::gearType), g.stored);
                control<QLabel>(this, "Label5")->setText(QString::fromLatin1(g.shown));
            });
        });
    createNavigationButtons(this, navigator_, PageId::airpar, navigationButtons);
}
