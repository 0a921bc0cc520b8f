// The jet parameters page and the colours page, driven through their real
// controls: what each DONE writes, what the displays show, the ways into and
// out of both pages, their focus order, the chart and the legends.
#include "gui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

// Failures print texts as texts and pages by name. Found by argument lookup,
// so not in a namespace.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(PageId page, std::ostream* os)
{
    *os << (page == PageId::airpar2 ? "airpar2" : page == PageId::colpar ? "colpar" : "another page");
}

namespace {

using guitest::Bytes;
using guitest::sameBytes;

// Where the samples' landmarks lie; every expected position follows from them.
constexpr std::int64_t flightBase = 333;
constexpr std::int64_t colourMarkerAt = 1777;
constexpr std::int64_t colourBase = colourMarkerAt + 7;

const QString jetFile = QStringLiteral("JET.AIR");

// Its stored values differ from every value the tests write.
samples::SamplePlan jetPlan()
{
    samples::SamplePlan plan{.flightBase = flightBase, .colourMarkerAt = colourMarkerAt};
    plan.values["overspeedMach"] = 16384;
    plan.values["overspeedMachB"] = 68000;
    plan.values["jetFuelConsumption"] = 100;
    plan.values["jetThrust"] = 50;
    return plan;
}

class JetColours : public guitest::GuiTest {
protected:
    // Writes the aircraft and chooses it, as the file choice does.
    Bytes choose(const samples::SamplePlan& plan = jetPlan(), const QString& name = jetFile)
    {
        Bytes bytes = folder.write(name, plan);
        if (navigator.state(PageId::filepick) == PageState::closed)
            navigator.start();
        navigator.chooseFile(QFile::encodeName(name).toStdString());
        return bytes;
    }

    void type(PageId page, const char* entry, const QString& text)
    {
        QTest::keyClicks(find<QLineEdit>(page, entry), text);
    }
    void click(PageId page, const char* button) { QTest::mouseClick(find<QPushButton>(page, button), Qt::LeftButton); }
    QString shown(PageId page, const char* label) const { return find<QLabel>(page, label)->text(); }

    // Reaches the page from the flight page, by More or Colors.
    void enter(PageId page) { click(PageId::airpar, page == PageId::airpar2 ? "Command22" : "Command20"); }
    // Closed pages are deleted once their handler has returned.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// One value written, little-endian, at a 1-based position.
struct Stored {
    std::int64_t position;
    int bytes;
    std::int64_t value;
};

struct RowCase {
    const char* name;
    PageId page;
    const char* entry;
    const char* done;
    const char* typed;
    std::vector<Stored> expected;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowWrites : public JetColours, public testing::WithParamInterface<RowCase> { };

TEST_P(RowWrites, DoneChangesExactlyItsFieldsAndConfirms)
{
    const RowCase& c = GetParam();
    Bytes expected = choose();
    enter(c.page);
    type(c.page, c.entry, QString::fromLatin1(c.typed));
    click(c.page, c.done);

    for (const Stored& s : c.expected)
        guitest::put(expected, s.position, s.value, s.bytes);
    EXPECT_TRUE(sameBytes(folder.read(jetFile), expected));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(navigator.state(PageId::filmod3), PageState::shown);
    EXPECT_EQ(navigator.state(c.page), PageState::shown);
}

INSTANTIATE_TEST_SUITE_P(
    JetAndColourRows, RowWrites,
    testing::Values(
        RowCase{"MachPair",
                PageId::airpar2,
                "Text1",
                "Command2",
                "1",
                {{flightBase + 290, 4, 20480}, {flightBase + 420, 4, 85000}}},
        // Each product is rounded on its own, from the same number.
        RowCase{"MachPairRoundedApart",
                PageId::airpar2,
                "Text1",
                "Command2",
                "1.00001",
                {{flightBase + 290, 4, 20480}, {flightBase + 420, 4, 85001}}},
        RowCase{"FuelConsumption", PageId::airpar2, "Text2", "Command3", "1.5", {{flightBase + 2842, 2, 768}}},
        RowCase{"Thrust", PageId::airpar2, "Text3", "Command4", "100", {{flightBase + 2838, 2, 7}}},
        RowCase{"ColourSlotD", PageId::colpar, "Text4", "Command5", "9", {{colourBase + 6, 2, -4096 + 9}}},
        RowCase{"ColourSlotKNeverTyped", PageId::colpar, "Text11", "Command12", "", {{colourBase + 20, 2, -4096}}},
        RowCase{"ColourBeyondTheChart", PageId::colpar, "Text1", "Command2", "14", {{colourBase, 2, -4096 + 14}}}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

struct OverflowCase {
    const char* name;
    PageId page;
    const char* entry;
    const char* done;
    const char* typed;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class Overflows : public JetColours, public testing::WithParamInterface<OverflowCase> { };

TEST_P(Overflows, WriteNothingAndStayOnThePage)
{
    const OverflowCase& c = GetParam();
    const Bytes before = choose();
    enter(c.page);
    QWidget* page = navigator.page(c.page);
    type(c.page, c.entry, QString::fromLatin1(c.typed));
    click(c.page, c.done);

    EXPECT_TRUE(sameBytes(folder.read(jetFile), before));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].page, page);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("nothing was written"))) << qPrintable(messages[0].text);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(navigator.state(PageId::filmod3), PageState::closed);
    EXPECT_EQ(navigator.page(c.page), page);
    EXPECT_EQ(navigator.state(c.page), PageState::shown);
    EXPECT_EQ(find<QLineEdit>(c.page, c.entry)->text(), QString::fromLatin1(c.typed));
}

INSTANTIATE_TEST_SUITE_P(JetAndColourRows, Overflows,
                         testing::Values(
                             // 30000 × 20480 fits 32 bits, 30000 × 85000 does not: neither is written.
                             OverflowCase{"MachSecondProductOnly", PageId::airpar2, "Text1", "Command2", "30000"},
                             OverflowCase{"MachSecondProductNegative", PageId::airpar2, "Text1", "Command2", "-30000"},
                             OverflowCase{"MachBothProducts", PageId::airpar2, "Text1", "Command2", "200000"},
                             OverflowCase{"FuelConsumption", PageId::airpar2, "Text2", "Command3", "64"},
                             OverflowCase{"Thrust", PageId::airpar2, "Text3", "Command4", "448000"},
                             OverflowCase{"ColourSlot", PageId::colpar, "Text1", "Command2", "40000"}),
                         [](const testing::TestParamInfo<OverflowCase>& info) { return info.param.name; });

struct JetDisplayCase {
    const char* name;
    std::int64_t mach, fuelConsumption, thrust; // as stored
    const char* machShown;
    const char* fuelShown;
    const char* thrustShown;
};

void PrintTo(const JetDisplayCase& c, std::ostream* os) { *os << c.name; }

class JetDisplays : public JetColours, public testing::WithParamInterface<JetDisplayCase> { };

TEST_P(JetDisplays, ShowTheStoredValuesScaled)
{
    const JetDisplayCase& c = GetParam();
    samples::SamplePlan plan = jetPlan();
    plan.values["overspeedMach"] = c.mach;
    plan.values["jetFuelConsumption"] = c.fuelConsumption;
    plan.values["jetThrust"] = c.thrust;
    choose(plan);
    enter(PageId::airpar2);

    EXPECT_EQ(shown(PageId::airpar2, "Label2"), QString::fromLatin1(c.machShown));
    EXPECT_EQ(shown(PageId::airpar2, "Label4"), QString::fromLatin1(c.fuelShown));
    EXPECT_EQ(shown(PageId::airpar2, "Label6"), QString::fromLatin1(c.thrustShown));
}

INSTANTIATE_TEST_SUITE_P(JetPage, JetDisplays,
                         testing::Values(
                             // Thrust is the stored value × 13.67188, never the number once typed.
                             JetDisplayCase{"Positive", 16384, 768, 7, " .8", " 1.5", " 95.70316"},
                             // 7 / 512 is .013671875: single precision keeps 7 digits.
                             JetDisplayCase{"NegativeAndSinglePrecision", -20480, 7, -100, "-1", " .01367188",
                                            "-1367.188"}),
                         [](const testing::TestParamInfo<JetDisplayCase>& info) { return info.param.name; });

TEST_F(JetColours, ColourSlotsShowTheStoredValuePlus4096AndBlankForZeroFromC)
{
    samples::SamplePlan plan = jetPlan();
    plan.colourSlots = {0, 0, samples::storedColour(0), samples::storedColour(9)};
    plan.colourSlots[10] = samples::storedColour(13);
    choose(plan);
    enter(PageId::colpar);

    // clang-format off
    const std::pair<const char*, const char*> expected[] = {
        {"Label3", " 4096"},  // A
        {"Label13", " 4096"}, // B
        {"Label14", " 0"},    // C
        {"Label15", " 9"},    // D
        {"Label16", " "},     // E
        {"Label21", " "},     // J
        {"Label28", " 13"},   // K
    };
    // clang-format on
    for (const auto& [name, text] : expected) {
        auto* label = find<QLabel>(PageId::colpar, name);
        EXPECT_EQ(label->text(), QString::fromLatin1(text)) << name;
        // The displays are narrow; the widest form must still fit.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
}

TEST_F(JetColours, MorePreparesTheJetPageAfreshForEachFile)
{
    choose();
    enter(PageId::airpar2);
    EXPECT_EQ(shown(PageId::airpar2, "Label2"), QStringLiteral(" .8"));
    type(PageId::airpar2, "Text1", QStringLiteral("1.5"));
    EXPECT_EQ(shown(PageId::airpar2, "Label2"), QStringLiteral("1.5"));
    click(PageId::airpar2, "Command5");
    settle();

    // A second aircraft whose flight block lies elsewhere.
    samples::SamplePlan second = jetPlan();
    second.flightBase = 700;
    second.values["overspeedMach"] = 20480;
    const QString secondFile = QStringLiteral("SECOND.AIR");
    Bytes expected = choose(second, secondFile);
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::shown);
    EXPECT_EQ(navigator.state(PageId::airpar2), PageState::closed);
    enter(PageId::airpar2);
    EXPECT_EQ(shown(PageId::airpar2, "Label2"), QStringLiteral(" 1"));
    EXPECT_TRUE(find<QLineEdit>(PageId::airpar2, "Text1")->text().isEmpty());

    type(PageId::airpar2, "Text1", QStringLiteral("2"));
    click(PageId::airpar2, "Command2");
    guitest::put(expected, 700 + 290, 40960, 4);
    guitest::put(expected, 700 + 420, 170000, 4);
    EXPECT_TRUE(sameBytes(folder.read(secondFile), expected));
    EXPECT_TRUE(sameBytes(folder.read(jetFile), samples::buildAircraft(jetPlan())));
}

TEST_F(JetColours, ColorsPreparesTheColoursPageAfreshEachTime)
{
    choose();
    enter(PageId::colpar);
    type(PageId::colpar, "Text4", QStringLiteral("9"));
    click(PageId::colpar, "Command5");
    click(PageId::colpar, "Command13");
    settle();
    enter(PageId::colpar);

    EXPECT_EQ(shown(PageId::colpar, "Label15"), QStringLiteral(" 9"));
    EXPECT_TRUE(find<QLineEdit>(PageId::colpar, "Text4")->text().isEmpty());
}

// Leaving by the page's Return button or by its frame's close control.
enum class Leave { returnButton, frameClose };
void PrintTo(Leave leave, std::ostream* os) { *os << (leave == Leave::returnButton ? "Return" : "frame close"); }

class LeaveBy : public JetColours, public testing::WithParamInterface<Leave> {
protected:
    void leave(PageId page, const char* returnButton)
    {
        if (GetParam() == Leave::returnButton)
            click(page, returnButton);
        else
            navigator.page(page)->close();
        settle();
    }
};

TEST_P(LeaveBy, JetPageClosesTheFileAndShowsTheFileChoice)
{
    const Bytes before = choose();
    enter(PageId::airpar2);
    QPointer<QWidget> jetPage = navigator.page(PageId::airpar2);
    leave(PageId::airpar2, "Command5");

    EXPECT_EQ(navigator.state(PageId::filepick), PageState::shown);
    EXPECT_EQ(navigator.state(PageId::airpar2), PageState::closed);
    EXPECT_TRUE(jetPage.isNull());
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::hidden);
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_TRUE(sameBytes(folder.read(jetFile), before));
}

TEST_P(LeaveBy, ColoursPageReturnsToTheFlightPageAsItWasLeft)
{
    choose();
    QPointer<QWidget> flightPage = navigator.page(PageId::airpar);
    type(PageId::airpar, "Text1", QStringLiteral("3"));
    auto texts = [&] {
        std::map<QString, QString> all;
        for (QLabel* label : flightPage->findChildren<QLabel*>())
            all[label->objectName()] = label->text();
        for (QLineEdit* entry : flightPage->findChildren<QLineEdit*>())
            all[entry->objectName()] = entry->text();
        return all;
    };
    const auto before = texts();
    enter(PageId::colpar);
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::hidden);
    type(PageId::colpar, "Text1", QStringLiteral("7"));
    click(PageId::colpar, "Command2");
    QPointer<QWidget> coloursPage = navigator.page(PageId::colpar);
    leave(PageId::colpar, "Command13");

    EXPECT_EQ(navigator.state(PageId::airpar), PageState::shown);
    EXPECT_EQ(navigator.page(PageId::airpar), flightPage.data());
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(navigator.state(PageId::colpar), PageState::closed);
    EXPECT_TRUE(coloursPage.isNull());
    EXPECT_TRUE(navigator.file().isOpen());
    // The flight page still writes into the open file.
    click(PageId::airpar, "Command2");
    EXPECT_EQ(folder.read(jetFile).at(flightBase + 204 - 1), 3);
}

INSTANTIATE_TEST_SUITE_P(JetAndColourPages, LeaveBy, testing::Values(Leave::returnButton, Leave::frameClose),
                         [](const testing::TestParamInfo<Leave>& info) {
                             return info.param == Leave::returnButton ? "ReturnButton" : "FrameClose";
                         });

class ExitFrom : public JetColours, public testing::WithParamInterface<PageId> { };

TEST_P(ExitFrom, EndsWithTheFileClosedAndNoPageLeft)
{
    choose();
    enter(GetParam());
    click(GetParam(), "Command1");
    settle();

    EXPECT_FALSE(navigator.file().isOpen());
    for (PageId id : {PageId::filepick, PageId::airpar, PageId::airpar2, PageId::colpar, PageId::filmod3})
        EXPECT_EQ(navigator.state(id), PageState::closed);
}

INSTANTIATE_TEST_SUITE_P(JetAndColourPages, ExitFrom, testing::Values(PageId::airpar2, PageId::colpar),
                         [](const testing::TestParamInfo<PageId>& info) {
                             return info.param == PageId::airpar2 ? "JetPage" : "ColoursPage";
                         });

// The names Tab reaches from the focus the page opened with, once round.
QStringList tabWalk(QWidget* page, int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QWidget* focus = page->focusWidget();
        if (!focus)
            break;
        names << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return names;
}

TEST_F(JetColours, JetPageFocusOrder)
{
    choose();
    enter(PageId::airpar2);
    const QStringList order = {"Text1", "Command2", "Text2", "Command3", "Text3", "Command4", "Command5", "Command1"};
    EXPECT_EQ(tabWalk(navigator.page(PageId::airpar2), order.size() + 1), order + QStringList{"Text1"});
}

TEST_F(JetColours, ColoursPageFocusOrder)
{
    choose();
    enter(PageId::colpar);
    QStringList order;
    for (int slot = 1; slot <= 11; ++slot)
        order << QStringLiteral("Text%1").arg(slot) << QStringLiteral("Command%1").arg(slot + 1);
    order << "Command13"
          << "Command1";
    EXPECT_EQ(tabWalk(navigator.page(PageId::colpar), order.size() + 1), order + QStringList{"Text1"});
}

TEST_F(JetColours, ChartHoldsTheFourteenColoursWithZeroAndOneSharingABlock)
{
    choose();
    enter(PageId::colpar);
    const QImage chart = find<QLabel>(PageId::colpar, "chart")->pixmap().toImage();
    ASSERT_EQ(chart.size(), QSize(640, 50));

    const QColor ground(195, 195, 195);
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
    for (int x = 92; x <= 527; ++x) {
        QColor c = chart.pixelColor(x, 21);
        if (runs.empty() || runs.back().colour != c)
            runs.push_back({c, x, 0});
        ++runs.back().width;
    }
    // clang-format off
    const std::vector<QColor> colours = {
        {0, 0, 0},     {128, 128, 128}, {195, 195, 195}, {255, 255, 255}, {255, 0, 0},   {0, 170, 0},  {0, 128, 213},
        {255, 85, 0},  {255, 255, 0},   {85, 0, 0},      {213, 170, 128}, {170, 0, 0},   {0, 128, 0},
    };
    // clang-format on
    ASSERT_EQ(runs.size(), colours.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].colour, colours[i]) << "block " << i;
        // Each block fills the strip from the frame's top to its bottom.
        const int middle = runs[i].left + runs[i].width / 2;
        EXPECT_EQ(chart.pixelColor(middle, 12), colours[i]) << "block " << i;
        EXPECT_EQ(chart.pixelColor(middle, 31), colours[i]) << "block " << i;
    }
    for (std::size_t i = 2; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i].width, runs[1].width, 1) << "block " << i;
    EXPECT_NEAR(runs[0].width, 2 * runs[1].width, 2);
}

TEST_F(JetColours, ChartNumbersStandUnderTheirColours)
{
    choose();
    enter(PageId::colpar);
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
        const int column = numbers->x() + x;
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
    const auto [left, right] = blocks.front();
    blocks.front() = {left, (left + right) / 2};
    blocks.insert(blocks.begin() + 1, {(left + right) / 2 + 1, right});

    ASSERT_EQ(inked.size(), 14u);
    ASSERT_EQ(blocks.size(), 14u);
    for (std::size_t n = 0; n < 14; ++n) {
        const int centre = (inked[n].first + inked[n].second) / 2;
        EXPECT_GE(centre, blocks[n].first) << "number " << n;
        EXPECT_LE(centre, blocks[n].second) << "number " << n;
    }
}

struct Legend {
    const char* label;
    QStringList parts;
};

TEST_F(JetColours, LegendsShowEachPartOnALineOfItsOwnWithinTheirBoxes)
{
    choose();
    enter(PageId::colpar);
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
        EXPECT_EQ(label->accessibleName().simplified(), legend.parts.join(QLatin1Char(' ')));

        // Lay the shown text out as the label does, wrapped to its width.
        QString text = label->text();
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, label->font());
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            lines << text.mid(line.textStart(), line.textLength()).trimmed().remove(QChar::LineSeparator);
            EXPECT_LE(line.naturalTextWidth(), label->contentsRect().width()) << qPrintable(lines.back());
        }
        layout.endLayout();
        EXPECT_EQ(lines, legend.parts);
        const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.height(), label->contentsRect().height());
    }
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
