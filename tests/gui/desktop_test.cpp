// What a desktop has taught users to expect where the pages say nothing:
// Enter on buttons and entries, the list's highlight, the notice above its
// page, the help window's keys and size, and a list that says why it is empty.

#include "gui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

namespace {

using guitest::Bytes;
using enum PageId;

using aircraft::FieldId;

class Desktop : public guitest::GuiTest {
protected:
    static void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    std::int64_t stored16(const QString& file, std::int64_t position) const
    {
        const Bytes b = folder.read(file);
        return static_cast<std::int16_t>(b.at(position - 1) | b.at(position) << 8);
    }
};

constexpr std::int64_t flightBase = 257; // the default sample's

// ---- Keys ----

TEST_F(Desktop, TheFirstNameIsTrulyHighlightedSoEnterOpensIt)
{
    folder.write(QStringLiteral("A.AIR"), {});
    folder.write(QStringLiteral("B.AIR"), {});
    navigator.start();
    const QModelIndex first = fileList()->model()->index(0, 0);
    EXPECT_EQ(fileList()->currentIndex(), first);
    EXPECT_EQ(fileList()->selectionModel()->selectedIndexes(), QModelIndexList{first});
    key(fileList(), Qt::Key_Return);
    EXPECT_EQ(navigator.state(airpar), PageState::shown);
    EXPECT_EQ(navigator.file().name(), "A.AIR");
}

TEST_F(Desktop, EnterOnAFocusedButtonPressesIt)
{
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(enter == Qt::Key_Return ? "Enter" : "keypad Enter");
        folder.write(QStringLiteral("A.AIR"), {});
        if (navigator.state(filepick) == PageState::closed)
            navigator.start();
        key(fileList(), enter);
        ASSERT_EQ(navigator.state(airpar), PageState::shown);

        key(gear().fixed, enter);
        EXPECT_EQ(gear().display->text(), QStringLiteral("FIX"));
        key(navigation(filmod3, Trigger::ok), enter); // the notice's OK keeps its Enter
        EXPECT_EQ(navigator.state(filmod3), PageState::hidden);
        key(navigation(airpar, Trigger::returnButton), enter);
        EXPECT_EQ(navigator.state(filepick), PageState::shown);
        EXPECT_EQ(navigator.state(airpar), PageState::closed);
    }
    EXPECT_EQ(beeps, 2);
}

TEST_F(Desktop, EnterInAnEntryPressesItsRowsDone)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);

    type(row(airpar, FieldId::wingArea).entry, QStringLiteral("321"));
    key(row(airpar, FieldId::wingArea).entry, Qt::Key_Return);
    EXPECT_EQ(stored16(QStringLiteral("A.AIR"), flightBase + 400), 321);
    type(nameRow().entry, QStringLiteral("Osprey"));
    key(nameRow().entry, Qt::Key_Enter);
    const Bytes after = folder.read(QStringLiteral("A.AIR"));
    EXPECT_EQ(std::string(after.begin() + 8, after.begin() + 14), "Osprey");
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(messages.empty());
}

// ---- Windows ----

TEST_F(Desktop, TheNoticeStaysAboveThePageThatShowedIt)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);
    reach(colpar);
    click(row(colpar, FieldId::colourSlotA).done);
    ASSERT_EQ(navigator.state(filmod3), PageState::shown);
    EXPECT_EQ(navigator.page(filmod3)->windowHandle()->transientParent(), navigator.page(colpar)->windowHandle());

    press(colpar, Trigger::returnButton); // back to the flight page, and a write there
    click(row(airpar, FieldId::wingArea).done);
    EXPECT_EQ(navigator.page(filmod3)->windowHandle()->transientParent(), navigator.page(airpar)->windowHandle());
}

TEST_F(Desktop, TheHelpWindowFitsTheScreenAndClosesOnEscAndCtrlW)
{
    QTemporaryDir helpFolder;
    QFile help(QDir(helpFolder.path()).filePath(QStringLiteral("vantorel4.hlp")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<h1>Help</h1>");
    help.close();
    navigator.help.folders = {helpFolder.path()};
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    key(fileList(), Qt::Key_Return);

    const QKeyCombination closers[]
        = {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)};
    for (QKeyCombination closer : closers) {
        pressKey(row(airpar, FieldId::engineCount).entry, Qt::Key_F1);
        QTextBrowser* viewer = navigator.help.viewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->isVisible());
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
    EXPECT_TRUE(list->emptyText().contains(QDir::toNativeSeparators(QDir::currentPath())));
    EXPECT_TRUE(list->emptyText().contains(QStringLiteral("file manager")));

    // The text is drawn, in grey, in the list itself.
    const QImage drawn = list->viewport()->grab().toImage();
    const QColor ground = list->palette().color(QPalette::Base);
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (QColor c = drawn.pixelColor(x, y); c != ground && qGray(c.rgb()) < 150 && qAbs(c.red() - c.blue()) < 20)
                ++inked;
    EXPECT_GT(inked, 50);
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
