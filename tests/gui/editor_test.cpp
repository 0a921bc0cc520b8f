// The editor driven through its real widgets: the file choice, the moves
// between pages, the flight page's rows and name, the notice and the help.

#include "gui_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <sys/stat.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace guitest;
using aircraft::FieldId;
using samples::HorsepowerKind;
using samples::SamplePlan;
using enum PageId;

// The trainer ("Kestrel Trainer" in a name field of 24 bytes, no version
// text), with a gear type that is neither fixed nor retractable.
constexpr std::int64_t firstBase = 257;
// What is not set here keeps SamplePlan's defaults, so the tests rely on those for the name, the
// capacity and the other values.
SamplePlan firstAircraft()
{
    SamplePlan s;
    s.flightBase = firstBase;
    // Elsewhere in these tests 256 shows as RET and the fixed button stores 0; 512 is neither.
    s.values["gearType"] = 512;
    return s;
}

// Every value and landmark elsewhere than in the first.
constexpr std::int64_t secondBase = 700;
// Used after the first file to catch anything remembered from it: a position or value carried over
// lands on a wrong byte or shows a wrong number.
SamplePlan secondAircraft()
{
    SamplePlan s{.name = "Second Plane",
                 .capacity = 20,
                 .flightBase = secondBase,
                 .colourMarkerAt = 1800,
                 .horsepower = HorsepowerKind::sim4n,
                 .seed = 9};
    // Most numbers differ from each other, so two rows that were swapped would show. The two parts
    // of a fuel row are shown as their sum: 10 and 12 as 22, 5 and 5 as 10.
    s.values = {
        {"engineCount", 2},    {"clearedWithEngines1", 5}, {"clearedWithEngines2", 6},
        {"fuselageDrag", 111}, {"flapsDrag", 112},         {"gearDrag", 113},
        {"flapsLift", 114},    {"spoilerDrag", 115},       {"dryWeight", 50000},
        {"gearType", 256},     {"wingArea", 116},          {"crashResistance", 117},
        {"rollRate", 118},     {"pitchRate", 119},         {"yawRate", 120},
        {"mainFuelA", 10},     {"mainFuelB", 12},          {"auxFuelA", 5},
        {"auxFuelB", 5},       {"horsepower", 121},
    };
    return s;
}

// Everything in the current folder, with kind and size.
QStringList folderContents()
{
    QStringList contents;
    // Hidden and special entries are included, so that a stray temporary file would be noticed
    // too. The order by name makes two listings comparable.
    const auto entries = QDir::current().entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // One text for each entry, such as "BAD.AIR file 0" for an empty file. Contents are not read,
    // so tests that care about the bytes compare them separately.
    for (const QFileInfo& info : entries)
        contents
            << QStringLiteral("%1 %2 %3").arg(info.fileName()).arg(info.isDir() ? "folder" : "file").arg(info.size());
    return contents;
}

// As one std::string, a failed comparison prints as readable text.
std::string joined(const QStringList& list) { return list.join(QLatin1Char(' ')).toStdString(); }

// Cases of the tables below print as their names.
template <typename Case>
requires requires(const Case& c) { c.name; }
// The constraint limits this to types with a name member, which the case tables here have; without
// it the template would claim the printing of other types as well.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Written into the help file and looked for in the viewer, so the two cannot drift apart.
constexpr std::string_view helpSentence = "Every DONE writes at once.";

class Editor : public GuiTest {
protected:
    // Null for a page that has not been made, such as the notice before the first write.
    QWidget* page(PageId id) const { return navigator.page(id); }
    PageState state(PageId id) const { return navigator.state(id); }

    // An item view receives its mouse events on the viewport, and the item's position is counted
    // from there.
    void chooseByDoubleClick(const QString& name)
    {
        QTest::mouseDClick(fileList()->viewport(), Qt::LeftButton, {}, itemCentre(name));
    }

    // Writes a help file into a folder of its own and makes it the one F1 finds.
    void writeHelp()
    {
        // Replaces the whole list of folders, so an installed help file cannot be found first.
        navigator.help.folders = {helpFolder.path()};
        QFile help(helpFolder.filePath(QStringLiteral("vantorel4.hlp")));
        // A throw ends the test. An ASSERT would only leave this function, and the test would go
        // on without its help file.
        if (!help.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the help file");
        help.write("<html><body><h1>Help</h1><p>");
        // Written by length, since a string_view need not end in a zero byte.
        help.write(helpSentence.data(), static_cast<qint64>(helpSentence.size()));
        help.write("</p></body></html>");
    }

    // Apart from the aircraft folder, so the help file never turns up in a listing of it.
    QTemporaryDir helpFolder;

    // The pages that exist now. A QPointer becomes null when its widget is deleted, so a test can
    // close everything and then see whether the pages are really gone.
    std::vector<QPointer<QWidget>> openPages() const
    {
        std::vector<QPointer<QWidget>> pages;
        // Pages not yet made are left out; a pointer that is null from the start would pass the
        // later check without proof.
        for (const PageRow& p : pageTable())
            if (page(p.id))
                pages.emplace_back(page(p.id));
        return pages;
    }
};

// ---- Start and the file choice ----

TEST_F(Editor, startShowsOnlyTheFileChoiceAndF1DoesNothingYet)
{
    folder.write("FIRST.AIR", firstAircraft());
    // The help file is in place, so F1 doing nothing below is due to the missing flight page and
    // not to a missing file.
    writeHelp();
    navigator.start();

    EXPECT_EQ(visibleWindows(), QWidgetList{page(filepick)});
    EXPECT_EQ(state(filepick), PageState::shown);
    for (PageId id : {airpar, airpar2, colpar, filmod3}) {
        EXPECT_EQ(state(id), PageState::closed);
        EXPECT_EQ(page(id), nullptr);
    }
    EXPECT_FALSE(navigator.file().isOpen());

    pressKey(fileList(), Qt::Key_F1);
    EXPECT_EQ(navigator.help.viewer(), nullptr);
    // F1 is ignored silently here; it does not complain about the help either.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(visibleWindows(), QWidgetList{page(filepick)});
}

TEST_F(Editor, listsVisibleRegularAircraftFilesSortedWithoutRegardToCase)
{
    // Written out of order and in mixed case. Sorting by character code would put Zeta.AIR before
    // b.AIR, because capitals come first.
    for (const char* name : {"b.AIR", "Zeta.AIR", "c.Air", "A.air", ".hidden.AIR"})
        folder.write(name, firstAircraft());
    // A folder and a pipe with the right ending must be left out by their kind. The pipe matters
    // most: opening one to read can block until something writes to it.
    ASSERT_TRUE(QDir::current().mkdir(QStringLiteral("Folder.AIR")));
    ASSERT_EQ(::mkfifo("pipe.AIR", 0600), 0);
    folder.writeBytes("notes.txt", {1});
    // Contains .AIR, but not at the end.
    folder.writeBytes("plane.AIR.bak", {1});
    navigator.start();

    EXPECT_EQ(joined(fileList()->names()), "A.air b.AIR c.Air Zeta.AIR");
}

TEST_F(Editor, letterKeysMoveTheHighlightAndEnterOpensTheHighlightedFile)
{
    for (const char* name : {"Alpha.AIR", "Bravo.AIR", "Charlie.AIR"})
        folder.write(name, firstAircraft());
    navigator.start();

    // The list view's own keyboard search moves to the row that starts with the letter.
    QTest::keyClicks(fileList(), QStringLiteral("c"));
    const QModelIndex current = fileList()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.data().toString(), "Charlie.AIR");
    // Being current and being selected are separate in Qt, and Enter goes by the selection.
    EXPECT_TRUE(fileList()->selectionModel()->isSelected(current));
    EXPECT_EQ(state(airpar), PageState::closed);
    EXPECT_FALSE(navigator.file().isOpen());

    QTest::keyClick(fileList(), Qt::Key_Return);
    EXPECT_EQ(navigator.file().name(), "Charlie.AIR");
    EXPECT_EQ(state(airpar), PageState::shown);
}

TEST_F(Editor, enterKeypadEnterAndDoubleClickChooseTheFile)
{
    folder.write("FIRST.AIR", firstAircraft());
    folder.write("SECOND.AIR", secondAircraft());
    navigator.start();
    // clang-format off
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Enter", [&] { choose("SECOND.AIR", Qt::Key_Return); }},
        {"keypad Enter", [&] { choose("SECOND.AIR", Qt::Key_Enter); }},
        {"double-click", [&] { chooseByDoubleClick("SECOND.AIR"); }},
    };
    // clang-format on
    for (const auto& [how, choose] : ways) {
        // Each way starts from the file choice, so every pass ends by returning there. Inside the
        // loop, choose is the table's function and no longer the fixture's helper.
        SCOPED_TRACE(how);
        choose();
        EXPECT_EQ(navigator.file().name(), "SECOND.AIR");
        EXPECT_EQ(state(airpar), PageState::shown);
        EXPECT_EQ(state(filepick), PageState::hidden);
        EXPECT_EQ(visibleWindows(), QWidgetList{page(airpar)});
        // The second file's wing area, which shows that the highlighted file was opened and not
        // the first in the list. A number read from the file is shown with a blank in front.
        EXPECT_EQ(row(airpar, FieldId::wingArea).display->text(), " 116");
        press(airpar, Trigger::returnButton);
        ASSERT_EQ(state(filepick), PageState::shown);
    }
}

TEST_F(Editor, choosingWithNothingHighlightedDoesNothing)
{
    folder.write("FIRST.AIR", firstAircraft());
    folder.write("SECOND.AIR", secondAircraft());
    navigator.start();
    // clang-format off
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"double-click below the names",
         [&] {
             // Close to the lower edge of the viewport, under the two rows, where no item lies.
             QWidget* v = fileList()->viewport();
             QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(5, v->height() - 5));
         }},
        {"Enter once the highlight is taken away",
         [&] {
             // A Ctrl-click on a selected row deselects it but can leave it current, so Enter must
             // go by the selection. The check before Enter makes sure that state was reached.
             highlight("FIRST.AIR");
             QTest::mouseClick(fileList()->viewport(), Qt::LeftButton, Qt::ControlModifier, itemCentre("FIRST.AIR"));
             ASSERT_TRUE(fileList()->selectionModel()->selectedIndexes().isEmpty());
             QTest::keyClick(fileList(), Qt::Key_Return);
         }},
    };
    // clang-format on
    for (const auto& [attempt, run] : attempts) {
        SCOPED_TRACE(attempt);
        run();
        // The same after each attempt; the second also relies on the first having opened nothing.
        EXPECT_EQ(state(filepick), PageState::shown);
        EXPECT_EQ(state(airpar), PageState::closed);
        EXPECT_FALSE(navigator.file().isOpen());
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(Editor, anEmptyFolderListsNothingAndOnlyExitLeadsAnywhere)
{
    navigator.start();
    EXPECT_TRUE(fileList()->names().isEmpty());
    // The list has no row to act on, so Enter must neither open a page nor report an error.
    QTest::keyClick(fileList(), Qt::Key_Return);
    EXPECT_EQ(state(airpar), PageState::closed);
    EXPECT_TRUE(messages.empty());
    press(filepick, Trigger::exitButton);
    EXPECT_EQ(state(filepick), PageState::closed);
}

// A listed file that cannot be opened once it is chosen.
struct Unopenable {
    const char* name;
    bool empty; // written with no bytes at all
    void (*afterListing)(const QString& path); // what becomes of it once listed
};

// clang-format off
const Unopenable unopenables[] = {
    {"deletedAfterListing", false, [](const QString& path) { QFile::remove(path); }},
    {"folderInItsPlace", false,
     [](const QString& path) {
         // The file has to go first, since a folder cannot be made under a name that is taken.
         QFile::remove(path);
         QDir().mkdir(path);
     }},
    {"emptyFile", true, nullptr},
};
// clang-format on

class OpenFailure : public Editor, public testing::WithParamInterface<Unopenable> { };

TEST_P(OpenFailure, saysSoAndStaysOnTheFileChoiceWithNothingOpenOrCreated)
{
    const Unopenable& c = GetParam();
    folder.write("GOOD.AIR", firstAircraft());
    if (c.empty)
        folder.writeBytes("BAD.AIR", {});
    else
        folder.write("BAD.AIR", firstAircraft());
    navigator.start();
    // Run after the start, so BAD.AIR stays in the list although it can no longer be opened. The
    // empty file needs no change and has no function.
    if (c.afterListing)
        c.afterListing(folder.path("BAD.AIR"));
    // Taken after the change and before the choice, so any difference comes from the failed
    // opening, for example a deleted file created again.
    const QStringList contents = folderContents();

    choose("BAD.AIR");
    // Stops here if there is no message, because the next line reads the first one.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("BAD.AIR")) << messages[0].text.toStdString();
    EXPECT_EQ(state(filepick), PageState::shown);
    EXPECT_EQ(visibleWindows(), QWidgetList{page(filepick)});
    EXPECT_EQ(state(airpar), PageState::closed);
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_EQ(joined(folderContents()), joined(contents));
    // A beep belongs to a write; a failed opening gives a message instead.
    EXPECT_EQ(beeps, 0);

    // Nothing of the failure is left behind: the next choice works.
    choose("GOOD.AIR");
    EXPECT_EQ(state(airpar), PageState::shown);
    EXPECT_EQ(navigator.file().name(), "GOOD.AIR");
}

INSTANTIATE_TEST_SUITE_P(Editor, OpenFailure, testing::ValuesIn(unopenables),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Moving between pages ----

TEST_F(Editor, moreShowsTheJetPageOverTheHiddenFlightPageWithTheFileOpen)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");

    press(airpar, Trigger::more);
    EXPECT_EQ(state(airpar2), PageState::shown);
    // Hidden and not closed, so the page object stays.
    EXPECT_EQ(state(airpar), PageState::hidden);
    EXPECT_TRUE(navigator.file().isOpen());
}

TEST_F(Editor, returnFromTheJetPageClosesTheFileAndShowsTheFileChoice)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    press(airpar, Trigger::more);

    press(airpar2, Trigger::returnButton);
    EXPECT_EQ(state(filepick), PageState::shown);
    EXPECT_EQ(state(airpar2), PageState::closed);
    // The jet page's Return closes the jet page and the file but leaves the flight page hidden.
    // The next choice must therefore replace that page, which the NextFile tests check.
    EXPECT_EQ(state(airpar), PageState::hidden);
    EXPECT_FALSE(navigator.file().isOpen());
}

// The first file chosen, an entry typed into, then left by More and Return;
// the second chosen.
class NextFile : public Editor {
protected:
    void SetUp() override
    {
        // The bytes as written, to show later that the work on the second file left this one
        // alone.
        first = folder.write("FIRST.AIR", firstAircraft());
        folder.write("SECOND.AIR", secondAircraft());
        navigator.start();
        choose("FIRST.AIR");
        firstFlightPage = page(airpar);
        // Typed without DONE: it must not be written to the first file nor appear in the entry for
        // the second.
        type(row(airpar, FieldId::wingArea).entry, "999");
        // The way by the jet page leaves the old flight page hidden, with its text, when the next
        // file is chosen. Return on the flight page would close it instead.
        press(airpar, Trigger::more);
        press(airpar2, Trigger::returnButton);
        choose("SECOND.AIR");
        // Closed pages are gone after this, so firstFlightPage can tell whether the old one was
        // replaced.
        deleteClosedPages();
    }

    Bytes first;
    QPointer<QWidget> firstFlightPage;
};

TEST_F(NextFile, isOpenOnAFlightPagePreparedAfresh)
{
    EXPECT_EQ(navigator.file().name(), "SECOND.AIR");
    EXPECT_TRUE(firstFlightPage.isNull()) << "the hidden page was shown again instead of prepared afresh";
    EXPECT_EQ(row(airpar, FieldId::wingArea).entry->text(), "");
}

// Numbers show with a blank in front, the name and gear text without. Fuel shows as the sum of its
// two stored parts, 10 + 12 as 22, and the gear value 256 as RET.
TEST_F(NextFile, showsItsOwnValues)
{
    // clang-format off
    const std::pair<FieldId, const char*> secondShown[] = {
        {FieldId::engineCount, " 2"},    {FieldId::fuselageDrag, " 111"}, {FieldId::flapsDrag, " 112"},
        {FieldId::gearDrag, " 113"},     {FieldId::flapsLift, " 114"},    {FieldId::spoilerDrag, " 115"},
        {FieldId::dryWeight, " 50000"},  {FieldId::wingArea, " 116"},     {FieldId::rollRate, " 118"},
        {FieldId::pitchRate, " 119"},    {FieldId::yawRate, " 120"},      {FieldId::mainFuel, " 22"},
        {FieldId::auxFuel, " 10"},       {FieldId::crashResistance, " 117"}, {FieldId::horsepower, " 121"},
        {FieldId::gearType, "RET"},      {FieldId::name, "Second Plane"},
    };
    // clang-format on
    for (const auto& [field, text] : secondShown)
        EXPECT_EQ(row(airpar, field).display->text(), text) << aircraft::fieldLayout(field).name;
    EXPECT_EQ(find<QLabel>(airpar, "Label34")->text(), " 20"); // the name's capacity
}

TEST_F(NextFile, takesEveryDoneAtItsOwnLandmarksAndLeavesTheFirstAlone)
{
    struct Edit {
        FieldId field;
        const char* typed;
        // The stored values this DONE must change. One row can change several: the number of
        // engines also clears two others, and a fuel total is split in half, 620 into 310 and 310.
        samples::FieldValues stored;
    };
    // clang-format off
    const Edit edits[] = {
        {FieldId::engineCount, "4", {{"engineCount", 4}, {"clearedWithEngines1", 0}, {"clearedWithEngines2", 0}}},
        {FieldId::fuselageDrag, "301", {{"fuselageDrag", 301}}},
        {FieldId::flapsDrag, "302", {{"flapsDrag", 302}}},
        {FieldId::gearDrag, "303", {{"gearDrag", 303}}},
        {FieldId::flapsLift, "304", {{"flapsLift", 304}}},
        {FieldId::spoilerDrag, "305", {{"spoilerDrag", 305}}},
        {FieldId::dryWeight, "70000", {{"dryWeight", 70000}}},
        {FieldId::wingArea, "306", {{"wingArea", 306}}},
        {FieldId::rollRate, "307", {{"rollRate", 307}}},
        {FieldId::pitchRate, "308", {{"pitchRate", 308}}},
        {FieldId::yawRate, "309", {{"yawRate", 309}}},
        {FieldId::mainFuel, "620", {{"mainFuelA", 310}, {"mainFuelB", 310}}},
        {FieldId::auxFuel, "622", {{"auxFuelA", 311}, {"auxFuelB", 311}}},
        {FieldId::crashResistance, "312", {{"crashResistance", 312}}},
        {FieldId::horsepower, "313", {{"horsepower", 313}}}, // the second file holds "sim4n"
        {FieldId::name, "Jet", {}},
    };
    // clang-format on
    Stored all{.name = "Jet" + std::string(17, ' ')}; // in a name field of 20 bytes
    // The expected values pile up over the loop, and the file is compared once at the end, so each
    // write must also leave the earlier ones intact.
    for (const Edit& e : edits) {
        done(row(airpar, e.field), QString::fromUtf8(e.typed));
        all.values.insert(e.stored.begin(), e.stored.end());
    }
    click(gear().fixed);
    // The fixed button stores 0 where the second file held 256.
    all.values["gearType"] = 0;
    EXPECT_TRUE(sameBytes(folder.read("SECOND.AIR"), built(secondAircraft(), all)));
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), first));
    // One beep for each of the 16 edits and one for the gear button, 17 in all.
    EXPECT_EQ(beeps, static_cast<int>(std::size(edits)) + 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Editor, returnClosesTheFileAndShowsTheFileChoiceWithItsFirstList)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    // Kept to show that Return brings back the same window and does not build a new one.
    QWidget* fileChoice = page(filepick);
    choose("FIRST.AIR");
    QPointer<QWidget> flightPage = page(airpar);
    // Written after the listing; the list must still show just the first file on return, since it
    // is not read again.
    folder.write("LATER.AIR", firstAircraft());

    press(airpar, Trigger::returnButton);
    EXPECT_EQ(state(filepick), PageState::shown);
    EXPECT_EQ(page(filepick), fileChoice);
    EXPECT_EQ(visibleWindows(), QWidgetList{fileChoice});
    EXPECT_EQ(state(airpar), PageState::closed);
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_EQ(fileList()->names(), QStringList{"FIRST.AIR"});
    // Unlike the file choice, the flight page is deleted once it is closed.
    deleteClosedPages();
    EXPECT_TRUE(flightPage.isNull());
}

TEST_F(Editor, coloursAndBackKeepEveryTextOfTheFlightPage)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    type(row(airpar, FieldId::wingArea).entry, "175");
    type(nameRow().entry, "Kite");
    // All the texts of the page, the two typed but unwritten ones included.
    const auto before = texts(page(airpar));
    QWidget* flightPage = page(airpar);

    press(airpar, Trigger::colors);
    ASSERT_EQ(state(colpar), PageState::shown);
    EXPECT_EQ(state(airpar), PageState::hidden);
    // Left without DONE; closing the colours page must drop it and change nothing on the flight
    // page.
    type(row(colpar, FieldId::colourSlotA).entry, QStringLiteral("9"));
    press(colpar, Trigger::returnButton);

    EXPECT_EQ(state(colpar), PageState::closed);
    EXPECT_EQ(state(airpar), PageState::shown);
    // The same object was hidden and shown again, which is how its typed texts survive.
    EXPECT_EQ(page(airpar), flightPage);
    EXPECT_TRUE(navigator.file().isOpen());
    EXPECT_EQ(texts(page(airpar)), before);
    // Its remembered positions are still the ones it found.
    click(row(airpar, FieldId::wingArea).done);
    // The 175 typed before the visit is what gets written. "Kite" stays out of the file, because
    // the name's DONE was never pressed.
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), built(firstAircraft(), {.values = {{"wingArea", 175}}})));
}

// The frame's own close control.
struct FrameClose {
    const char* name;
    PageId closed; // reached from the flight page
    PageId shownAfter;
    // True for the colours page alone, which goes back to the flight page of the same file; the
    // other two lead to the file choice, which has no file open.
    bool fileOpenAfter;
};

// clang-format off
const FrameClose frameCloses[] = {
    {"onFlightPageActsAsReturn", airpar, filepick, false},
    {"onJetPageActsAsReturn", airpar2, filepick, false},
    {"onColoursPageActsAsReturn", colpar, airpar, true},
};
// clang-format on

class FrameCloseTest : public Editor, public testing::WithParamInterface<FrameClose> { };

TEST_P(FrameCloseTest, leadsWhereThePagesReturnLeads)
{
    const FrameClose& c = GetParam();
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    reach(c.closed);

    // close() sends the same close event to the page as the window's frame does.
    page(c.closed)->close();
    EXPECT_EQ(state(c.closed), PageState::closed);
    EXPECT_EQ(state(c.shownAfter), PageState::shown);
    // Exactly one page may be left on screen, so the closed one must not linger beside its
    // successor.
    EXPECT_EQ(visibleWindows(), QWidgetList{page(c.shownAfter)});
    EXPECT_EQ(navigator.file().isOpen(), c.fileOpenAfter);
}

INSTANTIATE_TEST_SUITE_P(Editor, FrameCloseTest, testing::ValuesIn(frameCloses),
                         [](const auto& test) { return std::string(test.param.name); });

// Ways the program ends.
struct Ending {
    const char* name;
    PageId on; // reached from the flight page, but for the file choice
    bool writeFirst; // write one value on the flight page first, which shows the notice
    bool byFrame; // the frame's close control instead of EXIT
};

// clang-format off
const Ending endings[] = {
    {"exitOnFileChoice", filepick, false, false},
    {"frameCloseOnFileChoice", filepick, false, true},
    {"exitOnFlightPageWithNoticeShowing", airpar, true, false},
    {"exitOnJetPageWithNoticeShowing", airpar2, true, false},
    {"exitOnColoursPage", colpar, false, false},
};
// clang-format on

class EndingTest : public Editor, public testing::WithParamInterface<Ending> { };

TEST_P(EndingTest, closesTheFileAndEveryPageAtOnce)
{
    const Ending& c = GetParam();
    // The bytes expected at the end; replaced below when the case writes first.
    Bytes bytes = folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    if (c.on != filepick)
        choose("FIRST.AIR");
    if (c.writeFirst) {
        done(row(airpar, FieldId::wingArea), "175");
        // Makes sure the notice is really up, because the program must be able to end without
        // anyone pressing OK.
        ASSERT_EQ(visibleNotices(), 1);
        bytes = built(firstAircraft(), {.values = {{"wingArea", 175}}});
    }
    reach(c.on);
    ASSERT_EQ(state(c.on), PageState::shown);
    // Collected while the pages still exist; once they are closed there would be nothing left to
    // watch.
    const auto pages = openPages();

    if (c.byFrame)
        page(c.on)->close();
    else
        press(c.on, Trigger::exitButton);

    expectEveryPageClosed();
    EXPECT_TRUE(visibleWindows().isEmpty());
    EXPECT_FALSE(navigator.file().isOpen());
    // Ending neither writes nor undoes anything; the file holds what the last DONE left.
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), bytes));
    EXPECT_TRUE(messages.empty());
    deleteClosedPages();
    for (const auto& p : pages)
        EXPECT_TRUE(p.isNull());
}

INSTANTIATE_TEST_SUITE_P(Editor, EndingTest, testing::ValuesIn(endings),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- The rows of the flight page ----

TEST_F(Editor, everyChangeOfAnEntryShowsInItsDisplayAndWritesNothing)
{
    const Bytes bytes = folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    // Numbers and the name alike: the display follows the typing before anything is checked.
    const FieldId fields[] = {FieldId::engineCount, FieldId::dryWeight, FieldId::horsepower, FieldId::name};
    for (const FieldId field : fields) {
        SCOPED_TRACE(aircraft::fieldLayout(field).name);
        const auto [entry, display, done] = row(airpar, field);
        type(entry, QStringLiteral("12"));
        EXPECT_EQ(display->text(), "12");
        // The entry takes letters too, and the display repeats them as they are; a value is not
        // judged while it is typed.
        type(entry, QStringLiteral("x"));
        EXPECT_EQ(display->text(), "12x");
        // Set by program, the text is replaced and not added to, and the display must follow this
        // way as well.
        entry->setText(QStringLiteral("345"));
        EXPECT_EQ(display->text(), "345");
        QGuiApplication::clipboard()->setText(QStringLiteral("9.5"));
        // With everything selected, the paste replaces "345" and does not add to it.
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(display->text(), "9.5");
        // Three strokes for the three characters of "9.5".
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(entry, Qt::Key_Backspace);
        // An emptied entry leaves the display empty; the value from the file does not come back.
        EXPECT_EQ(display->text(), "");
    }
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), bytes));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(page(filmod3), nullptr);
}

struct Probe {
    const char* name;
    HorsepowerKind kind;
};

// clang-format off
const Probe probes[] = {
    {"sim4n", HorsepowerKind::sim4n},
    {"sim5n", HorsepowerKind::sim5n},
    {"neither", HorsepowerKind::neither},
};
// clang-format on

class HorsepowerPosition : public Editor, public testing::WithParamInterface<Probe> { };

TEST_P(HorsepowerPosition, isReadAndWrittenWhereTheVersionTextSays)
{
    SamplePlan plan = firstAircraft();
    plan.horsepower = GetParam().kind;
    // Set explicitly, so the first check knows what to expect wherever the plan puts the
    // horsepower.
    plan.values["horsepower"] = 150;
    folder.write("FIRST.AIR", plan);
    navigator.start();
    choose("FIRST.AIR");
    EXPECT_EQ(row(airpar, FieldId::horsepower).display->text(), " 150");

    done(row(airpar, FieldId::horsepower), "222");
    // The expected file is built anew from the changed plan, so the builder decides the place. A
    // value written to another kind's position would differ in two spots.
    plan.values["horsepower"] = 222;
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), samples::buildAircraft(plan)));
}

INSTANTIATE_TEST_SUITE_P(Editor, HorsepowerPosition, testing::ValuesIn(probes),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Editor, withoutANameFieldTheNameIsNotWritten)
{
    const SamplePlan plan = firstAircraft();
    // With a capacity of 24 the name ends at byte 32 and the terminator takes bytes 33 and 34. The
    // line below changes byte 34, index 33 counted from 0, so the terminator is no longer there to
    // be found.
    Bytes bytes = samples::buildAircraft(plan);
    // The name's bytes are 9 to 8 + capacity; its terminator 0x00 0x04 follows.
    bytes.at(static_cast<std::size_t>(8 + plan.capacity + 2 - 1)) = 0x20;
    folder.writeBytes("NONAME.AIR", bytes);
    navigator.start();
    choose("NONAME.AIR");
    EXPECT_EQ(find<QLabel>(airpar, "Label34")->text(), "-8"); // the name's capacity
    EXPECT_EQ(nameRow().display->text(), "");

    // Typing is still possible; the refusal comes with DONE.
    done(nameRow(), "Kite");
    EXPECT_TRUE(sameBytes(folder.read("NONAME.AIR"), bytes));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("no name field was found"), Qt::CaseInsensitive))
        << messages[0].text.toStdString();
    // A refused write gives a message, with neither a beep nor a notice.
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(page(filmod3), nullptr);
    EXPECT_EQ(state(airpar), PageState::shown);
}

// ---- The notice ----

TEST_F(Editor, twoDonesShowOneNoticeAndBeepTwiceWithTheNoticeUp)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    std::vector<bool> noticeShownAtBeep;
    // Looks at the notice at the moment of each beep. A check after the clicks could not tell
    // whether the beep came before the notice.
    atBeep = [&] { noticeShownAtBeep.push_back(navigator.state(filmod3) == PageState::shown); };

    done(row(airpar, FieldId::wingArea), "175");
    done(row(airpar, FieldId::rollRate), "90");
    EXPECT_EQ(beeps, 2);
    // The second beep finds the notice still up from the first write, since nobody pressed OK.
    EXPECT_EQ(noticeShownAtBeep, (std::vector<bool>{true, true}));
    EXPECT_EQ(visibleNotices(), 1);
    ASSERT_NE(page(filmod3), nullptr);
    EXPECT_EQ(find<QLabel>(filmod3, "Label1")->text(), "  FILE MODIFIED");
    EXPECT_EQ(navigation(filmod3, Trigger::ok)->text(), "OK");
}

TEST_F(Editor, theNoticeIsTheActiveWindowWithTheFocusOnOk)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    done(row(airpar, FieldId::wingArea), "175");

    QWidget* notice = page(filmod3);
    ASSERT_NE(notice, nullptr);
    QPushButton* ok = navigation(filmod3, Trigger::ok);
    // Activation takes time, so the checks on the active window and the focus come after this
    // wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(notice));
    EXPECT_EQ(QApplication::activeWindow(), notice);
    // The first check asks which control the notice would give the focus to, the second which
    // control has it now.
    EXPECT_EQ(notice->focusWidget(), ok);
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

// The page under it still takes input and writes, and the write brings the
// notice back to the front.
TEST_F(Editor, thePageUnderTheNoticeStillWritesAndBringsTheNoticeBack)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    done(row(airpar, FieldId::wingArea), "175");
    QWidget* notice = page(filmod3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(notice));

    // A modal notice would block the page below, and the rest of this test relies on that page
    // taking input.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    page(airpar)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page(airpar)));
    done(row(airpar, FieldId::pitchRate), "95");
    // After the write the display shows the stored number, with its blank in front, in place of
    // the typed text.
    EXPECT_EQ(row(airpar, FieldId::pitchRate).display->text(), " 95");
    // The flight page was made active above, so the notice can only be active again because the
    // write raised it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(notice));
    EXPECT_EQ(QApplication::focusWidget(), navigation(filmod3, Trigger::ok));
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"),
                          built(firstAircraft(), {.values = {{"wingArea", 175}, {"pitchRate", 95}}})));
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(visibleNotices(), 1);
}

struct Dismissal {
    const char* name;
    // Gets the OK button itself, so each case is just a way of pressing it.
    void (*dismiss)(QPushButton* ok);
};

// clang-format off
const Dismissal dismissals[] = {
    {"okClicked", [](QPushButton* ok) { QTest::mouseClick(ok, Qt::LeftButton); }},
    {"spaceBar", [](QPushButton* ok) { QTest::keyClick(ok, Qt::Key_Space); }},
    {"enter", [](QPushButton* ok) { QTest::keyClick(ok, Qt::Key_Return); }},
};
// clang-format on

class NoticeDismissal : public Editor, public testing::WithParamInterface<Dismissal> { };

TEST_P(NoticeDismissal, hidesTheNoticeAndTheNextWriteShowsTheSameAgain)
{
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    done(row(airpar, FieldId::wingArea), "175");
    QWidget* notice = page(filmod3);

    GetParam().dismiss(navigation(filmod3, Trigger::ok));
    EXPECT_EQ(state(filmod3), PageState::hidden);
    EXPECT_EQ(visibleNotices(), 0);
    // Nothing new is typed; a click on DONE writes all the same and so brings the notice up.
    click(row(airpar, FieldId::wingArea).done);
    // The same object as before: OK hides the notice and does not delete it.
    EXPECT_EQ(page(filmod3), notice);
    EXPECT_EQ(visibleNotices(), 1);
}

INSTANTIATE_TEST_SUITE_P(Editor, NoticeDismissal, testing::ValuesIn(dismissals),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Help ----

TEST_F(Editor, f1OnceTheFlightPageWasPreparedOpensTheHelpOnAnyPage)
{
    folder.write("FIRST.AIR", firstAircraft());
    writeHelp();
    navigator.start();
    choose("FIRST.AIR");

    pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
    ASSERT_NE(navigator.help.viewer(), nullptr);
    EXPECT_TRUE(navigator.help.viewer()->isVisible());
    EXPECT_TRUE(navigator.help.viewer()->toPlainText().contains(QString::fromUtf8(helpSentence)));
    // Hidden here so that its being visible later comes from the second F1 and not from this one.
    navigator.help.viewer()->hide();

    press(airpar, Trigger::returnButton);
    // The same key on the same page did nothing before a file was first chosen; now the help is
    // ready and stays so after the file is closed.
    pressKey(fileList(), Qt::Key_F1);
    EXPECT_TRUE(navigator.help.viewer()->isVisible());
    EXPECT_TRUE(messages.empty());

    press(filepick, Trigger::exitButton); // leaves no window, the help's neither
    EXPECT_TRUE(visibleWindows().isEmpty());
}

TEST_F(Editor, theHelpFollowsNoLinkOutOfIt)
{
    folder.write("FIRST.AIR", firstAircraft());
    writeHelp();
    navigator.start();
    choose("FIRST.AIR");
    pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
    QTextBrowser* help = navigator.help.viewer();
    ASSERT_NE(help, nullptr);
    const QUrl source = help->source();

    // A local file, a web address, a neighbouring file and a part this help does not have: none of
    // them may change what is shown.
    for (const char* link : {"file:///etc/passwd", "http://example.org/", "other.html", "#contents"}) {
        SCOPED_TRACE(link);
        // The help text has no links to click, so the signal that a click would send is sent
        // directly.
        emit help->anchorClicked(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(help->source(), source);
        EXPECT_TRUE(help->toPlainText().contains(QString::fromUtf8(helpSentence)));
    }
}

// Each link of the contents leads to its part, by the mouse and by Tab and
// Return, the part's heading then at the top of the window.
TEST_F(Editor, theHelpsLinksGoWhereTheySay)
{
    QString page = QStringLiteral("<p><a href=\"#second\">To the second</a> <a href=\"#third\">To the third</a></p>");
    for (const char* part : {"first", "second", "third"}) {
        page += QStringLiteral("<h2><a name=\"%1\"></a>The %1 part</h2>").arg(QLatin1String(part));
        // Long enough that the parts do not fit in the window together; otherwise a heading could
        // not be scrolled to the top.
        for (int i = 0; i < 40; ++i)
            page += QStringLiteral("<p>Of the %1 part.</p>").arg(QLatin1String(part));
    }
    navigator.help.folders = {helpFolder.path()};
    QFile help(helpFolder.filePath(QStringLiteral("vantorel4.hlp")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write(page.toUtf8());
    help.close();
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
    QTextBrowser* viewer = navigator.help.viewer();
    ASSERT_NE(viewer, nullptr);
    // The positions and clicks below need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    const QUrl source = viewer->source();

    // The search ignores case and starts at the beginning, so it finds the heading "The third
    // part" before the paragraphs that repeat the words. The cursor returned has the found text
    // selected.
    const auto cursorAt = [&](const QString& text) { return viewer->document()->find(text); };
    // How far the heading stands below the window's top; scrolled to, it is
    // at the top, as far as the document goes on below it.
    const auto headingTop = [&](const QString& heading) { return viewer->cursorRect(cursorAt(heading)).top(); };
    const int lineHeight = viewer->fontMetrics().height();
    const auto isAtTheTop = [&](const QString& heading) {
        const int top = headingTop(heading);
        return top >= 0 && top < 2 * lineHeight;
    };
    // The third heading must begin below the window, or the later check could pass without any
    // scrolling.
    ASSERT_GT(headingTop(QStringLiteral("The third part")), viewer->viewport()->height());

    // The mouse, on the second link's words.
    QTextCursor onWords(viewer->document());
    // Three characters in, past "To ", so the click lands well inside the link.
    onWords.setPosition(cursorAt(QStringLiteral("To the third")).selectionStart() + 3);
    ASSERT_EQ(viewer->verticalScrollBar()->value(), 0);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, viewer->cursorRect(onWords).center());
    EXPECT_GT(viewer->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(isAtTheTop(QStringLiteral("The third part"))) << headingTop(QStringLiteral("The third part"));

    // The keyboard, from the top: Tab to the first link, Return to follow it.
    viewer->verticalScrollBar()->setValue(0);
    // A fresh cursor stands at the start of the document, so Tab begins with the first link and
    // not after the one just clicked.
    viewer->setTextCursor(QTextCursor(viewer->document()));
    pressKey(viewer, QKeyCombination(Qt::Key_Tab));
    pressKey(viewer, QKeyCombination(Qt::Key_Return));
    // The first link in the contents leads to the second part, so this also shows that Tab did not
    // skip one.
    EXPECT_TRUE(isAtTheTop(QStringLiteral("The second part"))) << headingTop(QStringLiteral("The second part"));
    // Going to a part moves within the document; the source must stay what it was.
    EXPECT_EQ(viewer->source(), source);
}

TEST_F(Editor, f1NeverShowsAHelpFileFromTheAircraftFolder)
{
    folder.write("FIRST.AIR", firstAircraft());
    QFile planted(folder.path(QStringLiteral("vantorel4.hlp")));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("<p>Planted</p><a href=\"file:///etc/passwd\">x</a>");
    planted.close();
    navigator.start();
    choose("FIRST.AIR");
    // The fixture's default folders have to leave out the aircraft folder, or the test would prove
    // nothing.
    ASSERT_FALSE(navigator.help.folders.contains(QDir::currentPath()));

    pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
    // Whether there is a viewer depends on whether the default folders hold a help file; in both
    // cases the planted text must not appear.
    if (navigator.help.viewer()) {
        EXPECT_FALSE(navigator.help.viewer()->toPlainText().contains(QStringLiteral("Planted")));
    }
    // Now a proper help file can be found, and it must be preferred while the planted one still
    // lies in the aircraft folder.
    writeHelp();
    pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
    ASSERT_NE(navigator.help.viewer(), nullptr);
    EXPECT_FALSE(navigator.help.viewer()->toPlainText().contains(QStringLiteral("Planted")));
    EXPECT_TRUE(navigator.help.viewer()->toPlainText().contains(QString::fromUtf8(helpSentence)));
}

TEST_F(Editor, f1WithoutTheHelpFileSaysSo)
{
    folder.write("FIRST.AIR", firstAircraft());
    // The folder exists but stays empty, because writeHelp() is not called.
    navigator.help.folders = {helpFolder.path()};
    navigator.start();
    choose("FIRST.AIR");

    pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("vantorel4.hlp"))) << messages[0].text.toStdString();
    // The viewer may never have been made or may be there unseen; either is right as long as no
    // empty window shows.
    EXPECT_TRUE(navigator.help.viewer() == nullptr || !navigator.help.viewer()->isVisible());
    EXPECT_EQ(state(airpar), PageState::shown);
}

// ---- The seams' real forms ----

TEST_F(Editor, theRealBeepAndMessageBoxServeTheEditor)
{
    // Both are switched to the real ones for this test, so the beeps and messages are not checked
    // by the fixture's records but by what is on screen.
    realBeep = true;
    realMessageBoxes = true;
    Bytes bytes = folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");

    const RowControls wingArea = row(airpar, FieldId::wingArea);
    done(wingArea, "175");
    bytes = built(firstAircraft(), {.values = {{"wingArea", 175}}});
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), bytes));
    EXPECT_EQ(visibleNotices(), 1);

    // done() adds to what the entry holds, so without this the value would be "17540000".
    wingArea.entry->clear();
    // Wing area does not take 40000, although dry weight takes 70000 in another test.
    done(wingArea, "40000");
    // Still the bytes of the first write; the refused value changed nothing.
    EXPECT_TRUE(sameBytes(folder.read("FIRST.AIR"), bytes));
    const auto boxes = visibleMessageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("Wing Area"))) << boxes[0]->text().toStdString();
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("nothing was written")));
    // The box names fields and typed text, which must not be read as markup.
    EXPECT_EQ(boxes[0]->textFormat(), Qt::PlainText);
    // The user can go on working on the page while the box is open.
    EXPECT_EQ(boxes[0]->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Watches whether the box is deleted on closing, so that boxes do not pile up over a long
    // session.
    QPointer<QMessageBox> box = boxes[0];
    box->close();
    deleteClosedPages();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(state(airpar), PageState::shown);
}

TEST_F(Editor, exitEndsAtOnceWhileAMessageBoxShows)
{
    realMessageBoxes = true;
    folder.write("FIRST.AIR", firstAircraft());
    navigator.start();
    choose("FIRST.AIR");
    // A refused value, used here just to have a box open.
    done(row(airpar, FieldId::wingArea), "40000");
    ASSERT_EQ(visibleMessageBoxes().size(), 1);
    QPointer<QMessageBox> box = visibleMessageBoxes().first();

    // The box is not modal, so EXIT can be pressed with it still open.
    press(airpar, Trigger::exitButton);
    expectEveryPageClosed();
    EXPECT_FALSE(navigator.file().isOpen());
    deleteClosedPages();
    // Hiding the box would not do: it must be deleted with the pages, or it could outlive the
    // editor.
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(visibleWindows().isEmpty());
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
