// Many files changed together, as a fleet's `set` changes them, met by
// faults below the core in the middle of the group: the process killed at
// the records' sync, at a file's first write or half way through its
// places, before a done mark, at the files' sync; a file's write refused;
// the records' or the files' sync refused, for all at once and for one.
// Once opened again, each file holds all of its old bytes or all of its new
// ones, its history agrees, and what one file met changes no other.

#include "change_group.h"
#include "error.h"
#include "fault_injection.h"
#include "field_table.h"
#include "history_format.h"
#include "session.h"
#include "system_file.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace aircraft;
using namespace testfiles;
using faults::Act;
using faults::Call;
using faults::Fault;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr std::size_t fleet = 3;

// What a file of the group is left with, once opened again.
enum class Left {
    stands, // the new bytes, recorded, and nothing told
    standsTold, // the new bytes without their done mark: marked at the open, and told
    dropped, // the old bytes, never touched: its record dropped at the open, and told
    putBack, // some places written: put back at the open, and told
    refused, // the old bytes, and the group's write said why
    notRecorded, // the new bytes, not recorded, and told so
    unsaved, // the new bytes, recorded, and the group's write said they may not be on disk
};

enum class Target { aircraft, history };

struct Plan {
    const char* what;
    std::size_t file; // whose file or history the faults are armed on
    Target target;
    std::vector<Fault> faults;
    bool killed;
    std::array<Left, fleet> left;
};

void PrintTo(const Plan& p, std::ostream* os) { *os << p.what; }

// The engine count's DONE writes three places; the faults are counted from
// the group's write on: each file's history gets its done mark in a write
// of its own, the records' sync is the first history's, the files' sync the
// first file's.
const Plan plans[] = {
    {"KilledAtTheRecordsSync",
     0,
     Target::history,
     {{Call::sync, 1, Act::killBefore}},
     true,
     {Left::dropped, Left::dropped, Left::dropped}},
    {"KilledAtTheFirstWrite",
     0,
     Target::aircraft,
     {{Call::write, 1, Act::killBefore}},
     true,
     {Left::dropped, Left::dropped, Left::dropped}},
    {"KilledHalfWayThroughTheSecondFile",
     1,
     Target::aircraft,
     {{Call::write, 2, Act::killBefore}},
     true,
     {Left::stands, Left::putBack, Left::dropped}},
    {"KilledBeforeTheLastDoneMark",
     2,
     Target::history,
     {{Call::write, 1, Act::killBefore}},
     true,
     {Left::stands, Left::stands, Left::standsTold}},
    {"KilledAtTheFilesSync",
     0,
     Target::aircraft,
     {{Call::sync, 1, Act::killBefore}},
     true,
     {Left::stands, Left::stands, Left::stands}},
    {"SecondFilesWriteRefused",
     1,
     Target::aircraft,
     {{Call::write, 1, Act::fail, ENOSPC}},
     false,
     {Left::stands, Left::refused, Left::stands}},
    {"RecordsSyncRefusedSoEachIsSynced",
     0,
     Target::history,
     {{Call::sync, 1, Act::fail, EIO}},
     false,
     {Left::stands, Left::stands, Left::stands}},
    {"FirstHistoryCannotBeSynced",
     0,
     Target::history,
     {{Call::sync, 1, Act::fail, EIO}, {Call::sync, 2, Act::fail, EIO}},
     false,
     {Left::notRecorded, Left::stands, Left::stands}},
    {"FilesSyncRefusedSoEachIsSynced",
     0,
     Target::aircraft,
     {{Call::sync, 1, Act::fail, EIO}},
     false,
     {Left::stands, Left::stands, Left::stands}},
    {"FirstFileCannotBeSynced",
     0,
     Target::aircraft,
     {{Call::sync, 1, Act::fail, EIO}, {Call::sync, 2, Act::fail, EIO}},
     false,
     {Left::unsaved, Left::stands, Left::stands}},
};

void done(Session& session)
{
    const Landmarks at = locateAll(session.file());
    const FieldId written[] = {byName("engineCount").id};
    session.commit(at, written, planEntry(session.file(), byName("engineCount"), at, "3"));
}

// A history with nothing in it but whose it is, so that faults can be armed on it.
void startHistory(const Session& session)
{
    ASSERT_TRUE(sys::makeOwnFolder(std::filesystem::path(session.history().fileName()).parent_path().string()));
    const sys::FileStatus& id = session.file().identity();
    const auto head = record::file({sys::fullName(session.file().name()), id.device, id.file});
    std::ofstream out(session.history().fileName(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
}

class GroupUnderFaults : public testing::TestWithParam<Plan> {
protected:
    void SetUp() override
    {
        // A state folder of this test's own: no other test's history is looked through.
        saved = std::getenv("XDG_STATE_HOME");
        ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
        for (std::size_t i = 0; i < fleet; ++i) {
            paths[i] = folder.write("F" + std::to_string(i) + ".AIR", old);
            Session s;
            s.open(paths[i]);
            histories[i] = s.history().fileName();
            startHistory(s);
        }
        Session copy;
        copy.open(folder.write("COPY.AIR", old));
        done(copy);
        copy.close();
        wanted = samples::readWholeFile(folder.path("COPY.AIR"));
    }
    void TearDown() override
    {
        faults::disarm();
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    }

    // The group's change of every file, with the plan's faults armed for its write.
    std::vector<ChangeGroup::Written> run()
    {
        ChangeGroup group;
        for (const std::string& path : paths) {
            Session& s = group.next();
            s.open(path);
            done(s);
        }
        const Plan& plan = GetParam();
        faults::arm(plan.target == Target::history ? histories[plan.file] : paths[plan.file], plan.faults);
        group.write();
        faults::disarm();
        return group.takeWritten();
    }

    // The same in a child process, which the faults kill.
    bool runKilled()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            run();
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    TempFolder folder;
    std::string saved;
    const Bytes old = samples::buildAircraft({});
    Bytes wanted;
    std::array<std::string, fleet> paths;
    std::array<std::string, fleet> histories;
};

std::string lines(const std::vector<std::string>& notices)
{
    std::string out;
    for (const std::string& n : notices)
        out += n + "\n";
    return out;
}

TEST_P(GroupUnderFaults, EachFileHoldsItsOldBytesOrItsNewOnesAndItsHistoryAgrees)
{
    const Plan& plan = GetParam();
    std::vector<ChangeGroup::Written> written;
    if (plan.killed) {
        ASSERT_TRUE(runKilled()) << "not killed";
    } else {
        written = run();
        ASSERT_EQ(written.size(), fleet);
    }
    for (std::size_t i = 0; i < fleet; ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const Left left = plan.left[i];
        const Bytes leftByTheGroup = samples::readWholeFile(paths[i]);
        std::string told;
        std::optional<AircraftError> failed;
        if (!plan.killed) {
            told = lines(written[i].notices);
            failed = written[i].failed;
        }
        EXPECT_EQ(failed.has_value(), left == Left::refused || left == Left::unsaved) << (failed ? failed->what() : "");

        Session again;
        again.open(paths[i]);
        const std::string toldAtOpen = lines(again.takeNotices());
        const Bytes after = samples::readWholeFile(paths[i]);
        const bool recorded = left == Left::stands || left == Left::standsTold || left == Left::unsaved;
        switch (left) {
        case Left::stands:
            EXPECT_TRUE(sameBytes(leftByTheGroup, wanted));
            EXPECT_THAT(told + toldAtOpen, Not(HasSubstr("cut short")));
            EXPECT_THAT(told, Not(HasSubstr("cannot be undone")));
            break;
        case Left::standsTold:
            EXPECT_TRUE(sameBytes(leftByTheGroup, wanted));
            EXPECT_THAT(toldAtOpen, HasSubstr("was cut short after every byte of it was written; it stands"));
            break;
        case Left::dropped:
            EXPECT_TRUE(sameBytes(leftByTheGroup, old));
            EXPECT_THAT(toldAtOpen, HasSubstr("was cut short; the file is as it was before it"));
            break;
        case Left::putBack:
            EXPECT_FALSE(sameBytes(leftByTheGroup, old)) << "nothing of the change was written";
            EXPECT_FALSE(sameBytes(leftByTheGroup, wanted)) << "all of the change was written";
            EXPECT_THAT(toldAtOpen, HasSubstr("was cut short and was put back as it was before"));
            break;
        case Left::refused:
            EXPECT_TRUE(sameBytes(leftByTheGroup, old));
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->wrote(), Wrote::nothing);
            EXPECT_THAT(failed->what(), HasSubstr("nothing was written"));
            EXPECT_THAT(toldAtOpen, Not(HasSubstr("cut short")));
            break;
        case Left::notRecorded:
            EXPECT_TRUE(sameBytes(leftByTheGroup, wanted));
            EXPECT_THAT(told, HasSubstr("This change cannot be undone: " + std::string(std::strerror(EIO))));
            EXPECT_THAT(toldAtOpen, Not(HasSubstr("cut short")));
            break;
        case Left::unsaved:
            EXPECT_TRUE(sameBytes(leftByTheGroup, wanted));
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->wrote(), Wrote::all);
            EXPECT_THAT(failed->what(), HasSubstr("Could not save everything to \"" + paths[i] + "\""));
            break;
        }
        // What the next open left is what the history says: the change to
        // take back, or nothing to undo.
        const bool stands = left != Left::dropped && left != Left::putBack && left != Left::refused;
        EXPECT_TRUE(sameBytes(after, stands ? wanted : old));
        try {
            again.undo();
            EXPECT_TRUE(recorded) << "a change never recorded was undone";
        } catch (const AircraftError& e) {
            EXPECT_FALSE(recorded) << e.what();
            EXPECT_EQ(e.cause(), Cause::nothingToDo) << e.what();
        }
        again.close();
        EXPECT_TRUE(sameBytes(samples::readWholeFile(paths[i]), recorded ? old : after));
    }
}

// An undo must be recorded before it is written: where its record cannot be
// brought to disk, it is refused with nothing written, and the others go on.
TEST_F(GroupUnderFaults, AnUndoWhoseRecordCannotBeSyncedIsRefusedAndTheOthersGoOn)
{
    for (const std::string& path : paths) {
        Session s;
        s.open(path);
        done(s);
        s.close();
    }
    ChangeGroup group;
    for (const std::string& path : paths) {
        Session& s = group.next();
        s.open(path);
        s.undo();
    }
    faults::arm(histories[0], {{Call::sync, 1, Act::fail, EIO}, {Call::sync, 2, Act::fail, EIO}});
    group.write();
    faults::disarm();
    const std::vector<ChangeGroup::Written> written = group.takeWritten();
    ASSERT_EQ(written.size(), fleet);
    ASSERT_TRUE(written[0].failed);
    EXPECT_EQ(written[0].failed->cause(), Cause::historyUnusable);
    EXPECT_EQ(written[0].failed->wrote(), Wrote::nothing);
    EXPECT_TRUE(sameBytes(samples::readWholeFile(paths[0]), wanted));
    for (std::size_t i = 1; i < fleet; ++i) {
        EXPECT_FALSE(written[i].failed) << written[i].failed->what();
        EXPECT_TRUE(sameBytes(samples::readWholeFile(paths[i]), old));
    }
}

std::string nameOf(const testing::TestParamInfo<Plan>& info) { return info.param.what; }

INSTANTIATE_TEST_SUITE_P(Faults, GroupUnderFaults, testing::ValuesIn(plans), nameOf);

} // namespace
