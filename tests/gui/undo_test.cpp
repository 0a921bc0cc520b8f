// The write history in the editor: Ctrl+Z and the redo keys on the edit
// pages, through the pages' own keys and controls, on every kind of row;
// typing undone first; refusals; the displays of every open page; and the
// history's notices at the open and after a write.
#include "gui_fixture.h"

#include "fingerprint.h"
#include "history_file.h"
#include "session.h"
#include "system_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace guitest;
using enum PageId;

const QString aircraftFile = QStringLiteral("UNDO.AIR");
const QKeyCombination undoKey(Qt::ControlModifier, Qt::Key_Z);
const QKeyCombination redoKey(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
const QKeyCombination redoKeyY(Qt::ControlModifier, Qt::Key_Y);

class Undo : public GuiTest {
protected:
    Bytes open()
    {
        Bytes bytes = folder.write(aircraftFile, samples::SamplePlan{});
        navigator.start();
        choose(aircraftFile);
        return bytes;
    }
    Bytes file() const { return folder.read(aircraftFile); }
    // The key pressed on the page's navigation button: no entry has the focus.
    void key(PageId page, QKeyCombination k)
    {
        QPushButton* on = navigation(page, Trigger::exitButton);
        on->setFocus();
        pressKey(on, k);
    }
};

// One write of each kind of row, and what undo and redo make of it.
struct RowKind {
    const char* name;
    PageId page;
    FieldId field;
    const char* typed; // before DONE; none typed for a gear button
    std::optional<double> button; // the row's button of this value instead of DONE
    const char* what; // the row's name in the title
};

void PrintTo(const RowKind& c, std::ostream* os) { *os << c.name; }

// clang-format off
const RowKind rowKinds[] = {
    {"onePlace", airpar, FieldId::wingArea, "175", {}, "Wing Area"},
    {"twoHalves", airpar, FieldId::mainFuel, "21", {}, "Main Fuel Tanks"},
    {"withClearedFields", airpar, FieldId::engineCount, "3", {}, "No. of Engines (max=4)"},
    {"theName", airpar, FieldId::name, "Osprey", {}, "New Name"},
    {"aGearButton", airpar, FieldId::gearType, "", 256, "Gear type"},
    {"twoMachFields", airpar2, FieldId::overspeedMach, "1", {}, "Max Mach (Overspeed)"},
    {"aColour", colpar, FieldId::colourSlotD, "9", {}, "Color D"},
};
// clang-format on

class UndoRow : public Undo, public testing::WithParamInterface<RowKind> { };

TEST_P(UndoRow, ctrlZTakesTheWriteBackAndTheRedoKeysBringItAgain)
{
    const RowKind& c = GetParam();
    const Bytes before = open();
    reach(c.page);
    const RowControls r = row(c.page, c.field);
    const QString shownBefore = r.display->text();
    const QString caption = navigator.page(c.page)->windowTitle();
    if (c.button)
        click(valueButton(c.page, c.field, *c.button));
    else
        done(r, QString::fromUtf8(c.typed));
    const Bytes written = file();
    const QString shownWritten = r.display->text();
    ASSERT_FALSE(sameBytes(written, before));
    ASSERT_EQ(beeps, 1);

    key(c.page, undoKey);
    EXPECT_TRUE(sameBytes(file(), before));
    EXPECT_EQ(r.display->text(), shownBefore);
    const QString title = navigator.page(c.page)->windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Undone: %1 from ").arg(QString::fromUtf8(c.what))))
        << title.toStdString();
    EXPECT_TRUE(title.contains(
        QStringLiteral(" to %1").arg(c.field != FieldId::name ? shownBefore.trimmed() : u'"' + shownBefore + u'"')))
        << title.toStdString();
    EXPECT_TRUE(title.endsWith(caption.trimmed())) << title.toStdString();

    for (QKeyCombination redo : {redoKey, redoKeyY}) {
        key(c.page, redo);
        EXPECT_TRUE(sameBytes(file(), written));
        EXPECT_EQ(r.display->text(), shownWritten);
        EXPECT_TRUE(navigator.page(c.page)->windowTitle().startsWith(QStringLiteral("Redone: ")))
            << title.toStdString();
        key(c.page, undoKey);
        EXPECT_TRUE(sameBytes(file(), before));
    }
    // Nothing to be dismissed: no message, no notice beyond the DONE's.
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_EQ(beeps, 1);
    // The next write puts the caption back.
    click(c.button ? valueButton(c.page, c.field, *c.button) : r.done);
    EXPECT_EQ(navigator.page(c.page)->windowTitle(), caption);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfRow, UndoRow, testing::ValuesIn(rowKinds),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Undo, ctrlZInAnEntryFirstUndoesItsTypingThenTheFilesChange)
{
    const Bytes before = open();
    const RowControls wing = row(airpar, FieldId::wingArea);
    done(wing, QStringLiteral("175"));
    const Bytes written = file();

    // The entry's typing since its DONE is its own to undo first.
    const RowControls roll = row(airpar, FieldId::rollRate);
    roll.entry->setFocus();
    pressKey(roll.entry, QKeyCombination(Qt::Key_9));
    ASSERT_EQ(roll.entry->text(), "9");
    pressKey(roll.entry, undoKey);
    EXPECT_EQ(roll.entry->text(), "");
    EXPECT_TRUE(sameBytes(file(), written));
    // Then the file's newest change.
    pressKey(roll.entry, undoKey);
    EXPECT_TRUE(sameBytes(file(), before));

    // The typing of a DONE is spent: Ctrl+Z in its entry undoes the write.
    key(airpar, redoKey);
    wing.entry->setFocus();
    pressKey(wing.entry, undoKey);
    EXPECT_TRUE(sameBytes(file(), before));
    EXPECT_EQ(wing.entry->text(), "175");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Undo, theKeysWorkFromTheNoticeADoneLeavesActive)
{
    const Bytes before = open();
    done(row(airpar, FieldId::wingArea), QStringLiteral("175"));
    const Bytes written = file();
    QPushButton* ok = navigation(filmod3, Trigger::ok);
    pressKey(ok, undoKey);
    EXPECT_TRUE(sameBytes(file(), before));
    pressKey(ok, redoKey);
    EXPECT_TRUE(sameBytes(file(), written));
    EXPECT_TRUE(messages.empty());
    // Not from a window of its own, such as the help.
    QWidget elsewhere;
    elsewhere.show();
    pressKey(&elsewhere, undoKey);
    EXPECT_TRUE(sameBytes(file(), written));
}

TEST_F(Undo, nothingToUndoOrRedoIsToldAndWritesNothing)
{
    const Bytes before = open();
    for (QKeyCombination k : {undoKey, redoKey}) {
        key(airpar, k);
        EXPECT_TRUE(sameBytes(file(), before));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("There is no change of \"UNDO.AIR\" to ")))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("do."))
                    && !messages[0].text.endsWith(QStringLiteral("..")))
            << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].page, navigator.page(airpar));
        messages.clear();
    }
}

// The file another program changed is not the one the history's newest
// change left: the undo asks first, and on yes finds the bytes it would take
// back changed too.
TEST_F(Undo, bytesChangedSinceByAnotherProgramAreNotUndoneAndThePageShowsThem)
{
    open();
    const RowControls wing = row(airpar, FieldId::wingArea);
    done(wing, QStringLiteral("175"));
    Bytes other = file();
    testfiles::put(other, 257 + 400, 222, 2); // another program's wing area
    folder.writeBytes(aircraftFile, other);

    key(airpar, undoKey);
    EXPECT_TRUE(sameBytes(file(), other));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.contains(QStringLiteral("Another program changed or replaced \"UNDO.AIR\"")))
        << questions[0].text.toStdString();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Another program changed"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("nothing was written"))) << messages[0].text.toStdString();
    EXPECT_EQ(wing.display->text(), " 222");
}

// Another program changed the file elsewhere: the undo asks once for the
// open, and on yes takes back the change and leaves the other program's
// bytes; on no it writes nothing and says no more than the question.
class UndoInAChangedFile : public Undo, public testing::WithParamInterface<bool> { };

TEST_P(UndoInAChangedFile, AsksOnceAndOnYesTakesBackOnlyTheChange)
{
    answer = GetParam();
    const Bytes before = open();
    const RowControls wing = row(airpar, FieldId::wingArea);
    const QString wingBefore = wing.display->text();
    done(wing, QStringLiteral("175"));
    const Bytes written = file();
    const aircraft::Position rollAt
        = aircraft::fieldPosition(aircraft::fieldLayout(FieldId::rollRate), aircraft::locateAll(navigator.file()));
    const auto otherProgram = [&](const Bytes& bytes, int rollRate) {
        Bytes changed = bytes;
        testfiles::put(changed, rollAt, rollRate, 2);
        folder.writeBytes(aircraftFile, changed);
        return changed;
    };
    const Bytes other = otherProgram(written, 77);

    key(airpar, undoKey);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].page, navigator.page(airpar));
    EXPECT_TRUE(questions[0].text.contains(QStringLiteral("Another program changed or replaced \"UNDO.AIR\"")))
        << questions[0].text.toStdString();
    EXPECT_TRUE(questions[0].text.endsWith(QStringLiteral("Undo it all the same, where the file still holds what "
                                                          "that change left?")))
        << questions[0].text.toStdString();
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    if (!answer) {
        EXPECT_TRUE(sameBytes(file(), other));
        return;
    }
    EXPECT_TRUE(sameBytes(file(), otherProgram(before, 77)));
    EXPECT_EQ(wing.display->text(), wingBefore);
    EXPECT_TRUE(navigator.page(airpar)->windowTitle().startsWith(QStringLiteral("Undone: Wing Area from 175 to ")))
        << navigator.page(airpar)->windowTitle().toStdString();

    // Changed again: the redo goes on without asking a second time.
    otherProgram(file(), 78);
    key(airpar, redoKey);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(sameBytes(file(), otherProgram(written, 78)));
    EXPECT_EQ(wing.display->text(), " 175");
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, UndoInAChangedFile, testing::Bool(),
                         [](const auto& test) { return test.param ? "yes" : "no"; });

TEST_F(Undo, anUndoOnTheColoursPageShowsOnTheFlightPageItReturnsTo)
{
    const Bytes before = open();
    const RowControls wing = row(airpar, FieldId::wingArea);
    const QString shownBefore = wing.display->text();
    done(wing, QStringLiteral("175"));
    press(airpar, Trigger::colors);
    key(colpar, undoKey);
    EXPECT_TRUE(sameBytes(file(), before));
    EXPECT_TRUE(navigator.page(colpar)->windowTitle().startsWith(QStringLiteral("Undone: Wing Area from 175 to ")))
        << navigator.page(colpar)->windowTitle().toStdString();
    press(colpar, Trigger::returnButton);
    EXPECT_EQ(wing.display->text(), shownBefore);
}

// A change undone on another page than its own is named, in the title, by
// the caption of the page it was made on.
struct Elsewhere {
    const char* name;
    PageId madeOn;
    FieldId field;
    const char* typed;
    const char* what;
};

void PrintTo(const Elsewhere& c, std::ostream* os) { *os << c.name; }

// clang-format off
const Elsewhere elsewhere[] = {
    {"aColourOnTheFlightPage", colpar, FieldId::colourSlotD, "9", "Color D"},
    {"aJetValueOnTheFlightPage", airpar2, FieldId::overspeedMach, "1", "Max Mach (Overspeed)"},
    {"theEnginesOnTheColoursPage", airpar, FieldId::engineCount, "3", "No. of Engines (max=4)"},
    {"theAuxFuelOnTheColoursPage", airpar, FieldId::auxFuel, "8", "Aux Fuel Tanks"},
};
// clang-format on

class UndoElsewhere : public Undo, public testing::WithParamInterface<Elsewhere> { };

TEST_P(UndoElsewhere, namesTheRowByItsCaption)
{
    const Elsewhere& c = GetParam();
    open();
    reach(c.madeOn);
    done(row(c.madeOn, c.field), QString::fromUtf8(c.typed));
    // From the colours page back to the flight page; from the jet page by
    // the file list, choosing the file again; from the flight page on.
    PageId undoneOn = colpar;
    if (c.madeOn == colpar) {
        press(colpar, Trigger::returnButton);
        undoneOn = airpar;
    } else if (c.madeOn == airpar2) {
        press(airpar2, Trigger::returnButton);
        choose(aircraftFile);
        undoneOn = airpar;
    } else {
        press(airpar, Trigger::colors);
    }
    key(undoneOn, undoKey);
    const QString title = navigator.page(undoneOn)->windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Undone: %1 from %2 to ").arg(QString::fromUtf8(c.what), c.typed)))
        << title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachPage, UndoElsewhere, testing::ValuesIn(elsewhere),
                         [](const auto& test) { return std::string(test.param.name); });

// A DONE of the wing area and the roll rate, recorded as the editor records
// it, of which an editor that was killed wrote `written` places.
void cutShort(const QString& name, std::size_t written)
{
    aircraft::AircraftFile killed;
    killed.open(name.toStdString());
    const aircraft::Landmarks at = aircraft::locateAll(killed);
    aircraft::Change change;
    for (const auto& [field, value] : {std::pair{FieldId::wingArea, 300}, std::pair{FieldId::rollRate, 91}}) {
        const aircraft::Position p = aircraft::fieldPosition(aircraft::fieldLayout(field), at);
        Bytes bytes(2);
        testfiles::put(bytes, 1, value, 2);
        change.places.push_back({p, killed.readBytes(p, 2), bytes});
        ASSERT_NE(change.places.back().before, bytes);
    }
    change.fields = {{"wingArea", "", " 300"}, {"rollRate", "", " 91"}};
    change.proof = aircraft::Proof{aircraft::fingerprintOf(killed),
                                   aircraft::fingerprintWith(killed, change.places, aircraft::Side::after), at};
    aircraft::History history;
    const aircraft::sys::FileStatus& id = killed.identity();
    history.attach({aircraft::sys::fullName(killed.name()), id.device, id.file}, std::string(aircraft::editorProgram));
    change.id = history.load(true).nextId();
    ASSERT_TRUE(history.append(aircraft::record::change(change)));
    for (std::size_t i = 0; i < written; ++i)
        killed.write({{aircraft::Patch{change.places[i].at, change.places[i].after}}});
    killed.closeAll();
}

TEST_F(Undo, aChangeCutShortIsPutBackAtTheOpenAndToldOnce)
{
    const Bytes before = folder.write(aircraftFile, samples::SamplePlan{});
    ASSERT_NO_FATAL_FAILURE(cutShort(aircraftFile, 1));
    ASSERT_FALSE(sameBytes(file(), before));
    navigator.start();
    choose(aircraftFile);
    EXPECT_TRUE(sameBytes(file(), before));
    ASSERT_EQ(messages.size(), 1u);
    // The field by its caption.
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("(Wing Area, Roll Rate) was cut short and was put back")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].page, navigator.page(airpar));
    EXPECT_TRUE(navigator.page(airpar)->isVisible());

    press(airpar, Trigger::returnButton);
    choose(aircraftFile);
    EXPECT_EQ(messages.size(), 1u); // once
    // Dropped: there is nothing to undo.
    key(airpar, undoKey);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("There is no change of \"UNDO.AIR\" to undo")))
        << messages[1].text.toStdString();
    EXPECT_TRUE(sameBytes(file(), before));
}

// Cut short after every place was written: it stands, shown as written, and
// Ctrl+Z takes it back.
TEST_F(Undo, aChangeCutShortAfterAllOfItWasWrittenStandsAndIsToldOnce)
{
    const Bytes before = folder.write(aircraftFile, samples::SamplePlan{});
    ASSERT_NO_FATAL_FAILURE(cutShort(aircraftFile, 2));
    const Bytes written = file();
    navigator.start();
    choose(aircraftFile);
    EXPECT_TRUE(sameBytes(file(), written));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        messages[0].text.contains(QStringLiteral("was cut short after every byte of it was written; it stands")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].page, navigator.page(airpar));
    EXPECT_EQ(row(airpar, FieldId::wingArea).display->text(), " 300");
    EXPECT_EQ(row(airpar, FieldId::rollRate).display->text(), " 91");

    press(airpar, Trigger::returnButton);
    choose(aircraftFile);
    EXPECT_EQ(messages.size(), 1u); // once
    key(airpar, undoKey);
    EXPECT_TRUE(sameBytes(file(), before));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(questions.empty());
}

TEST_F(Undo, aDamagedHistoryIsToldOnceAtTheOpenAndWhatCouldBeReadIsUsed)
{
    const Bytes before = open();
    done(row(airpar, FieldId::wingArea), QStringLiteral("175"));
    const QString history = QString::fromStdString(navigator.session().history().fileName());
    press(airpar, Trigger::returnButton);
    QFile damaged(history);
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    damaged.write("\x07garbage after the last sound record");
    damaged.close();

    choose(aircraftFile);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("was damaged"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.endsWith(QLatin1Char('.')));
    EXPECT_EQ(messages[0].page, navigator.page(airpar));
    key(airpar, undoKey); // the DONE's record was sound
    EXPECT_TRUE(sameBytes(file(), before));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Undo, aChangeThatCannotBeRecordedIsWrittenAndToldOnce)
{
    open();
    // The histories' folder is a file now: no history can be made, not even
    // by the superuser.
    const QString histories = QFile::decodeName(qgetenv("XDG_STATE_HOME")) + QStringLiteral("/vantorel4");
    const QString aside = histories + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(histories, aside) || !QFileInfo::exists(histories));
    struct Restore {
        QString histories, aside;
        ~Restore()
        {
            QFile::remove(histories);
            QDir().rename(aside, histories);
        }
    } restore{histories, aside};
    QFile blocker(histories);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    done(row(airpar, FieldId::wingArea), QStringLiteral("175"));
    done(row(airpar, FieldId::rollRate), QStringLiteral("90"));
    EXPECT_EQ(beeps, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("This change cannot be undone")))
        << messages[0].text.toStdString();
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
