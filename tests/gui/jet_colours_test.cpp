// The jet parameters page and the colours page, driven through their real
// controls: what each DONE writes, what the displays show, the ways into and
// out of both pages, their focus order, the chart and the legends.
#include "gui_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QTextLayout>

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

// Failures print pages by name. Found by argument lookup, so not in a namespace.
void PrintTo(PageId page, std::ostream* os)
{
    *os << (page == PageId::airpar2 ? "airpar2" : page == PageId::colpar ? "colpar" : "another page");
}

namespace {

using namespace guitest;

// The samples' landmarks lie elsewhere than the default's.
constexpr std::int64_t flightBase = 333;
constexpr std::int64_t colourMarkerAt = 1777;

const QString jetFile = QStringLiteral("JET.AIR");

// Its stored values differ from every value the tests write.
samples::SamplePlan jetPlan()
{
    samples::SamplePlan plan{.flightBase = flightBase, .colourMarkerAt = colourMarkerAt};
    // The two Mach fields hold one number at different scales: .8 × 20480 is 16384 and .8 × 85000
    // is 68000. Keep them in step when changing either, as a DONE on the Mach row writes both.
    plan.values["overspeedMach"] = 16384;
    plan.values["overspeedMachB"] = 68000;
    plan.values["jetFuelConsumption"] = 100;
    plan.values["jetThrust"] = 50;
    return plan;
}

// Shared base for the tests of both pages. A test calls open() first, which leaves the flight page
// shown, then goes on to the jet or colours page with reach(). The bytes open() returns are the
// file as first written, for comparing afterwards.
class JetColours : public guitest::GuiTest {
protected:
    // Writes the aircraft and chooses it, as the file choice does.
    Bytes open(const samples::SamplePlan& plan = jetPlan(), const QString& name = jetFile)
    {
        Bytes bytes = folder.write(name, plan);
        // The navigator is started only while the file choice is closed, so one test can call
        // open() again for a second aircraft once the first has been left.
        if (navigator.state(PageId::filepick) == PageState::closed)
            navigator.start();
        navigator.chooseFile(QFile::encodeName(name).toStdString());
        return bytes;
    }

    // Looks the controls up anew at each call. A RowControls kept from before the page was closed
    // would refer to widgets that deleteClosedPages() has since destroyed.
    RowControls mach() const { return row(PageId::airpar2, FieldId::overspeedMach); }
};

struct JetDisplayCase {
    const char* name;
    std::int64_t mach, fuelConsumption, thrust; // as stored
    const char* machShown;
    const char* fuelShown;
    const char* thrustShown;
};

// Without this, GoogleTest would print a failing case as the raw bytes of the struct.
void PrintTo(const JetDisplayCase& c, std::ostream* os) { *os << c.name; }

class JetDisplays : public JetColours, public testing::WithParamInterface<JetDisplayCase> { };

// Only overspeedMach is varied here; overspeedMachB keeps the plan's 68000. The negative case
// still shows -1, so the display is taken from the first field alone.
TEST_P(JetDisplays, ShowTheStoredValuesScaled)
{
    const JetDisplayCase& c = GetParam();
    samples::SamplePlan plan = jetPlan();
    plan.values["overspeedMach"] = c.mach;
    plan.values["jetFuelConsumption"] = c.fuelConsumption;
    plan.values["jetThrust"] = c.thrust;
    open(plan);
    reach(PageId::airpar2);

    EXPECT_EQ(mach().display->text(), QString::fromLatin1(c.machShown));
    EXPECT_EQ(row(PageId::airpar2, FieldId::jetFuelConsumption).display->text(), QString::fromLatin1(c.fuelShown));
    EXPECT_EQ(row(PageId::airpar2, FieldId::jetThrust).display->text(), QString::fromLatin1(c.thrustShown));
}

// The scales, worked through: Mach is stored / 20480, so 16384 gives .8 and -20480 gives -1. Fuel
// consumption is stored / 512, so 768 gives 1.5. Thrust 7 × 13.67188 gives 95.70316. A number that
// is not negative has a space where the minus sign would stand, and no zero before its decimal
// point.
INSTANTIATE_TEST_SUITE_P(JetPage, JetDisplays,
                         testing::Values(
                             // Thrust is the stored value × 13.67188, never the number once typed.
                             JetDisplayCase{"Positive", 16384, 768, 7, " .8", " 1.5", " 95.70316"},
                             // 7 / 512 is .013671875: single precision keeps 7 digits.
                             JetDisplayCase{"NegativeAndSinglePrecision", -20480, 7, -100, "-1", " .01367188",
                                            "-1367.188"}),
                         [](const testing::TestParamInfo<JetDisplayCase>& test) { return test.param.name; });

TEST_F(JetColours, ColourSlotsShowTheStoredValuePlus4096AndBlankForZeroFromC)
{
    // Slots A and B are stored as plain 0 and so show 0 + 4096. Slot C holds storedColour(0),
    // which is -4096 and shows 0. Slots E to J stay at 0, which from C onwards means a blank and
    // not 4096.
    samples::SamplePlan plan = jetPlan();
    plan.colourSlots = {0, 0, samples::storedColour(0), samples::storedColour(9)};
    plan.colourSlots[10] = samples::storedColour(13);
    open(plan);
    reach(PageId::colpar);

    // clang-format off
    const std::pair<FieldId, const char*> expected[] = {
        {FieldId::colourSlotA, " 4096"},
        {FieldId::colourSlotB, " 4096"},
        {FieldId::colourSlotC, " 0"},
        {FieldId::colourSlotD, " 9"},
        {FieldId::colourSlotE, " "},
        {FieldId::colourSlotJ, " "},
        {FieldId::colourSlotK, " 13"},
    };
    // clang-format on
    for (const auto& [field, text] : expected) {
        QLabel* label = row(PageId::colpar, field).display;
        const std::string_view name = aircraft::fieldLayout(field).name;
        EXPECT_EQ(label->text(), QString::fromLatin1(text)) << name;
        // The displays are narrow; the widest form must still fit.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
}

TEST_F(JetColours, MorePreparesTheJetPageAfreshForEachFile)
{
    open();
    reach(PageId::airpar2);
    EXPECT_EQ(mach().display->text(), QStringLiteral(" .8"));
    // Typing changes the display at once, as typed and without the leading space, but writes
    // nothing. The last check of this test relies on that: the first file must still equal its
    // plan.
    type(mach().entry, QStringLiteral("1.5"));
    EXPECT_EQ(mach().display->text(), QStringLiteral("1.5"));
    // Return on the jet page closes the file as well as the page, so the second aircraft is chosen
    // from the file choice again.
    press(PageId::airpar2, Trigger::returnButton);
    deleteClosedPages();

    // A second aircraft whose flight block lies elsewhere.
    samples::SamplePlan second = jetPlan();
    // Moving the flight block makes a position remembered from the first file show up: a stale one
    // would read or write the wrong bytes of the second.
    second.flightBase = 700;
    second.values["overspeedMach"] = 20480;
    const QString secondFile = QStringLiteral("SECOND.AIR");
    open(second, secondFile);
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::shown);
    EXPECT_EQ(navigator.state(PageId::airpar2), PageState::closed);
    reach(PageId::airpar2);
    EXPECT_EQ(mach().display->text(), QStringLiteral(" 1"));
    EXPECT_TRUE(mach().entry->text().isEmpty());

    done(mach(), QStringLiteral("2"));
    // 2 × 20480 is 40960 and 2 × 85000 is 170000. Both must land in the second file, at its own
    // flight base.
    EXPECT_TRUE(sameBytes(folder.read(secondFile),
                          built(second, {.values = {{"overspeedMach", 40960}, {"overspeedMachB", 170000}}})));
    EXPECT_TRUE(sameBytes(folder.read(jetFile), samples::buildAircraft(jetPlan())));
}

TEST_F(JetColours, ColorsPreparesTheColoursPageAfreshEachTime)
{
    open();
    reach(PageId::colpar);
    // This value reaches the file, so the reopened page must show it in the display, while the
    // entry it was typed into starts empty.
    done(row(PageId::colpar, FieldId::colourSlotD), QStringLiteral("9"));
    press(PageId::colpar, Trigger::returnButton);
    deleteClosedPages();
    reach(PageId::colpar);

    EXPECT_EQ(row(PageId::colpar, FieldId::colourSlotD).display->text(), QStringLiteral(" 9"));
    EXPECT_TRUE(row(PageId::colpar, FieldId::colourSlotD).entry->text().isEmpty());
}

// Leaving by the page's Return button or by its frame's close control.
enum class Leave { returnButton, frameClose };
// Leave is declared in this unnamed namespace, so its printer is found here by argument lookup,
// unlike the one for PageId, which has to be global.
void PrintTo(Leave leave, std::ostream* os) { *os << (leave == Leave::returnButton ? "Return" : "frame close"); }

// Runs each test once for either way out, as both must have the same effect.
class LeaveBy : public JetColours, public testing::WithParamInterface<Leave> {
protected:
    void leave(PageId page)
    {
        if (GetParam() == Leave::returnButton)
            press(page, Trigger::returnButton);
        else
            navigator.page(page)->close();
        // Closing a page does not yet destroy it. The tests check their QPointers for null after
        // leaving, which holds only once the closed pages have been deleted.
        deleteClosedPages();
    }
};

TEST_P(LeaveBy, JetPageClosesTheFileAndShowsTheFileChoice)
{
    const Bytes before = open();
    reach(PageId::airpar2);
    // A QPointer turns null when its widget is destroyed, where a plain pointer would dangle and
    // could not be tested.
    QPointer<QWidget> jetPage = navigator.page(PageId::airpar2);
    leave(PageId::airpar2);

    EXPECT_EQ(navigator.state(PageId::filepick), PageState::shown);
    EXPECT_EQ(navigator.state(PageId::airpar2), PageState::closed);
    EXPECT_TRUE(jetPage.isNull());
    // The flight page stays hidden, not closed, when the jet page is left; the file choice takes
    // the screen instead.
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::hidden);
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_TRUE(sameBytes(folder.read(jetFile), before));
}

TEST_P(LeaveBy, ColoursPageReturnsToTheFlightPageAsItWasLeft)
{
    open();
    QPointer<QWidget> flightPage = navigator.page(PageId::airpar);
    type(row(PageId::airpar, FieldId::engineCount).entry, QStringLiteral("3"));
    // Taken after the 3 was typed and before the page is hidden, so the comparison below also
    // covers an entry not yet written.
    const auto before = texts(flightPage);
    reach(PageId::colpar);
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::hidden);
    done(row(PageId::colpar, FieldId::colourSlotA), QStringLiteral("7"));
    QPointer<QWidget> coloursPage = navigator.page(PageId::colpar);
    leave(PageId::colpar);

    EXPECT_EQ(navigator.state(PageId::airpar), PageState::shown);
    EXPECT_EQ(navigator.page(PageId::airpar), flightPage.data());
    EXPECT_EQ(texts(flightPage), before);
    EXPECT_EQ(navigator.state(PageId::colpar), PageState::closed);
    EXPECT_TRUE(coloursPage.isNull());
    EXPECT_TRUE(navigator.file().isOpen());
    // The flight page still writes into the open file.
    click(row(PageId::airpar, FieldId::engineCount).done);
    // Two writes are expected together: colour 7 from the colours page, and the engine count that
    // was typed before going there. Setting the engine count also zeroes the two cleared fields.
    const Stored stored{.values = {{"engineCount", 3}, {"clearedWithEngines1", 0}, {"clearedWithEngines2", 0}},
                        .colourSlots = {{0, samples::storedColour(7)}}};
    EXPECT_TRUE(sameBytes(folder.read(jetFile), built(jetPlan(), stored)));
}

INSTANTIATE_TEST_SUITE_P(JetAndColourPages, LeaveBy, testing::Values(Leave::returnButton, Leave::frameClose),
                         [](const testing::TestParamInfo<Leave>& test) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the printed form "frame close", with its space, cannot
                             // serve here.
                             return test.param == Leave::returnButton ? "ReturnButton" : "FrameClose";
                         });

class ExitFrom : public JetColours, public testing::WithParamInterface<PageId> { };

TEST_P(ExitFrom, EndsWithTheFileClosedAndNoPageLeft)
{
    open();
    reach(GetParam());
    press(GetParam(), Trigger::exitButton);
    deleteClosedPages();

    EXPECT_FALSE(navigator.file().isOpen());
    expectEveryPageClosed();
}

INSTANTIATE_TEST_SUITE_P(JetAndColourPages, ExitFrom, testing::Values(PageId::airpar2, PageId::colpar),
                         [](const testing::TestParamInfo<PageId>& test) {
                             return test.param == PageId::airpar2 ? "JetPage" : "ColoursPage";
                         });

TEST_F(JetColours, ChartHoldsTheFourteenColoursWithZeroAndOneSharingABlock)
{
    open();
    reach(PageId::colpar);
    const QImage chart = find<QLabel>(PageId::colpar, "chart")->pixmap().toImage();
    ASSERT_EQ(chart.size(), QSize(640, 50));

    const QColor ground(195, 195, 195);
    // These points lie just outside the black frame, and the next ones on it: the frame runs from
    // column 91 to 528 and from row 11 to 32.
    for (QPoint p : {QPoint(0, 0), QPoint(90, 21), QPoint(529, 21), QPoint(300, 10), QPoint(300, 33), QPoint(639, 49)})
        EXPECT_EQ(chart.pixelColor(p), ground) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(91, 21), QPoint(528, 21), QPoint(300, 11), QPoint(300, 32)})
        EXPECT_EQ(chart.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();

    // Runs of one colour along the strip's middle, inside the frame.
    struct Run {
        QColor colour;
        int left, width;
    };
    std::vector<Run> runs;
    // Starts and ends one column inside the frame. The first block is black too, so including
    // column 91 would make its run too wide.
    for (int x = 92; x <= 527; ++x) {
        QColor c = chart.pixelColor(x, 21);
        if (runs.empty() || runs.back().colour != c)
            runs.push_back({c, x, 0});
        // A new run is pushed with width 0 and counted here, so its first column is counted once,
        // like the others.
        ++runs.back().width;
    }
    // clang-format off
    const std::vector<QColor> colours = {
        {0, 0, 0},     {128, 128, 128}, {195, 195, 195}, {255, 255, 255}, {255, 0, 0},   {0, 170, 0},  {0, 128, 213},
        {255, 85, 0},  {255, 255, 0},   {85, 0, 0},      {213, 170, 128}, {170, 0, 0},   {0, 128, 0},
    };
    // clang-format on
    ASSERT_EQ(runs.size(), colours.size());
    // There are 13 runs for 14 colours, since 0 and 1 are both black and merge into one. The size
    // check above must be fatal, as this loop indexes both lists.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].colour, colours[i]) << "block " << i;
        // Each block fills the strip from the frame's top to its bottom.
        const int middle = runs[i].left + runs[i].width / 2;
        EXPECT_EQ(chart.pixelColor(middle, 12), colours[i]) << "block " << i;
        EXPECT_EQ(chart.pixelColor(middle, 31), colours[i]) << "block " << i;
    }
    // The strip's 436 inner columns do not divide evenly by 14 (about 31.1 each), so blocks may
    // differ by a pixel. The double black block is checked apart, with twice the tolerance.
    for (std::size_t i = 2; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i].width, runs[1].width, 1) << "block " << i;
    EXPECT_NEAR(runs[0].width, 2 * runs[1].width, 2);
}

TEST_F(JetColours, ChartNumbersStandUnderTheirColours)
{
    open();
    reach(PageId::colpar);
    auto* numbers = find<QLabel>(PageId::colpar, "Label1");
    const QString line = QStringLiteral("   0   1    2     3    4     5    6    7     8    9   10   11  12  13");
    EXPECT_EQ(numbers->text(), line);
    EXPECT_EQ(numbers->accessibleName(), line);

    // Each number's ink, as a run of inked columns; the digits of one
    // number stand closer together than two numbers do.
    const QImage drawn = numbers->grab().toImage();
    std::vector<std::pair<int, int>> inked; // first and last column, in the page
    for (int x = 0; x < drawn.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < drawn.height() && !ink; ++y)
            ink = qGray(drawn.pixel(x, y)) < 128;
        if (!ink)
            continue;
        // Moved from the label's columns to the page's, because the blocks are counted from the
        // chart's left edge. The two compare only while the chart starts at the page's left edge.
        const int column = numbers->x() + x;
        // Ink ending at column 100 is continued by ink at 104, but ink at 105 starts a new number.
        // This keeps the two digits of 10 to 13 together.
        if (!inked.empty() && column - inked.back().second <= 4)
            inked.back().second = column;
        else
            inked.push_back({column, column});
    }
    // The blocks, from the chart: the black one holds 0 in its left half and 1 in its right.
    const QImage chart = find<QLabel>(PageId::colpar, "chart")->pixmap().toImage();
    std::vector<std::pair<int, int>> blocks;
    for (int x = 92; x <= 527; ++x)
        if (blocks.empty() || chart.pixelColor(x, 21) != chart.pixelColor(x - 1, 21))
            blocks.push_back({x, x});
        else
            blocks.back().second = x;
    ASSERT_FALSE(blocks.empty());
    // Copies, not references: the front block is overwritten next and the insert may move the
    // whole vector. For a black block from 92 to 153, number 0 gets 92 to 122 and number 1 gets
    // 123 to 153.
    const auto [left, right] = blocks.front();
    blocks.front() = {left, (left + right) / 2};
    blocks.insert(blocks.begin() + 1, {(left + right) / 2 + 1, right});

    ASSERT_EQ(inked.size(), 14u);
    ASSERT_EQ(blocks.size(), 14u);
    for (std::size_t n = 0; n < 14; ++n) {
        // The middle of the ink is compared, not its edges, so a number may reach past its block
        // as long as it is centred over it.
        const int centre = (inked[n].first + inked[n].second) / 2;
        EXPECT_GE(centre, blocks[n].first) << "number " << n;
        EXPECT_LE(centre, blocks[n].second) << "number " << n;
    }
}

// The parts are the lines expected on screen, in order, with the aircraft's heading first.
struct Legend {
    const char* label;
    QStringList parts;
};

TEST_F(JetColours, LegendsShowEachPartOnALineOfItsOwnWithinTheirBoxes)
{
    open();
    reach(PageId::colpar);
    // clang-format off
    const std::vector<Legend> legends = {
        {"Label22", {"CESSNA:", "A=Top Fus", "B=Wing, struts", "C=Tail,Prop,Bot Fus"}},
        {"Label23", {"LEARJET:", "A=Fus,Verstab", "B=Wing,Hors,Engmt", "C=Nose Cone", "D=Side Stripe", "E=Tank Fins"}},
        {"Label24", {"SAILPLANE:", "A=Wng,Tail,TopFus", "B=Canopy,BotFus"}},
        {"Label25", {"SOPWITH:", "A=Fus,Wing,Tail", "B=Cowl Top", "C=Cowl Bot"}},
        {"Label26", {"EXTRA:", "A=Fus", "B=Cowl", "C=Wing,Contrl Surfs", "D=Horstab", "E=Wheel Pants", "G=Prop",
                     "K=Canopy"}},
        {"Label29", {"737:", "A=Fus", "B=Wing, HorizStabil", "C=Nose", "E=Fins", "F=Gear Struts", "G=Wheels",
                     "H=Gear Doors", "I=Engines", "J=Exhausts"}},
    };
    // clang-format on
    for (const Legend& legend : legends) {
        SCOPED_TRACE(legend.label);
        auto* label = find<QLabel>(PageId::colpar, legend.label);
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(128, 255, 255));
        // The accessible name is compared with its white space collapsed, so line breaks or
        // padding in it do not matter, only the words and their order.
        EXPECT_EQ(label->accessibleName().simplified(), legend.parts.join(QLatin1Char(' ')));

        // Lay the shown text out as the label does, wrapped to its width.
        QString text = label->text();
        // QTextLayout does not break lines at a newline character; it needs the Unicode line
        // separator in its place.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, label->font());
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line is read: it decides where the text wraps,
            // and so what textLength() returns.
            line.setLineWidth(label->contentsRect().width());
            lines << text.mid(line.textStart(), line.textLength()).trimmed().remove(QChar::LineSeparator);
            // Word wrap never splits a word, so one wider than the box would run over its edge
            // without adding a line. The natural width catches that.
            EXPECT_LE(line.naturalTextWidth(), label->contentsRect().width()) << qPrintable(lines.back());
        }
        layout.endLayout();
        // Fails both when a part wraps onto a second line and when two parts share one.
        EXPECT_EQ(lines, legend.parts);
        // The loop checked widths only; this checks that the wrapped lines together fit the height
        // of the box.
        const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.height(), label->contentsRect().height());
    }
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
