// What a screen reader hears of the pages: the accessible names and
// descriptions of the rows, the gear, the chart and the help; the notice of
// every write as an alert that says what was written; and what the title
// tells of an undo, a redo or another program's change, as a notification
// when it happens.
#include "gui_fixture.h"

#include "filepick.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using aircraft::FieldId;
using enum PageId;

// ---- Screen readers ----

struct Heard {
    QAccessible::Event type;
    QObject* object;
    QAccessible::Role role; // as they were when it was heard
    QString name;
};
std::vector<Heard> heard; // by the update handler, which takes no context

class ScreenReader : public guitest::GuiTest {
protected:
    ScreenReader()
    {
        heard.clear();
        // As a screen reader would: the platform's accessibility made active,
        // and every update caught on its way to it.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            QAccessibleInterface* i = e->accessibleInterface();
            heard.push_back({e->type(), e->object(), i ? i->role() : QAccessible::NoRole,
                             i ? i->text(QAccessible::Name) : QString()});
        });
    }
    ~ScreenReader() override
    {
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    }
    static void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    static QString said(QObject* o, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(o)->text(t); }
    static long times(QAccessible::Event type, QObject* o)
    {
        return std::count_if(heard.begin(), heard.end(),
                             [&](const Heard& h) { return h.type == type && h.object == o; });
    }
    // The notifications that appeared since the last call, as a screen
    // reader speaks them on their appearance: by their names then.
    static std::vector<Heard> notifications()
    {
        std::vector<Heard> shown;
        std::copy_if(heard.begin(), heard.end(), std::back_inserter(shown), [](const Heard& h) {
            return h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification;
        });
        heard.clear();
        return shown;
    }
};

TEST_F(ScreenReader, HearsWhichDoneItIsTheValuesAndEveryWriteAsAnAlert)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);
    const guitest::RowControls wing = row(airpar, FieldId::wingArea);
    EXPECT_EQ(said(wing.done, QAccessible::Name), "DONE: Wing Area");
    EXPECT_EQ(wing.done->text(), "DONE");
    EXPECT_EQ(wing.done->objectName(), "Command11");
    EXPECT_EQ(said(nameRow().done, QAccessible::Name), "DONE: New Name");
    EXPECT_EQ(said(wing.entry, QAccessible::Name), "Wing Area");
    EXPECT_EQ(said(wing.entry, QAccessible::Description), "Shown: " + wing.display->text().trimmed());

    type(wing.entry, QStringLiteral("175"));
    EXPECT_EQ(said(wing.entry, QAccessible::Description), "Shown: 175");
    EXPECT_GE(times(QAccessible::DescriptionChanged, wing.entry), 1) << heard.size() << " events heard";

    // Each write is an alert of the notice, shown or already showing, named
    // by what was written; its own words stay as they are.
    click(wing.done);
    QWidget* notice = navigator.page(filmod3);
    ASSERT_NE(notice, nullptr);
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(notice);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), "Wing Area: 175");
    EXPECT_EQ(find<QLabel>(filmod3, "Label1")->text(), "  FILE MODIFIED");
    EXPECT_EQ(times(QAccessible::Alert, notice), 1);
    // A DONE on an entry never typed in writes 0, and says so.
    const guitest::RowControls horsepower = row(airpar, FieldId::horsepower);
    ASSERT_NE(horsepower.display->text().trimmed(), "0");
    click(horsepower.done);
    EXPECT_EQ(alert->text(QAccessible::Name), "Horsepower (Props Only): 0");
    EXPECT_EQ(times(QAccessible::Alert, notice), 2);

    // The gear buttons say which type is set, the set one checked.
    const auto checked = [](QPushButton* b) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(b)->state();
        EXPECT_TRUE(state.checkable);
        return bool(state.checked);
    };
    for (QPushButton* b : {gear().fixed, gear().retractable})
        EXPECT_EQ(said(b, QAccessible::Description), "Gear type set: FIX");
    EXPECT_TRUE(checked(gear().fixed));
    EXPECT_FALSE(checked(gear().retractable));
    click(gear().retractable);
    for (QPushButton* b : {gear().fixed, gear().retractable})
        EXPECT_EQ(said(b, QAccessible::Description), "Gear type set: RET");
    EXPECT_FALSE(checked(gear().fixed));
    EXPECT_TRUE(checked(gear().retractable));
}

// A file outside its folder is written only with the user's word: without
// it, the type set is still the file's.
TEST_F(ScreenReader, HearsTheGearTypeTheFileHoldsWhenAWriteIsDeclined)
{
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("A.AIR"));
    samples::writeAircraft(target.toStdString(), samples::buildAircraft({}));
    ASSERT_TRUE(QFile::link(target, folder.path(QStringLiteral("A.AIR"))));
    navigator.start();
    key(fileList(), Qt::Key_Return);
    answer = false;
    click(gear().retractable);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(gear().fixed)->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(gear().retractable)->state().checked);
}

TEST_F(ScreenReader, HearsAnUnusedColourSlotAsBlank)
{
    samples::SamplePlan plan;
    plan.colourSlots.at(2) = 0; // slot C, shown as a blank
    folder.write(QStringLiteral("A.AIR"), plan);
    navigator.start();
    key(fileList(), Qt::Key_Return);
    reach(colpar);
    const guitest::RowControls slotC = row(colpar, FieldId::colourSlotC);
    ASSERT_TRUE(slotC.display->text().trimmed().isEmpty()) << slotC.display->text().toStdString();
    EXPECT_EQ(said(slotC.entry, QAccessible::Description), "Shown: blank");
    EXPECT_EQ(said(row(colpar, FieldId::colourSlotA).entry, QAccessible::Description), "Shown: 5");
}

// What the empty list paints, it says; once it lists a name, it paints and says nothing more.
TEST_F(ScreenReader, HearsWhatAnEmptyListShows)
{
    navigator.start();
    FileList* list = fileList();
    ASSERT_TRUE(list->names().isEmpty());
    EXPECT_EQ(said(list, QAccessible::Name), "Aircraft files");
    EXPECT_EQ(said(list, QAccessible::Description), list->emptyText());
    EXPECT_TRUE(said(list, QAccessible::Description).startsWith(QStringLiteral("No .AIR files in ")));

    folder.write(QStringLiteral("A.AIR"), {});
    static_cast<FilePick*>(navigator.page(filepick))->relist();
    ASSERT_EQ(list->names(), QStringList{QStringLiteral("A.AIR")});
    EXPECT_EQ(said(list, QAccessible::Description), QString());
    EXPECT_GE(times(QAccessible::DescriptionChanged, list), 1);
}

// The title tells what an undo took back, what a redo brought again and
// that another program's change was read: a screen reader hears the same
// as it happens, from the page shown, with nothing new to dismiss.
TEST_F(ScreenReader, HearsWhatTheTitleTellsOfUndoRedoAndOutsideChangesAsTheyHappen)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);
    const guitest::RowControls wing = row(airpar, FieldId::wingArea);
    const QString before = wing.display->text().trimmed();
    done(wing, QStringLiteral("175"));
    QWidget* page = navigator.page(airpar);
    QWidget* ok = find(filmod3, "Command1");
    ok->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ok->window()));
    ASSERT_EQ(QApplication::focusWidget(), ok);
    const QWidgetList windows = guitest::visibleWindows();
    notifications();

    // Undone and redone from the notice, as a screen reader user would
    // after hearing it.
    const QKeyCombination undo(Qt::ControlModifier, Qt::Key_Z);
    const QKeyCombination redo(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    for (const QKeyCombination k : {undo, redo}) {
        SCOPED_TRACE(QKeySequence(k).toString().toStdString());
        pressKey(ok, k);
        const std::vector<Heard> told = notifications();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(page->windowTitle().startsWith(told[0].name)) << told[0].name.toStdString();
        EXPECT_TRUE(told[0].name.contains(before) && told[0].name.contains(QStringLiteral("175")))
            << told[0].name.toStdString();
        EXPECT_EQ(told[0].object->parent(), page);
        EXPECT_EQ(guitest::visibleWindows(), windows);
        EXPECT_EQ(QApplication::focusWidget(), ok);
    }

    // Another program's change, heard from the page shown, not the one hidden under it.
    FileWatch* watch = navigator.findChild<FileWatch*>();
    ASSERT_NE(watch, nullptr);
    emit watch->reread(false);
    std::vector<Heard> told = notifications();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(page->windowTitle().startsWith(told[0].name)) << told[0].name.toStdString();
    reach(colpar);
    notifications();
    emit watch->reread(true);
    told = notifications();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].object->parent(), navigator.page(colpar));
    EXPECT_TRUE(navigator.page(colpar)->windowTitle().startsWith(told[0].name)) << told[0].name.toStdString();
    // Nor is what the hidden page told heard when it is shown again.
    press(colpar, Trigger::returnButton);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(ScreenReader, HearsTheChartsColoursAndReadsTheHelpAsADocumentLineByLine)
{
    QTemporaryDir helpFolder;
    QFile help(QDir(helpFolder.path()).filePath(QStringLiteral("vantorel4.hlp")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<p>First line.</p><p>Second line.</p>");
    help.close();
    navigator.help.folders = {helpFolder.path()};
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);

    reach(colpar);
    QLabel* chart = find<QLabel>(colpar, "chart");
    EXPECT_EQ(said(chart, QAccessible::Name), "Colour chart");
    const QString colours = said(chart, QAccessible::Description);
    for (const char* c : {"0 black, 1 black, 2 grey", "7 blue", "13 dark green"})
        EXPECT_TRUE(colours.contains(QString::fromLatin1(c))) << colours.toStdString();

    pressKey(navigation(colpar, Trigger::exitButton), QKeyCombination(Qt::Key_F1));
    QTextBrowser* viewer = navigator.help.viewer();
    ASSERT_NE(viewer, nullptr);
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(viewer);
    EXPECT_EQ(document->role(), QAccessible::Document);
    EXPECT_EQ(document->text(QAccessible::Name), "vantorel4 Help");
    QAccessibleTextInterface* text = document->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), viewer->toPlainText());
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed(), "First line.");
    // A caret the arrow keys move, line by line, for the reader to follow.
    EXPECT_EQ(text->cursorPosition(), 0);
    pressKey(viewer, QKeyCombination(Qt::Key_Down));
    const int next = text->cursorPosition();
    EXPECT_GT(next, 0);
    EXPECT_EQ(text->textAtOffset(next, QAccessible::LineBoundary, &start, &end).trimmed(), "Second line.");
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
