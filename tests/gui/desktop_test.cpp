// What a desktop has taught users to expect where the pages say nothing:
// Enter on buttons and entries, leaving an entry without writing, the
// list's highlight, each page's focus order, labels that never read markup,
// the notice above its page, the help window's keys and size, and a list
// that says why it is empty.

#include "gui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include <ostream>
#include <string>
#include <vector>

// The pages by name, as failures and test names print them.
constexpr const char* pageNames[] = {"filepick", "airpar", "airpar2", "colpar", "filmod3"};

// Found by argument lookup, so not in a namespace.
void PrintTo(PageId page, std::ostream* os) { *os << pageNames[static_cast<int>(page)]; }

namespace {

using guitest::built;
using guitest::Bytes;
using guitest::sameBytes;
using guitest::Stored;
using guitest::tabRound;
using enum PageId;

using aircraft::FieldId;

// key() delivers the press and release straight to the widget it is given, so these tests need no
// active window for their Enters to arrive. Tests that depend on real focus wait for the window to
// become active first.
class Desktop : public guitest::GuiTest {
protected:
    static void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
};

// ---- Keys ----

TEST_F(Desktop, TheFirstNameIsTrulyHighlightedSoEnterOpensIt)
{
    // Two files, so that opening A.AIR below shows which row Enter took.
    folder.write(QStringLiteral("A.AIR"), {});
    folder.write(QStringLiteral("B.AIR"), {});
    navigator.start();
    const QModelIndex first = fileList()->model()->index(0, 0);
    // In Qt a row can be current, with no more than a focus frame, and still not be selected. Both
    // are checked, because the user sees the selection as the highlight.
    EXPECT_EQ(fileList()->currentIndex(), first);
    EXPECT_EQ(fileList()->selectionModel()->selectedIndexes(), QModelIndexList{first});
    key(fileList(), Qt::Key_Return);
    EXPECT_EQ(navigator.state(airpar), PageState::shown);
    EXPECT_EQ(navigator.file().name(), "A.AIR");
}

TEST_F(Desktop, EnterOnAFocusedButtonPressesIt)
{
    // The main Enter and the keypad's are different key codes in Qt, so a handler for one misses
    // the other. Each goes through the whole round: choose, press, dismiss, return.
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(enter == Qt::Key_Return ? "Enter" : "keypad Enter");
        // Written anew in each pass, so the second pass does not start from the gear value the
        // first one stored.
        folder.write(QStringLiteral("A.AIR"), {});
        // True in the first pass alone. In the second, the Return button has already brought the
        // file choice back, with A.AIR still highlighted for Enter to open.
        if (navigator.state(filepick) == PageState::closed)
            navigator.start();
        key(fileList(), enter);
        ASSERT_EQ(navigator.state(airpar), PageState::shown);

        // This press writes the gear type at once, which beeps and puts up the notice that the
        // next key dismisses.
        key(gear().fixed, enter);
        EXPECT_EQ(gear().display->text(), QStringLiteral("FIX"));
        key(navigation(filmod3, Trigger::ok), enter); // the notice's OK keeps its Enter
        EXPECT_EQ(navigator.state(filmod3), PageState::hidden);
        key(navigation(airpar, Trigger::returnButton), enter);
        EXPECT_EQ(navigator.state(filepick), PageState::shown);
        EXPECT_EQ(navigator.state(airpar), PageState::closed);
    }
    // One beep for each pass's gear write; the Enters on OK, on Return and in the list add none.
    EXPECT_EQ(beeps, 2);
}

TEST_F(Desktop, EnterInAnEntryPressesItsRowsDone)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);

    type(row(airpar, FieldId::wingArea).entry, QStringLiteral("321"));
    key(row(airpar, FieldId::wingArea).entry, Qt::Key_Return);
    // The whole file is compared with a freshly built one in which 321 is the single difference,
    // so a write to a wrong place fails too.
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), built({}, {.values = {{"wingArea", 321}}})));
    type(nameRow().entry, QStringLiteral("Osprey"));
    key(nameRow().entry, Qt::Key_Enter);
    // The stored name is filled up with blanks to the field's length: the 6 letters of "Osprey"
    // and 18 blanks make 24. The wing area from the first Enter must still be there.
    const Stored both{.values = {{"wingArea", 321}}, .name = "Osprey" + std::string(18, ' ')};
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), built({}, both)));
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Desktop, AStrayEnterWritesNothingOnlyTypingSinceTheLastDoneDoes)
{
    const guitest::Bytes opened = folder.write(QStringLiteral("A.AIR"), {});
    // Writing the number of engines also sets both cleared values to 0, so the expected file
    // changes in three places for one DONE.
    auto engines = [](int count) {
        return built({}, {.values = {{"engineCount", count}, {"clearedWithEngines1", 0}, {"clearedWithEngines2", 0}}});
    };
    navigator.start();
    key(fileList(), Qt::Key_Return); // the first Enter of two opens the file ...
    QLineEdit* entry = row(airpar, FieldId::engineCount).entry;
    // Asks the page for its focus widget, not the application, so the answer holds even while the
    // window is not active.
    ASSERT_EQ(navigator.page(airpar)->focusWidget(), entry);
    key(entry, Qt::Key_Return); // ... and the second lands in No. of Engines
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), opened));
    EXPECT_EQ(beeps, 0);

    type(entry, QStringLiteral("3"));
    key(entry, Qt::Key_Return);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), engines(3)));
    // The entry still holds "3", but nothing was typed since the write, so the count of beeps
    // stays at 1.
    key(entry, Qt::Key_Enter); // the DONE used the typing up
    EXPECT_EQ(beeps, 1);

    // Removes the "3" left in the entry; type() adds to what is there, and without this the entry
    // would read "32".
    key(entry, Qt::Key_Backspace);
    type(entry, QStringLiteral("2"));
    key(entry, Qt::Key_Return);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), engines(2)));
    // A click on DONE writes whether or not there was typing.
    click(row(airpar, FieldId::engineCount).done);
    // The Enter after "3", the Enter after "2" and the click make three writes; the two stray
    // Enters add nothing.
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(messages.empty());
}

// Leaving an entry is no DONE, however it is left.
struct Leaving {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Gets the entry being edited and a second one to go to; each case uses the one it needs. A
    // plain function pointer, so the lambdas in the table cannot capture anything.
    void (*leave)(QLineEdit* edited, QLineEdit* another);
};

// Without this, googletest would print a failing case as the raw bytes of the struct.
void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

const Leaving leavings[] = {
    {"tab", [](QLineEdit* edited, QLineEdit*) { QTest::keyClick(edited, Qt::Key_Tab); }},
    {"clickOnAnotherEntry", [](QLineEdit*, QLineEdit* another) { QTest::mouseClick(another, Qt::LeftButton); }},
};

class LeavingAnEditedEntry : public Desktop, public testing::WithParamInterface<Leaving> { };

TEST_P(LeavingAnEditedEntry, writesNothingAndBeepsNot)
{
    const Bytes before = folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);
    QLineEdit* wingArea = row(airpar, FieldId::wingArea).entry;
    QLineEdit* rollRate = row(airpar, FieldId::rollRate).entry;
    // Typed as a user types: into the entry that has the focus.
    wingArea->window()->activateWindow();
    // A window becomes active some time after it is asked to, and hasFocus() is true only inside
    // an active window, so the wait comes before the focus is set.
    ASSERT_TRUE(QTest::qWaitForWindowActive(wingArea->window()));
    wingArea->setFocus();
    ASSERT_TRUE(wingArea->hasFocus());
    QTest::keyClicks(wingArea, QStringLiteral("321"));

    GetParam().leave(wingArea, rollRate);
    // Unless the focus has really gone, the unchanged file below would prove nothing about
    // leaving.
    ASSERT_FALSE(wingArea->hasFocus());
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), before));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(messages.empty());
    // The notice page is first made by a write, so a null page shows that there was none, not even
    // one dismissed since.
    EXPECT_EQ(navigator.page(filmod3), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pages, LeavingAnEditedEntry, testing::ValuesIn(leavings),
                         [](const testing::TestParamInfo<Leaving>& test) { return std::string(test.param.name); });

// Texts from files and typed entries are never read as markup, on any page.
class EveryLabel : public Desktop, public testing::WithParamInterface<PageId> { };

TEST_P(EveryLabel, showsPlainText)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    // The file choice is tested as it stands after the start; the other pages need an open file.
    if (GetParam() != filepick)
        key(fileList(), Qt::Key_Return);
    // The notice exists only after a write. A click on DONE writes even with nothing typed, so
    // this is enough to bring it up.
    if (GetParam() == filmod3)
        click(row(airpar, FieldId::wingArea).done);
    reach(GetParam());
    ASSERT_EQ(navigator.state(GetParam()), PageState::shown);

    const QList<QLabel*> labels = navigator.page(GetParam())->findChildren<QLabel*>();
    // With no labels found, the loop below would pass without checking anything.
    ASSERT_FALSE(labels.isEmpty());
    // A QLabel's default format guesses from the text whether it is markup, so each label must be
    // set to plain text explicitly.
    for (const QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// Uses the page's number as an index, so pageNames must keep the order of PageId.
std::string pageName(const testing::TestParamInfo<PageId>& info) { return pageNames[static_cast<int>(info.param)]; }

INSTANTIATE_TEST_SUITE_P(Pages, EveryLabel, testing::Values(filepick, airpar, airpar2, colpar, filmod3), pageName);

// Each page opens on its first control and Tab goes round its controls in
// this order.
struct FocusOrder {
    const char* name;
    // The page to reach, from the flight page unless it is the file choice itself.
    PageId page;
    // Object names in Tab order, the control focused on opening first. The first is not repeated
    // at the end; the test adds it.
    QStringList order;
};

void PrintTo(const FocusOrder& c, std::ostream* os) { *os << c.name; }

// Each slot's entry is followed by its button, whose number is one higher: slot 1 gives Text1 and
// Command2, slot 11 gives Text11 and Command12. With the last two buttons that makes 24 names.
QStringList colourSlotOrder()
{
    QStringList order;
    for (int slot = 1; slot <= 11; ++slot)
        order << QStringLiteral("Text%1").arg(slot) << QStringLiteral("Command%1").arg(slot + 1);
    return order << "Command13"
                 << "Command1";
}

// clang-format off
const FocusOrder focusOrders[] = {
    {"fileChoice", filepick, {"File1", "Command1"}},
    {"flightPage", airpar, {
        "Text1",  "Command2",  "Text2",  "Command3",  "Text4",  "Command6",  "Text5",     "Command7",
        "Text6",  "Command8",  "Command4", "Command21",                                              // column 1, gear
        "Text7",  "Command9",  "Text8",  "Command10", "Text9",  "Command11", "Text10",    "Command12",
        "Text11", "Command13",                                                                        // column 2
        "Text12", "Command14", "Text13", "Command15", "Text14", "Command16", "Text15",    "Command17",
        "Text16", "Command18",                                                                        // column 3
        "Text17", "Command19", "Command22", "Command20", "Command5", "Command1",                       // name, ways out
    }},
    {"jetPage", airpar2, {"Text1", "Command2", "Text2", "Command3", "Text3", "Command4", "Command5", "Command1"}},
    {"coloursPage", colpar, colourSlotOrder()},
};
// clang-format on

class FocusOrders : public Desktop, public testing::WithParamInterface<FocusOrder> { };

TEST_P(FocusOrders, startOnTheFirstControlAndTabRoundInTheGivenOrder)
{
    const FocusOrder& c = GetParam();
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    if (c.page != filepick)
        choose(QStringLiteral("A.AIR"));
    reach(c.page);
    QWidget* page = navigator.page(c.page);
    // The application has no focus widget until one of its windows is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    EXPECT_EQ(QApplication::focusWidget(), find(c.page, qPrintable(c.order.first())));
    // Takes as many Tabs as there are controls, so the walk must end where it began: File1,
    // Command1, File1 for the file choice. A control missing from the table would shift the names
    // and fail.
    EXPECT_EQ(tabRound(page, c.order.size()), c.order + QStringList{c.order.first()});
}

INSTANTIATE_TEST_SUITE_P(Pages, FocusOrders, testing::ValuesIn(focusOrders),
                         [](const testing::TestParamInfo<FocusOrder>& test) { return std::string(test.param.name); });

// ---- Windows ----

TEST_F(Desktop, TheNoticeStaysAboveThePageThatShowedIt)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);
    reach(colpar);
    click(row(colpar, FieldId::colourSlotA).done);
    ASSERT_EQ(navigator.state(filmod3), PageState::shown);
    // The window system keeps a transient window above its parent, so the parent must be the page
    // that wrote.
    EXPECT_EQ(navigator.page(filmod3)->windowHandle()->transientParent(), navigator.page(colpar)->windowHandle());

    press(colpar, Trigger::returnButton); // back to the flight page, and a write there
    click(row(airpar, FieldId::wingArea).done);
    // The notice was not dismissed in between, so its parent must change from the colours page to
    // the flight page on this second write.
    EXPECT_EQ(navigator.page(filmod3)->windowHandle()->transientParent(), navigator.page(airpar)->windowHandle());
}

TEST_F(Desktop, TheNoticeIsMadeATransientOfItsPageBeforeTheWindowSystemSeesIt)
{
    // The window system learns a window's transient parent as it is mapped.
    struct AtShow : QObject {
        // The notice's parent at each of its Show events, in order; a null here means it was shown
        // before it had one.
        std::vector<QWindow*> parents;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Installed on the application, the filter sees the events of every object, so the
            // cast picks out the notice.
            if (event->type() == QEvent::Show)
                if (auto* notice = qobject_cast<FilMod3*>(watched))
                    parents.push_back(notice->windowHandle()->transientParent());
            // Returning true would swallow the events and nothing would be shown.
            return false;
        }
    } atShow;
    qApp->installEventFilter(&atShow);
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);
    click(row(airpar, FieldId::wingArea).done);
    reach(colpar); // the notice stays shown, over the flight page, hidden now
    click(row(colpar, FieldId::colourSlotA).done);
    qApp->removeEventFilter(&atShow);
    // Two entries, one for each write. The notice was already visible at the second, so it has to
    // be hidden and shown anew; a change of parent alone would record nothing.
    const std::vector<QWindow*> wanted
        = {navigator.page(airpar)->windowHandle(), navigator.page(colpar)->windowHandle()};
    EXPECT_EQ(atShow.parents, wanted);
    // Showing it again must not leave a second notice behind.
    EXPECT_EQ(guitest::visibleNotices(), 1);
    // X11 gives WM_TRANSIENT_FOR only to dialogs, tools and popups.
    EXPECT_EQ(navigator.page(filmod3)->windowHandle()->type(), Qt::Dialog);
    EXPECT_TRUE(navigator.page(filmod3)->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(Desktop, TheHelpWindowFitsTheScreenAndClosesOnEscAndCtrlW)
{
    QTemporaryDir helpFolder;
    QFile help(QDir(helpFolder.path()).filePath(QStringLiteral("vantorel4.hlp")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<h1>Help</h1>");
    // Closing writes out the buffered text before the viewer reads the file.
    help.close();
    // Replaces the search folders, so no other help file can be found in place of this one.
    navigator.help.folders = {helpFolder.path()};
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);

    const QKeyCombination closers[]
        = {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)};
    for (QKeyCombination closer : closers) {
        // Opens the window again in the second pass, after the first key has closed it.
        pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
        QTextBrowser* viewer = navigator.help.viewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->isVisible());
        // The available area leaves out panels and docks, and the window's frame is counted in, so
        // a title bar off the screen fails too.
        const QRect room = viewer->screen()->availableGeometry();
        EXPECT_TRUE(room.contains(viewer->frameGeometry()))
            << "room " << room.width() << "x" << room.height() << ", window " << viewer->frameGeometry().width() << "x"
            << viewer->frameGeometry().height() << " at " << viewer->frameGeometry().x() << ","
            << viewer->frameGeometry().y() << ", room at " << room.x() << "," << room.y();
        pressKey(viewer, closer);
        EXPECT_FALSE(viewer->isVisible());
    }
}

// ---- An empty list ----

TEST_F(Desktop, AnEmptyListSaysWhichFolderItShowsAndHowToOpenAnother)
{
    navigator.start();
    auto* list = find<FileList>(filepick, "File1");
    ASSERT_TRUE(list->names().isEmpty());
    // The path is compared with the system's own separators, as a user would read it.
    EXPECT_TRUE(list->emptyText().contains(QDir::toNativeSeparators(QDir::currentPath())));
    EXPECT_TRUE(list->emptyText().contains(QStringLiteral("file manager")));

    // The text is drawn, in grey, in the list itself.
    const QImage drawn = list->viewport()->grab().toImage();
    // The pixels are compared with the list's own base colour, so the count does not depend on a
    // light ground being white.
    const QColor ground = list->palette().color(QPalette::Base);
    int inked = 0;
    // Counts pixels that differ from the ground, are darker than 150 of 255, and are nearly
    // neutral. A grey of 120, 120, 120 counts; a blue of 48, 140, 198 is dark enough at 117 but
    // its red and blue lie 150 apart.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (QColor c = drawn.pixelColor(x, y); c != ground && qGray(c.rgb()) < 150 && qAbs(c.red() - c.blue()) < 20)
                ++inked;
    // The threshold keeps a few dark pixels at an edge from passing for text.
    EXPECT_GT(inked, 50);
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
