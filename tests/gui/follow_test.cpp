// The pages follow what other programs do, each change made by a real child
// process: the open file written in place, lengthened, reverted, replaced,
// cut short or removed, and aircraft added to, removed from or renamed in
// the listed folder.
#include "file_watch.h"
#include "gui_fixture.h"
#include "shown_file_name.h"

#include <QProcess>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using guitest::Bytes;
using guitest::FieldId;
using guitest::sameBytes;
using enum PageId;

constexpr int waitMs = 3000; // far above the half second a change takes to show

samples::SamplePlan plan(std::uint32_t seed = 1)
{
    samples::SamplePlan p;
    p.seed = seed;
    return p;
}

// Another layout: a longer name field and the flight block elsewhere, so
// that every landmark but the colours' lies elsewhere.
samples::SamplePlan otherLayout()
{
    samples::SamplePlan p = plan(9);
    p.name = "Pelican Twin Tourer";
    p.capacity = 28;
    p.flightBase = 401;
    p.values["wingArea"] = 777;
    p.values["rollRate"] = 66;
    return p;
}

class Follow : public guitest::GuiTest {
protected:
    // Runs the command in the test's folder as another program, to its end.
    static void run(const QString& command)
    {
        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        ASSERT_TRUE(shell.waitForFinished(10000)) << command.toStdString();
        ASSERT_EQ(shell.exitCode(), 0) << command.toStdString() << ": " << shell.readAllStandardError().toStdString();
    }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, waitMs); }

    FileWatch& watch() const { return *navigator.findChild<FileWatch*>(); }
    QWidget* airparPage() const { return navigator.page(airpar); }
    QString shown(FieldId field) const { return row(airpar, field).display->text(); }

    // What every display of the flight page shows, and the name's room.
    std::map<QString, QString> displays() const
    {
        std::map<QString, QString> out;
        for (const RowDescription& r : AirPar::rows())
            out[QString::fromLatin1(r.display.name)] = find<QLabel>(airpar, r.display.name)->text();
        out[QStringLiteral("Label34")] = find<QLabel>(airpar, "Label34")->text();
        return out;
    }
    // What preparing the flight page afresh for the file shows.
    std::map<QString, QString> displaysPreparedAfresh()
    {
        press(airpar, Trigger::returnButton);
        guitest::deleteClosedPages();
        choose(listed());
        return displays();
    }
    void open()
    {
        navigator.start();
        choose(listed());
        ASSERT_EQ(navigator.state(airpar), PageState::shown);
        ASSERT_EQ(navigator.file().name(), name);
    }
    void write(const samples::SamplePlan& p) const { samples::writeAircraft(name, samples::buildAircraft(p)); }
    QString listed() const { return QString::fromStdString(aircraft::shownFileName(name)); }

    // The file that open() chooses, as the system holds its name, and as a
    // shell command spells it.
    std::string name = "A.AIR";
    QString inShell = QStringLiteral("A.AIR");
    static std::int64_t wingAreaAt(const samples::SamplePlan& p)
    {
        return p.flightBase + samples::placesOf("wingArea").front().offset;
    }
};

// Another program's writes in place and cuts are heard whatever the bytes
// of the file's name, though Qt cannot spell a name that is not UTF-8.
struct NameCase {
    const char* label;
    const char* bytes;
    const char* inShell;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class FollowNamed : public Follow, public testing::WithParamInterface<NameCase> {
protected:
    FollowNamed()
    {
        name = GetParam().bytes;
        inShell = QString::fromLatin1(GetParam().inShell);
    }
    // The folder's own removal skips a name Qt cannot spell.
    ~FollowNamed() override
    {
        std::error_code ignored;
        fs::remove(name, ignored);
    }
    QString cli(const QString& assignments) const
    {
        return QStringLiteral("'%1' set -- %2 %3").arg(QStringLiteral(VANTOREL4_CLI), inShell, assignments);
    }
};

INSTANTIATE_TEST_SUITE_P(Names, FollowNamed,
                         testing::Values(NameCase{"utf8", "A.AIR", "A.AIR"},
                                         NameCase{"notUtf8", "\xe9t\xe9.AIR", R"sh("$(printf '\351t\351.AIR')")sh"}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_P(FollowNamed, AWriteInPlaceIsShownAndLeavesTypingAndFocusAsTheyWere)
{
    write(plan());
    open();
    const QString wingBefore = shown(FieldId::wingArea);
    const auto yaw = row(airpar, FieldId::yawRate);
    guitest::GuiTest::type(yaw.entry, QStringLiteral("12"));
    yaw.entry->setFocus();
    const QString caption = airparPage()->windowTitle();

    run(cli(QStringLiteral("wingArea=1234 rollRate=55")));

    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea) != wingBefore; }));
    EXPECT_EQ(yaw.entry->text(), QStringLiteral("12"));
    EXPECT_EQ(airparPage()->focusWidget(), yaw.entry);
    EXPECT_TRUE(airparPage()->windowTitle().contains(QStringLiteral("changed by another program")));
    EXPECT_TRUE(airparPage()->windowTitle().endsWith(caption.trimmed()));
    EXPECT_TRUE(messages.empty());
    const auto followed = displays();
    EXPECT_EQ(followed, displaysPreparedAfresh());
}

TEST_F(Follow, OurOwnWriteIsNotAnotherProgramsChange)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    open();
    const QString caption = airparPage()->windowTitle();
    const auto roll = row(airpar, FieldId::rollRate);
    guitest::GuiTest::type(roll.entry, QStringLiteral("88")); // echoed in its display, not written
    QSignalSpy checked(&watch(), &FileWatch::checked);
    QSignalSpy reread(&watch(), &FileWatch::reread);

    done(row(airpar, FieldId::wingArea), QStringLiteral("321"));
    ASSERT_EQ(beeps, 1);
    ASSERT_TRUE(checked.wait(waitMs));

    EXPECT_EQ(reread.count(), 0);
    EXPECT_EQ(airparPage()->windowTitle(), caption);
    EXPECT_EQ(roll.display->text(), QStringLiteral("88"));
}

// Lengthened by another program, the file is read again once; our own DONE
// after that is not taken for another change.
TEST_F(Follow, OurOwnWriteAfterAnotherProgramLengthenedTheFileIsNotAnotherChange)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    open();
    QSignalSpy outside(&watch(), &FileWatch::reread);
    run(QStringLiteral("printf 'appended' >> A.AIR"));
    ASSERT_TRUE(outside.wait(waitMs));
    const QString caption = airparPage()->windowTitle();
    ASSERT_TRUE(caption.contains(QStringLiteral("changed by another program"))) << caption.toStdString();
    QSignalSpy checked(&watch(), &FileWatch::checked);
    QSignalSpy reread(&watch(), &FileWatch::reread);

    done(row(airpar, FieldId::wingArea), QStringLiteral("321"));
    ASSERT_EQ(beeps, 1);
    ASSERT_TRUE(checked.wait(waitMs));

    EXPECT_EQ(reread.count(), 0);
    EXPECT_FALSE(airparPage()->windowTitle().contains(QStringLiteral("changed by another program")))
        << airparPage()->windowTitle().toStdString();
}

// Ctrl+Z after vantorel4-cli reverted the file takes the revert back: the
// page shows what the undo wrote, as the file holds it.
TEST_F(Follow, CtrlZAfterAnotherProgramsRevertShowsWhatTheUndoWrote)
{
    const Bytes before = folder.write(QStringLiteral("A.AIR"), plan());
    open();
    const QString wingBefore = shown(FieldId::wingArea);
    done(row(airpar, FieldId::wingArea), QStringLiteral("321"));
    const Bytes written = folder.read(QStringLiteral("A.AIR"));
    ASSERT_FALSE(sameBytes(written, before));

    run(QStringLiteral("'%1' revert A.AIR").arg(QStringLiteral(VANTOREL4_CLI)));
    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea) == wingBefore; }));
    ASSERT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), before));

    QPushButton* exit = navigation(airpar, Trigger::exitButton);
    exit->setFocus();
    pressKey(exit, QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), written));
    EXPECT_EQ(shown(FieldId::wingArea).trimmed(), QStringLiteral("321"));
    EXPECT_TRUE(airparPage()->windowTitle().startsWith(QStringLiteral("Undone: Wing Area from ")))
        << airparPage()->windowTitle().toStdString();
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_TRUE(questions.empty()) << questions.front().text.toStdString();
}

// The page under the shown one is read again too: Return from the colours
// page shows the flight page as the file now is, without another wait.
TEST_F(Follow, AChangeWhileTheColoursPageShowsReachesTheFlightPageUnderIt)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    open();
    press(airpar, Trigger::colors);
    ASSERT_EQ(navigator.state(colpar), PageState::shown);
    const QString slotBefore = row(colpar, FieldId::colourSlotA).display->text();

    run(QStringLiteral("'%1' set A.AIR colourSlotA=7 wingArea=2222").arg(QStringLiteral(VANTOREL4_CLI)));

    ASSERT_TRUE(waitFor([&] { return row(colpar, FieldId::colourSlotA).display->text() != slotBefore; }));
    EXPECT_TRUE(navigator.page(colpar)->windowTitle().contains(QStringLiteral("changed by another program")));
    press(colpar, Trigger::returnButton);
    ASSERT_EQ(navigator.state(airpar), PageState::shown);
    EXPECT_EQ(shown(FieldId::wingArea).trimmed(), QStringLiteral("2222"));
    EXPECT_TRUE(airparPage()->windowTitle().contains(QStringLiteral("changed by another program")));
}

// A save by replacement, as editors make one: the new file, of another
// layout, is opened at the name, shown, and written from then on; the file
// replaced (kept here under a second name) is never written again.
TEST_F(Follow, ASaveByReplacementIsOpenedShownAndWritten)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    const samples::SamplePlan newcomer = otherLayout();
    folder.write(QStringLiteral("NEW.src"), newcomer);
    fs::create_hard_link(folder.path(QStringLiteral("A.AIR")).toStdString(),
                         folder.path(QStringLiteral("KEPT.AIR")).toStdString());
    const Bytes kept = folder.read(QStringLiteral("KEPT.AIR"));
    open();
    const QString wingBefore = shown(FieldId::wingArea);

    run(QStringLiteral("cp NEW.src A.tmp && mv A.tmp A.AIR"));

    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea) != wingBefore; }));
    EXPECT_TRUE(airparPage()->windowTitle().contains(QStringLiteral("replaced by another program")));
    EXPECT_TRUE(messages.empty());
    auto followed = displays();
    done(row(airpar, FieldId::wingArea), QStringLiteral("999"));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(messages.empty());
    Bytes expected = samples::buildAircraft(newcomer);
    testfiles::put(expected, wingAreaAt(newcomer), 999, 2);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), expected));
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("KEPT.AIR")), kept));
    auto afresh = displaysPreparedAfresh();
    EXPECT_EQ(afresh[QStringLiteral("Label25")].trimmed(), QStringLiteral("999"));
    afresh.erase(QStringLiteral("Label25"));
    followed.erase(QStringLiteral("Label25"));
    EXPECT_EQ(followed, afresh);
}

TEST_P(FollowNamed, ACutIsShownAsPreparingThePageShowsIt)
{
    write(plan());
    open();
    const auto before = displays();

    run(QStringLiteral("truncate -s 300 ") + inShell);

    ASSERT_TRUE(waitFor([&] { return displays() != before; }));
    const auto followed = displays();
    EXPECT_EQ(followed, displaysPreparedAfresh());
}

// The file put at the name is the one heard from then on. The file
// replaced lives on under a second name, so that it tells nothing more once
// it is closed.
TEST_P(FollowNamed, AWriteInPlaceAfterASaveByReplacementIsShown)
{
    write(plan());
    folder.write(QStringLiteral("NEW.src"), otherLayout());
    fs::create_hard_link(name, "KEPT.AIR");
    open();
    run(QStringLiteral("cp NEW.src A.tmp && mv A.tmp ") + inShell);
    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea).trimmed() == QStringLiteral("777"); }));

    run(cli(QStringLiteral("wingArea=4321")));

    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea).trimmed() == QStringLiteral("4321"); }));
    EXPECT_TRUE(airparPage()->windowTitle().contains(QStringLiteral("changed by another program")));
    const auto followed = displays();
    EXPECT_EQ(followed, displaysPreparedAfresh());
}

TEST_F(Follow, ARemovalIsToldOnceAndEveryDoneRefused)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    folder.write(QStringLiteral("B.AIR"), plan(2));
    open();

    run(QStringLiteral("rm A.AIR"));

    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_TRUE(messages.front().text.contains(QStringLiteral("\"A.AIR\""))) << messages.front().text.toStdString();
    EXPECT_TRUE(messages.front().text.contains(QStringLiteral("removed"))) << messages.front().text.toStdString();
    EXPECT_EQ(messages.front().page, airparPage());
    // Another change in the folder: looked at again, not told again.
    QSignalSpy checked(&watch(), &FileWatch::checked);
    run(QStringLiteral("touch B.AIR"));
    ASSERT_TRUE(checked.wait(waitMs));
    EXPECT_EQ(messages.size(), 1u);

    EXPECT_EQ(navigator.state(airpar), PageState::shown);
    done(row(airpar, FieldId::wingArea), QStringLiteral("5"));
    EXPECT_EQ(beeps, 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("nothing was written")));
    EXPECT_FALSE(fs::exists(folder.path(QStringLiteral("A.AIR")).toStdString()));
    press(airpar, Trigger::returnButton);
    EXPECT_EQ(navigator.state(filepick), PageState::shown);
}

// A file copied back to the name removed is opened and shown, and its own
// removal is told in turn.
TEST_F(Follow, AFileBackAtARemovedNameIsShownAndItsRemovalToldAgain)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    folder.write(QStringLiteral("NEW.src"), otherLayout());
    open();
    run(QStringLiteral("rm A.AIR"));
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));

    run(QStringLiteral("cp NEW.src A.AIR"));

    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea).trimmed() == QStringLiteral("777"); }));
    EXPECT_TRUE(airparPage()->windowTitle().contains(QStringLiteral("replaced by another program")));
    EXPECT_EQ(messages.size(), 1u);

    run(QStringLiteral("rm A.AIR"));

    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("removed"))) << messages.back().text.toStdString();
}

// A file put at the name that no open takes is told, and writes nothing;
// once it holds an aircraft, it is opened and shown.
TEST_F(Follow, AReplacementThatCannotBeOpenedIsToldUntilItCanBe)
{
    folder.write(QStringLiteral("A.AIR"), plan());
    const samples::SamplePlan newcomer = otherLayout();
    folder.write(QStringLiteral("NEW.src"), newcomer);
    open();
    const QString wingBefore = shown(FieldId::wingArea);

    run(QStringLiteral(": > A.tmp && mv A.tmp A.AIR"));

    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_TRUE(messages.front().text.contains(QStringLiteral("\"A.AIR\""))) << messages.front().text.toStdString();
    EXPECT_TRUE(messages.front().text.contains(QStringLiteral("empty"))) << messages.front().text.toStdString();
    done(row(airpar, FieldId::wingArea), QStringLiteral("5"));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(fs::file_size(folder.path(QStringLiteral("A.AIR")).toStdString()), 0u);

    run(QStringLiteral("cat NEW.src > A.AIR"));

    ASSERT_TRUE(waitFor([&] { return shown(FieldId::wingArea) != wingBefore; }));
    row(airpar, FieldId::wingArea).entry->clear();
    done(row(airpar, FieldId::wingArea), QStringLiteral("999"));
    EXPECT_EQ(beeps, 1);
    Bytes expected = samples::buildAircraft(newcomer);
    testfiles::put(expected, wingAreaAt(newcomer), 999, 2);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), expected));
}

// ---- The folder ----

class FollowFolder : public Follow {
protected:
    void SetUp() override
    {
        for (const char* other : {"B.AIR", "C.AIR", "D.AIR"})
            folder.write(QString::fromLatin1(other), plan());
        navigator.start();
    }
    QString highlighted() const
    {
        const QModelIndex current = fileList()->currentIndex();
        if (!current.isValid() || !fileList()->selectionModel()->isSelected(current))
            return {};
        return fileList()->names()[current.row()];
    }
};

TEST_F(FollowFolder, NamesAddedRemovedAndRenamedShowAndTheHighlightStays)
{
    highlight(QStringLiteral("C.AIR"));
    const QStringList expected
        = {QStringLiteral("A.AIR"), QStringLiteral("BB.AIR"), QStringLiteral("C.AIR"), QStringLiteral("E.air")};

    run(QStringLiteral("touch A.AIR E.air notes.txt && rm D.AIR && mv B.AIR BB.AIR && mkdir F.AIR"));

    ASSERT_TRUE(waitFor([&] { return fileList()->names() == expected; }))
        << fileList()->names().join(' ').toStdString();
    EXPECT_EQ(highlighted(), QStringLiteral("C.AIR"));
    QTest::keyClick(fileList(), Qt::Key_Return);
    EXPECT_EQ(navigator.file().name(), "C.AIR");
}

// Twenty files copied in one after another, a hundredth of a second apart,
// as a file manager copies a selection: a few listings for the burst, not
// one for each file.
TEST_F(FollowFolder, ABurstOfChangesIsListedOnceInAWhileNotOnceAFile)
{
    QSignalSpy listings(fileList()->model(), &QAbstractItemModel::modelReset);

    // The pages go on while it runs, as they do beside a file manager.
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("i=0; while [ $i -lt 20 ]; do cp C.AIR "
                                                      "N$i.AIR; sleep 0.01; i=$((i + 1)); done")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(shell.exitCode(), 0);

    ASSERT_TRUE(waitFor([&] { return fileList()->names().size() == 23; }));
    EXPECT_LT(listings.count(), 10) << "listed " << listings.count() << " times for 20 files";
}

// A burst that goes on (a program copying in file after file and removing
// older ones, without the pause that ends a burst) is listed while it
// lasts, not only after it.
TEST_F(FollowFolder, ALongBurstIsListedBeforeItEnds)
{
    // Until told to stop by the file STOP, or for a minute at most.
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("i=0; while [ ! -e STOP ] && [ $i -lt 6000 ]; do "
                                                      "cp C.AIR N$i.AIR; rm -f N$((i - 30)).AIR; "
                                                      "sleep 0.01; i=$((i + 1)); done")});
    ASSERT_TRUE(shell.waitForStarted());
    struct Stop {
        QProcess& shell;
        ~Stop()
        {
            std::ofstream("STOP").close();
            shell.waitForFinished(20000);
        }
    } stop{shell};

    const bool listed = waitFor([&] { return fileList()->names().size() > 3; });
    EXPECT_EQ(shell.state(), QProcess::Running) << "the burst ended first";
    EXPECT_TRUE(listed) << "nothing new was listed while the burst went on";
}

TEST_F(FollowFolder, AHighlightedNameRemovedPassesTheHighlightToTheNameInItsRow)
{
    highlight(QStringLiteral("C.AIR"));

    run(QStringLiteral("rm C.AIR"));

    ASSERT_TRUE(waitFor([&] { return fileList()->names().size() == 2; }));
    EXPECT_EQ(highlighted(), QStringLiteral("D.AIR"));
    QTest::keyClick(fileList(), Qt::Key_Return);
    EXPECT_EQ(navigator.file().name(), "D.AIR");
}

TEST_F(FollowFolder, WhatChangedWhileAnAircraftWasOpenIsListedOnReturn)
{
    choose(QStringLiteral("B.AIR"));
    ASSERT_EQ(navigator.state(airpar), PageState::shown);

    run(QStringLiteral("touch A.AIR && rm D.AIR"));
    press(airpar, Trigger::returnButton);

    const QStringList expected = {QStringLiteral("A.AIR"), QStringLiteral("B.AIR"), QStringLiteral("C.AIR")};
    ASSERT_TRUE(waitFor([&] { return fileList()->names() == expected; }))
        << fileList()->names().join(' ').toStdString();
}

TEST_F(FollowFolder, AnEmptyFolderListsTheFirstAircraftCopiedInAndHighlightsIt)
{
    run(QStringLiteral("mkdir away && mv *.AIR away/"));
    ASSERT_TRUE(waitFor([&] { return fileList()->names().isEmpty(); }));

    run(QStringLiteral("cp away/C.AIR NEW.AIR"));

    ASSERT_TRUE(waitFor([&] { return !fileList()->names().isEmpty(); }));
    EXPECT_EQ(highlighted(), QStringLiteral("NEW.AIR"));
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
