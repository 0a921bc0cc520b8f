// What a screen reader hears of the pages: the accessible names and
// descriptions of the rows, the gear, the chart and the help, and the alert
// that every write sends from the notice.
#include "gui_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <vector>

namespace {

using aircraft::FieldId;
using enum PageId;

// ---- Screen readers ----

struct Heard {
    QAccessible::Event type;
    QObject* object;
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
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) { heard.push_back({e->type(), e->object()}); });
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

    // Each write is an alert of the notice, shown or already showing.
    click(wing.done);
    QWidget* notice = navigator.page(filmod3);
    ASSERT_NE(notice, nullptr);
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(notice);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), "File modified");
    EXPECT_EQ(times(QAccessible::Alert, notice), 1);
    click(wing.done);
    EXPECT_EQ(times(QAccessible::Alert, notice), 2);

    // The gear buttons say which type is set.
    for (QPushButton* b : {gear().fixed, gear().retractable})
        EXPECT_EQ(said(b, QAccessible::Description), "Gear type set: FIX");
    click(gear().retractable);
    for (QPushButton* b : {gear().fixed, gear().retractable})
        EXPECT_EQ(said(b, QAccessible::Description), "Gear type set: RET");
}

TEST_F(ScreenReader, HearsTheChartsColoursAndReadsTheHelpLineByLine)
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
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(viewer)->textInterface();
    ASSERT_NE(text, nullptr);
    int start = 0, end = 0;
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
