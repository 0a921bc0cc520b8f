// Every row of every edit page's table, written through its own controls:
// the file afterwards is, byte for byte, what the sample builder makes of
// the same plan with the stored values this test expects. A row that the
// table of expected values has no case for fails, so no row goes untested.
// Then the edge cases of a write and the refusals, page by page.
#include "gui_fixture.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace guitest;
using samples::SamplePlan;
using samples::storedColour;

// The trainer, with a gear type that is neither fixed nor retractable, so
// that both gear buttons change it.
SamplePlan basePlan()
{
    SamplePlan plan;
    plan.values["gearType"] = 512;
    return plan;
}

const QString aircraftFile = QStringLiteral("ROWS.AIR");

// What one button of a row stores. Stored values are in the sample
// builder's own names; every value differs from the base plan's.
struct RowCase {
    std::string_view row; // the field's name in the core's table
    const char* typed = ""; // into the entry before DONE
    Stored stored = {};
    std::optional<double> button = std::nullopt; // the row's button of this value; none: its DONE
    const char* shown = nullptr; // the display afterwards, as the file now shows it; none: a blank and what was typed
};

// clang-format off
const RowCase rowCases[] = {
    // The flight page.
    {"engineCount", "4", {.values = {{"engineCount", 4}, {"clearedWithEngines1", 0}, {"clearedWithEngines2", 0}}}},
    {"fuselageDrag", "301", {.values = {{"fuselageDrag", 301}}}},
    {"flapsDrag", "302", {.values = {{"flapsDrag", 302}}}},
    {"gearDrag", "303", {.values = {{"gearDrag", 303}}}},
    {"flapsLift", "304", {.values = {{"flapsLift", 304}}}},
    {.row = "gearType", .stored = {.values = {{"gearType", 0}}}, .button = 0, .shown = "FIX"},
    {.row = "gearType", .stored = {.values = {{"gearType", 256}}}, .button = 256, .shown = "RET"},
    {"spoilerDrag", "305", {.values = {{"spoilerDrag", 305}}}},
    {"dryWeight", "70000", {.values = {{"dryWeight", 70000}}}},
    {"wingArea", "306", {.values = {{"wingArea", 306}}}},
    {"rollRate", "307", {.values = {{"rollRate", 307}}}},
    {"pitchRate", "308", {.values = {{"pitchRate", 308}}}},
    {"yawRate", "309", {.values = {{"yawRate", 309}}}},
    {"mainFuel", "620", {.values = {{"mainFuelA", 310}, {"mainFuelB", 310}}}},
    {"auxFuel", "622", {.values = {{"auxFuelA", 311}, {"auxFuelB", 311}}}},
    {"crashResistance", "312", {.values = {{"crashResistance", 312}}}},
    {"horsepower", "313", {.values = {{"horsepower", 313}}}},
    {.row = "name", .typed = "Jet", .stored = {.name = "Jet" + std::string(21, ' ')}, .shown = "Jet                     "},
    // The jet page.
    {"overspeedMach", "1.25", {.values = {{"overspeedMach", 25600}, {"overspeedMachB", 106250}}}},
    {"jetFuelConsumption", "2.5", {.values = {{"jetFuelConsumption", 1280}}}},
    {"jetThrust", "1367.188", {.values = {{"jetThrust", 100}}}},
    // The colours page.
    {"colourSlotA", "7", {.colourSlots = {{0, storedColour(7)}}}},
    {"colourSlotB", "8", {.colourSlots = {{1, storedColour(8)}}}},
    {"colourSlotC", "9", {.colourSlots = {{2, storedColour(9)}}}},
    {"colourSlotD", "10", {.colourSlots = {{3, storedColour(10)}}}},
    {"colourSlotE", "11", {.colourSlots = {{4, storedColour(11)}}}},
    {"colourSlotF", "12", {.colourSlots = {{5, storedColour(12)}}}},
    {"colourSlotG", "13", {.colourSlots = {{6, storedColour(13)}}}},
    {"colourSlotH", "0", {.colourSlots = {{7, storedColour(0)}}}},
    {"colourSlotI", "1", {.colourSlots = {{8, storedColour(1)}}}},
    {"colourSlotJ", "3", {.colourSlots = {{9, storedColour(3)}}}},
    {"colourSlotK", "6", {.colourSlots = {{10, storedColour(6)}}}},
};
// clang-format on

std::string rowName(const RowDescription& description)
{
    return std::string(aircraft::fieldLayout(description.field).name);
}

const RowCase* caseFor(const RowDescription& description, const WriteButton& button)
{
    for (const RowCase& c : rowCases)
        if (c.row == rowName(description) && c.button == button.value)
            return &c;
    return nullptr;
}

// One write button of one row of a page's table.
struct RowButton {
    PageId page;
    std::size_t row, button; // in the page's rows() and the row's buttons
    std::string name;
};

void PrintTo(const RowButton& b, std::ostream* os) { *os << b.name; }

std::vector<RowButton> everyRowButton()
{
    std::vector<RowButton> all;
    for (const EditPageRows& page : editPages) {
        const std::vector<RowDescription> rows = page.rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t b = 0; b < rows[r].buttons.size(); ++b) {
                const std::optional<double> value = rows[r].buttons[b].value;
                all.push_back({page.page, r, b,
                               std::string(page.name) + "_" + rowName(rows[r])
                                   + (value ? "_" + std::to_string(static_cast<int>(*value)) : "")});
            }
    }
    return all;
}

class EveryRow : public GuiTest, public testing::WithParamInterface<RowButton> { };

TEST_P(EveryRow, writesWhatTheSampleBuilderStoresAndConfirms)
{
    const RowButton& at = GetParam();
    const RowDescription description = rowsOf(at.page).at(at.row);
    const WriteButton& button = description.buttons.at(at.button);
    const RowCase* c = caseFor(description, button);
    ASSERT_NE(c, nullptr) << "no expected stored values for this row: add a case to rowCases";

    folder.write(aircraftFile, basePlan());
    navigator.start();
    choose(aircraftFile);
    reach(at.page);
    ASSERT_EQ(navigator.state(at.page), PageState::shown);
    const RowControls controls = row(at.page, description.field);
    if (button.value)
        click(valueButton(at.page, description.field, *button.value));
    else
        done(controls, QString::fromUtf8(c->typed));

    EXPECT_TRUE(sameBytes(folder.read(aircraftFile), built(basePlan(), c->stored)));
    EXPECT_EQ(controls.display->text(), c->shown ? QString::fromUtf8(c->shown) : QStringLiteral(" ") + c->typed);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(visibleNotices(), 1);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_EQ(navigator.state(at.page), PageState::shown);
}

INSTANTIATE_TEST_SUITE_P(PageTables, EveryRow, testing::ValuesIn(everyRowButton()),
                         [](const testing::TestParamInfo<RowButton>& test) { return test.param.name; });

// A case that meets no row, or more than one, is a mistake in the table.
TEST(RowCases, eachMeetsExactlyOneButtonOfAPageTable)
{
    for (const RowCase& c : rowCases) {
        int met = 0;
        for (const EditPageRows& page : editPages)
            for (const RowDescription& description : page.rows())
                for (const WriteButton& button : description.buttons)
                    if (caseFor(description, button) == &c)
                        ++met;
        EXPECT_EQ(met, 1) << c.row;
    }
}

// What ties the field table to the pages: each field the table gives a
// caption has exactly one row, on one page; a field without one, written
// only with another, has none. Every page that writes is looked at.
TEST(PageTables, showEachFieldWithACaptionOnceAndNoOther)
{
    for (const PageRow& p : pageTable()) {
        const bool writes = std::any_of(p.transitions.begin(), p.transitions.end(),
                                        [](const Transition& t) { return t.trigger == Trigger::write; });
        const bool read = std::any_of(std::begin(editPages), std::end(editPages),
                                      [&](const EditPageRows& e) { return e.page == p.id; });
        EXPECT_EQ(read, writes) << "page " << static_cast<int>(p.id) << ": editPages lists every page that writes";
    }
    std::map<FieldId, std::vector<std::string>> pagesOf;
    for (const EditPageRows& page : editPages)
        for (const RowDescription& description : page.rows())
            pagesOf[description.field].emplace_back(page.name);
    for (const aircraft::FieldLayout& f : aircraft::fieldTable) {
        const std::vector<std::string>& on = pagesOf[f.id];
        std::string named;
        for (const std::string& page : on)
            named += " " + page;
        EXPECT_EQ(on.size(), std::string_view(f.caption).empty() ? 0u : 1u) << f.name << " has rows on:" << named;
    }
}

// ---- The edge cases of a write ----

// The base plan with its landmarks elsewhere than the default's, and jet
// values that differ from every value written below.
SamplePlan edgePlan()
{
    SamplePlan plan = basePlan();
    plan.flightBase = 333;
    plan.colourMarkerAt = 1777;
    plan.values["overspeedMach"] = 16384;
    plan.values["overspeedMachB"] = 68000;
    plan.values["jetFuelConsumption"] = 100;
    plan.values["jetThrust"] = 50;
    return plan;
}

// Cases of the tables below print as their names.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

struct DoneCase {
    const char* name;
    PageId page;
    FieldId field;
    const char* typed; // UTF-8
    Stored stored;
    const char* shownBefore;
    const char* shownAfter; // as the file now shows it
    std::optional<int> button = std::nullopt; // a button of this value, pressed instead of typing and DONE
    bool pasted = false; // set as a whole instead of typed key by key
};

const std::string spaces20(20, ' ');

// Every row's plain write is EveryRow's.
// clang-format off
const DoneCase doneCases[] = {
    {"negative", PageId::airpar, FieldId::fuselageDrag, "-120", {.values = {{"fuselageDrag", -120}}}, " 270", "-120"},
    {"textAfterTheNumberIgnored", PageId::airpar, FieldId::yawRate, "12x", {.values = {{"yawRate", 12}}}, " 60", " 12"},
    {"untypedWritesZero", PageId::airpar, FieldId::crashResistance, "", {.values = {{"crashResistance", 0}}}, " 20", " 0"},
    {"mainFuelHalvesRoundDownToEven", PageId::airpar, FieldId::mainFuel, "21",
     {.values = {{"mainFuelA", 10}, {"mainFuelB", 10}}}, " 26", " 20"},
    {"auxFuelHalvesRoundUpToEven", PageId::airpar, FieldId::auxFuel, "7",
     {.values = {{"auxFuelA", 4}, {"auxFuelB", 4}}}, " 0", " 8"},
    {"nameEmptyIsAllSpaces", PageId::airpar, FieldId::name, "", {.name = std::string(24, ' ')},
     "Kestrel Trainer", "                        "},
    {"nameEntryLimitedToCapacity", PageId::airpar, FieldId::name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
     {.name = "ABCDEFGHIJKLMNOPQRSTUVWX"}, "Kestrel Trainer", "ABCDEFGHIJKLMNOPQRSTUVWX"},
    {"nameIn8BitCharacters", PageId::airpar, FieldId::name, "Caf\u00e9", {.name = "Caf\xE9" + spaces20},
     "Kestrel Trainer", "Caf\u00e9                    ", std::nullopt, true},
    // A decomposed accent (e and a combining mark) is composed first.
    {"nameDecomposedIsComposed", PageId::airpar, FieldId::name, "Cafe\u0301", {.name = "Caf\xE9" + spaces20},
     "Kestrel Trainer", "Caf\u00e9                    ", std::nullopt, true},
    // A decimal comma ends the number: the display says so at once.
    {"decimalCommaEndsTheNumber", PageId::airpar, FieldId::wingArea, "1,500", {.values = {{"wingArea", 1}}},
     " 160", " 1"},
    {"decimalCommaInMach", PageId::airpar2, FieldId::overspeedMach, "0,8",
     {.values = {{"overspeedMach", 0}, {"overspeedMachB", 0}}}, " .8", " 0"},
    // A gear type of neither kind shows nothing until a button sets one.
    {"fixedGear", PageId::airpar, FieldId::gearType, "", {.values = {{"gearType", 0}}}, "", "FIX", 0},
    // Each product is rounded on its own, from the same number.
    {"machPairRoundedApart", PageId::airpar2, FieldId::overspeedMach, "1.00001",
     {.values = {{"overspeedMach", 20480}, {"overspeedMachB", 85001}}}, " .8", " 1"},
    // 100 / 13.67188 is 7.31: the quotient is rounded.
    {"thrustRounded", PageId::airpar2, FieldId::jetThrust, "100", {.values = {{"jetThrust", 7}}}, " 683.594", " 95.70316"},
    {"colourSlotKNeverTyped", PageId::colpar, FieldId::colourSlotK, "", {.colourSlots = {{10, storedColour(0)}}},
     " ", " 0"},
    {"colourBeyondTheChart", PageId::colpar, FieldId::colourSlotA, "14", {.colourSlots = {{0, storedColour(14)}}},
     " 5", " 14"},
};
// clang-format on

class DoneWrites : public GuiTest, public testing::WithParamInterface<DoneCase> { };

TEST_P(DoneWrites, changesExactlyItsBytesAndConfirms)
{
    const DoneCase& c = GetParam();
    folder.write(aircraftFile, edgePlan());
    navigator.start();
    choose(aircraftFile);
    reach(c.page);
    const RowControls r = row(c.page, c.field);
    EXPECT_EQ(r.display->text(), QString::fromUtf8(c.shownBefore));

    if (c.button) {
        click(valueButton(c.page, c.field, *c.button));
    } else {
        if (c.pasted)
            r.entry->setText(QString::fromUtf8(c.typed));
        else
            type(r.entry, QString::fromUtf8(c.typed));
        click(r.done);
    }

    EXPECT_TRUE(sameBytes(folder.read(aircraftFile), built(edgePlan(), c.stored)));
    EXPECT_EQ(r.display->text(), QString::fromUtf8(c.shownAfter));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(visibleNotices(), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(navigator.state(c.page), PageState::shown);
}

INSTANTIATE_TEST_SUITE_P(Pages, DoneWrites, testing::ValuesIn(doneCases), caseName<DoneCase>);

// ---- Refusals ----

struct Overflow {
    const char* name;
    PageId page;
    FieldId field;
    const char* typed;
    const char* what; // as the message names the field
};

// clang-format off
const Overflow overflows[] = {
    {"wingArea", PageId::airpar, FieldId::wingArea, "40000", "Wing Area"},
    {"engineCountWithItsClearedFields", PageId::airpar, FieldId::engineCount, "32768", "No. of Engines"},
    {"mainFuelHalfRoundsUpOut", PageId::airpar, FieldId::mainFuel, "65535", "Main Fuel Tanks"},
    {"dryWeight", PageId::airpar, FieldId::dryWeight, "2147483648", "Dry Weight"},
    {"beyondTheRealNumbers", PageId::airpar, FieldId::rollRate, "1e309", "Roll Rate"},
    // 30000 x 20480 fits 32 bits, 30000 x 85000 does not: neither is written.
    {"machSecondProductOnly", PageId::airpar2, FieldId::overspeedMach, "30000", "Max Mach"},
    {"machSecondProductNegative", PageId::airpar2, FieldId::overspeedMach, "-30000", "Max Mach"},
    {"machBothProducts", PageId::airpar2, FieldId::overspeedMach, "200000", "Max Mach"},
    {"fuelConsumption", PageId::airpar2, FieldId::jetFuelConsumption, "64", "Fuel Consump"},
    {"thrust", PageId::airpar2, FieldId::jetThrust, "448000", "Thrust"},
    {"colourSlot", PageId::colpar, FieldId::colourSlotA, "40000", "Color A"},
};
// clang-format on

class Overflows : public GuiTest, public testing::WithParamInterface<Overflow> { };

TEST_P(Overflows, writeNothingSayWhatAndStayOnThePage)
{
    const Overflow& c = GetParam();
    const Bytes before = folder.write(aircraftFile, edgePlan());
    navigator.start();
    choose(aircraftFile);
    reach(c.page);
    QWidget* page = navigator.page(c.page);
    done(row(c.page, c.field), QString::fromUtf8(c.typed));

    EXPECT_TRUE(sameBytes(folder.read(aircraftFile), before));
    ASSERT_EQ(messages.size(), 1u);
    const std::string text = messages[0].text.toStdString();
    EXPECT_NE(text.find(c.what), std::string::npos) << text;
    EXPECT_NE(text.find("nothing was written"), std::string::npos) << text;
    EXPECT_EQ(messages[0].page, page);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(navigator.page(PageId::filmod3), nullptr);
    EXPECT_EQ(navigator.page(c.page), page);
    EXPECT_EQ(navigator.state(c.page), PageState::shown);
    EXPECT_TRUE(navigator.file().isOpen());
    EXPECT_EQ(row(c.page, c.field).entry->text(), QString::fromUtf8(c.typed));
}

INSTANTIATE_TEST_SUITE_P(Pages, Overflows, testing::ValuesIn(overflows), caseName<Overflow>);

struct UnstorableName {
    const char* name;
    const char* typed; // UTF-8, pasted
    const char* named; // in the refusal
};

// clang-format off
const UnstorableName unstorableNames[] = {
    {"japanese", "Jet \u65e5\u672c", "\"\u65e5\" (U+65E5) or \"\u672c\" (U+672C)"},
    {"emoji", "Jet \U0001F600", "(U+1F600)"},
    {"pastedTab", "Jet\tTwo", "the control character U+0009"},
};
// clang-format on

class UnstorableNames : public GuiTest, public testing::WithParamInterface<UnstorableName> { };

TEST_P(UnstorableNames, areRefusedNamingTheCharactersAndWriteNothing)
{
    const UnstorableName& c = GetParam();
    const Bytes before = folder.write(aircraftFile, edgePlan());
    navigator.start();
    choose(aircraftFile);
    const RowControls name = row(PageId::airpar, FieldId::name);
    name.entry->setText(QString::fromUtf8(c.typed));
    click(name.done);

    EXPECT_TRUE(sameBytes(folder.read(aircraftFile), before));
    ASSERT_EQ(messages.size(), 1u);
    const QString& text = messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("New Name: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.named))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("not written.")) && !text.endsWith(QStringLiteral("..")))
        << text.toStdString();
    EXPECT_EQ(name.display->text(), "Kestrel Trainer"); // the file's, not what was typed
    EXPECT_EQ(beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, UnstorableNames, testing::ValuesIn(unstorableNames), caseName<UnstorableName>);

// ---- Files cut short ----

TEST_F(GuiTest, aFieldPastTheEndOfAShortFileShowsNothing)
{
    // Cut just after the wing area: what lies beyond it is not in the file.
    Bytes bytes = samples::buildAircraft(edgePlan());
    bytes.resize(333 + 401);
    folder.writeBytes(aircraftFile, bytes);
    navigator.start();
    choose(aircraftFile);
    ASSERT_EQ(navigator.state(PageId::airpar), PageState::shown);
    EXPECT_EQ(row(PageId::airpar, FieldId::wingArea).display->text(), " 160");
    EXPECT_EQ(row(PageId::airpar, FieldId::engineCount).display->text(), " 1");
    EXPECT_EQ(row(PageId::airpar, FieldId::name).display->text(), "Kestrel Trainer");
    for (FieldId past : {FieldId::crashResistance, FieldId::rollRate, FieldId::horsepower})
        EXPECT_EQ(row(PageId::airpar, past).display->text(), "") << aircraft::fieldLayout(past).name;
    press(PageId::airpar, Trigger::more);
    EXPECT_EQ(row(PageId::airpar2, FieldId::overspeedMach).display->text(), " .8");
    EXPECT_EQ(row(PageId::airpar2, FieldId::jetThrust).display->text(), "");
}

TEST_F(GuiTest, aFileOfFiveBytesShowsNoValueAtAll)
{
    folder.writeBytes(aircraftFile, {1, 2, 3, 4, 5});
    navigator.start();
    choose(aircraftFile);
    ASSERT_EQ(navigator.state(PageId::airpar), PageState::shown);
    for (const RowDescription& description : AirPar::rows())
        EXPECT_EQ(row(PageId::airpar, description.field).display->text(), "")
            << aircraft::fieldLayout(description.field).name;
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
