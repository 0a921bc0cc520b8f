// Every row of every edit page's table, written through its own controls:
// the file afterwards is, byte for byte, what the sample builder makes of
// the same plan with the stored values this test expects. A row that the
// table of expected values has no case for fails, so no row goes untested.
#include "gui_fixture.h"

#include <cstddef>
#include <cstdint>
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
    std::string_view row; // the field's name in the core's table; "name" for the name row
    const char* typed = ""; // into the entry before DONE
    samples::FieldValues values = {};
    std::map<std::size_t, std::int16_t> colourSlots = {}; // by slot, 0 for A
    std::optional<std::string> name = std::nullopt;
    std::optional<double> button = std::nullopt; // the row's button of this value; none: its DONE
    const char* shown = nullptr; // the display afterwards, as the file now shows it; none: a blank and what was typed
};

// clang-format off
const RowCase rowCases[] = {
    // The flight page.
    {"engineCount", "4", {{"engineCount", 4}, {"clearedWithEngines1", 0}, {"clearedWithEngines2", 0}}},
    {"fuselageDrag", "301", {{"fuselageDrag", 301}}},
    {"flapsDrag", "302", {{"flapsDrag", 302}}},
    {"gearDrag", "303", {{"gearDrag", 303}}},
    {"flapsLift", "304", {{"flapsLift", 304}}},
    {.row = "gearType", .values = {{"gearType", 0}}, .button = 0, .shown = "FIX"},
    {.row = "gearType", .values = {{"gearType", 256}}, .button = 256, .shown = "RET"},
    {"spoilerDrag", "305", {{"spoilerDrag", 305}}},
    {"dryWeight", "70000", {{"dryWeight", 70000}}},
    {"wingArea", "306", {{"wingArea", 306}}},
    {"rollRate", "307", {{"rollRate", 307}}},
    {"pitchRate", "308", {{"pitchRate", 308}}},
    {"yawRate", "309", {{"yawRate", 309}}},
    {"mainFuel", "620", {{"mainFuelA", 310}, {"mainFuelB", 310}}},
    {"auxFuel", "622", {{"auxFuelA", 311}, {"auxFuelB", 311}}},
    {"crashResistance", "312", {{"crashResistance", 312}}},
    {"horsepower", "313", {{"horsepower", 313}}},
    {.row = "name", .typed = "Jet", .name = "Jet" + std::string(21, ' '), .shown = "Jet                     "},
    // The jet page.
    {"overspeedMach", "1.25", {{"overspeedMach", 25600}, {"overspeedMachB", 106250}}},
    {"jetFuelConsumption", "2.5", {{"jetFuelConsumption", 1280}}},
    {"jetThrust", "1367.188", {{"jetThrust", 100}}},
    // The colours page.
    {"colourSlotA", "7", {}, {{0, storedColour(7)}}},
    {"colourSlotB", "8", {}, {{1, storedColour(8)}}},
    {"colourSlotC", "9", {}, {{2, storedColour(9)}}},
    {"colourSlotD", "10", {}, {{3, storedColour(10)}}},
    {"colourSlotE", "11", {}, {{4, storedColour(11)}}},
    {"colourSlotF", "12", {}, {{5, storedColour(12)}}},
    {"colourSlotG", "13", {}, {{6, storedColour(13)}}},
    {"colourSlotH", "0", {}, {{7, storedColour(0)}}},
    {"colourSlotI", "1", {}, {{8, storedColour(1)}}},
    {"colourSlotJ", "3", {}, {{9, storedColour(3)}}},
    {"colourSlotK", "6", {}, {{10, storedColour(6)}}},
};
// clang-format on

std::string rowName(const RowDescription& description)
{
    return description.field ? std::string(aircraft::fieldLayout(*description.field).name) : std::string("name");
}

const RowCase* caseFor(const RowDescription& description, const WriteButton& button)
{
    for (const RowCase& c : rowCases)
        if (c.row == rowName(description) && c.button == button.value)
            return &c;
    return nullptr;
}

Bytes expectedFile(const RowCase& c)
{
    SamplePlan plan = basePlan();
    for (const auto& [field, value] : c.values)
        plan.values[field] = value;
    for (const auto& [slot, value] : c.colourSlots)
        plan.colourSlots.at(slot) = value;
    if (c.name)
        plan.name = *c.name;
    return samples::buildAircraft(plan);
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

    EXPECT_TRUE(sameBytes(folder.read(aircraftFile), expectedFile(*c)));
    EXPECT_EQ(controls.display->text(), c->shown ? QString::fromUtf8(c->shown) : QStringLiteral(" ") + c->typed);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(visibleNotices(), 1);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_EQ(navigator.state(at.page), PageState::shown);
}

INSTANTIATE_TEST_SUITE_P(PageTables, EveryRow, testing::ValuesIn(everyRowButton()),
                         [](const testing::TestParamInfo<RowButton>& info) { return info.param.name; });

// A case that meets no row, or more than one, is a mistake in the table.
TEST(RowCases, eachMeetsExactlyOneButtonOfAPageTable)
{
    for (const RowCase& c : rowCases) {
        int met = 0;
        for (const EditPageRows& page : editPages)
            for (const RowDescription& description : page.rows())
                for (const WriteButton& button : description.buttons)
                    met += caseFor(description, button) == &c;
        EXPECT_EQ(met, 1) << c.row;
    }
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
