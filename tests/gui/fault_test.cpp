// Faults from outside the program, met through the real pages: files that
// other programs change between the list and the choice or while they are
// open, and writes the system refuses.
#include "as_ordinary_user.h"
#include "fault_injection.h"
#include "gui_fixture.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using guitest::AsOrdinaryUser;
using guitest::Bytes;
using guitest::FieldId;
using guitest::RowControls;
using guitest::sameBytes;
using guitest::systemSays;

// Where the sample's flight block starts; the field positions below follow from it.
constexpr std::int64_t flightBase = 257;

samples::SamplePlan samplePlan(std::uint32_t seed = 1)
{
    samples::SamplePlan plan;
    plan.flightBase = flightBase;
    plan.seed = seed;
    return plan;
}

Bytes withValue(samples::SamplePlan plan, const char* field, std::int64_t value)
{
    plan.values[field] = value;
    return samples::buildAircraft(plan);
}

struct Entry {
    std::string name;
    bool folder;
    std::uintmax_t size;
    // NOLINTNEXTLINE(readability-implicit-bool-conversion): compares `folder` as a bool; nothing converts it
    auto operator<=>(const Entry&) const = default;
};

std::vector<Entry> listing(const fs::path& folder)
{
    std::vector<Entry> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        entries.push_back({e.path().filename().string(), e.is_directory(), e.is_directory() ? 0 : e.file_size()});
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What a second reader, opened now, sees.
Bytes readNow(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Descriptors of this process that still lead to the file.
int descriptorsOn(const fs::path& path)
{
    const fs::path target = fs::canonical(path);
    int count = 0;
    std::error_code ignored;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", ignored))
        if (fs::read_symlink(fd.path(), ignored) == target)
            ++count;
    return count;
}

bool mentions(const QString& message, const std::string& part)
{
    return message.contains(QString::fromStdString(part));
}

// The program driven as a user drives it: the mouse and keys on its pages.
class FaultTest : public guitest::GuiTest {
protected:
    fs::path here(const char* name) const { return fs::path(folder.path(QString::fromLatin1(name)).toStdString()); }
    fs::path root() const { return here(""); }

    RowControls wingArea() const { return row(PageId::airpar, FieldId::wingArea); }
    bool shown(PageId page) const { return navigator.state(page) == PageState::shown; }
    QString firstMessage() const { return messages.empty() ? QString() : messages[0].text; }
};

// A case of a table, named by its `what`.
template <typename Case> class FaultCases : public FaultTest, public testing::WithParamInterface<Case> {
};

template <typename Case> auto caseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.what);
}

// ---------------------------------------------------------------------------
// A listed file that changes before it is chosen.

struct BeforeChoice {
    const char* what;
    void (*change)(const fs::path& file);
    std::string says; // what the refusal says when the file is opened
    bool ordinaryUser; // chosen without the superuser's rights
};

void PrintTo(const BeforeChoice& c, std::ostream* out) { *out << c.what; }

using ChangedBeforeChoice = FaultCases<BeforeChoice>;

// Only the read-only file is chosen as an ordinary user: in the other cases
// the right to create files in the folder must stay, or a file created by
// mistake would be refused and go unnoticed.
INSTANTIATE_TEST_SUITE_P(Faults, ChangedBeforeChoice,
                         testing::Values(BeforeChoice{"MadeReadOnly",
                                                      [](const fs::path& f) {
                                                          fs::permissions(f, fs::perms::owner_read
                                                                                 | fs::perms::group_read
                                                                                 | fs::perms::others_read);
                                                      },
                                                      "it can be read but not written", true},
                                         BeforeChoice{"Deleted", [](const fs::path& f) { fs::remove(f); },
                                                      systemSays(ENOENT), false},
                                         BeforeChoice{"ReplacedByAFolder",
                                                      [](const fs::path& f) {
                                                          fs::remove(f);
                                                          fs::create_directory(f);
                                                      },
                                                      systemSays(EISDIR), false}),
                         caseName<BeforeChoice>);

TEST_P(ChangedBeforeChoice, SaysSoAndStaysOnTheFileChoiceCreatingNothing)
{
    const BeforeChoice& c = GetParam();
    // An ordinary user may look into the folder, so that only the file's own
    // permissions stand in the way.
    fs::permissions(root(),
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const Bytes other = folder.write(QStringLiteral("A.AIR"), samplePlan(2));
    folder.write(QStringLiteral("B.AIR"), samplePlan());
    navigator.start();
    c.change(here("B.AIR"));
    const auto before = listing(root());

    {
        std::optional<AsOrdinaryUser> user;
        if (c.ordinaryUser && !user.emplace().failed().empty())
            GTEST_SKIP() << "cannot give up the superuser's rights to meet a read-only file: " << user->failed();
        choose(QStringLiteral("B.AIR"));
    }

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), "B.AIR")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), c.says)) << firstMessage().toStdString();
    EXPECT_TRUE(shown(PageId::filepick));
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::closed);
    EXPECT_EQ(navigator.page(PageId::airpar), nullptr);
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(listing(root()), before);

    // Still on the choice: another file opens as usual.
    choose(QStringLiteral("A.AIR"));
    EXPECT_TRUE(shown(PageId::airpar));
    EXPECT_TRUE(navigator.file().isOpen());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), other));
}

// ---------------------------------------------------------------------------
// A file cut short by another program while it is open.

struct Truncation {
    const char* what;
    FieldId field;
    const char* text;
    std::uintmax_t length; // the file's length after the cut
};

void PrintTo(const Truncation& c, std::ostream* out) { *out << c.what; }

using TruncatedWhileOpen = FaultCases<Truncation>;

// Where a place of the flight block starts in the sample, counted from 1.
std::uintmax_t startOf(std::string_view place)
{
    return static_cast<std::uintmax_t>(flightBase + samples::placesOf(place).at(0).offset);
}

// The engine count clears two fields after it; the name's bytes are 9 to 32.
INSTANTIATE_TEST_SUITE_P(
    Faults, TruncatedWhileOpen,
    testing::Values(Truncation{"FieldWhollyPastTheEnd", FieldId::wingArea, "1234", startOf("wingArea") - 1},
                    Truncation{"FieldAcrossTheEnd", FieldId::wingArea, "1234", startOf("wingArea")},
                    Truncation{"LastOfSeveralPlacesPastTheEnd", FieldId::engineCount, "2",
                               startOf("clearedWithEngines1") + 1},
                    Truncation{"NamePastTheEnd", FieldId::name, "Osprey", 20}),
    caseName<Truncation>);

TEST_P(TruncatedWhileOpen, DoneWritesNothingAndSaysSo)
{
    const Truncation& t = GetParam();
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    ASSERT_TRUE(shown(PageId::airpar));

    fs::resize_file(here("A.AIR"), t.length);
    const Bytes cut = folder.read(QStringLiteral("A.AIR"));
    done(row(PageId::airpar, t.field), QString::fromLatin1(t.text));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), "A.AIR")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), "past its end")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), "nothing was written")) << firstMessage().toStdString();
    EXPECT_EQ(beeps, 0);
    EXPECT_NE(navigator.state(PageId::filmod3), PageState::shown);
    EXPECT_TRUE(shown(PageId::airpar));
    EXPECT_EQ(fs::file_size(here("A.AIR")), t.length);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), cut));
}

// ---------------------------------------------------------------------------
// A file renamed, deleted or replaced by another program while it is open:
// the name no longer leads to the opened file, so a DONE writes nowhere.

struct Move {
    const char* what;
    // Changes what the name A.AIR leads to; may put a newcomer there.
    void (*change)(const fs::path& folder, const Bytes& newcomer);
    bool newcomerAtOldName;
};

void PrintTo(const Move& c, std::ostream* out) { *out << c.what; }

using MovedWhileOpen = FaultCases<Move>;

INSTANTIATE_TEST_SUITE_P(
    Faults, MovedWhileOpen,
    testing::Values(Move{"Renamed", [](const fs::path& d, const Bytes&) { fs::rename(d / "A.AIR", d / "OPENED.AIR"); },
                         false},
                    Move{"Deleted", [](const fs::path& d, const Bytes&) { fs::remove(d / "A.AIR"); }, false},
                    Move{"RenamedAndANewFileOfTheOldName",
                         [](const fs::path& d, const Bytes& newcomer) {
                             fs::rename(d / "A.AIR", d / "OPENED.AIR");
                             samples::writeAircraft(d / "A.AIR", newcomer);
                         },
                         true},
                    // As editors save: a new file renamed over the old name.
                    Move{"ReplacedOverTheOldName",
                         [](const fs::path& d, const Bytes& newcomer) {
                             samples::writeAircraft(d / "A.AIR.new", newcomer);
                             fs::rename(d / "A.AIR.new", d / "A.AIR");
                         },
                         true}),
    caseName<Move>);

TEST_P(MovedWhileOpen, DoneWritesNowhereAndSaysHowToSeeTheFileNow)
{
    const Move& m = GetParam();
    const Bytes opened = folder.write(QStringLiteral("A.AIR"), samplePlan());
    const Bytes newcomer = samples::buildAircraft(samplePlan(7));
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    ASSERT_TRUE(shown(PageId::airpar));

    m.change(root(), newcomer);
    const auto before = listing(root());
    done(wingArea(), QStringLiteral("1234"));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), "\"A.AIR\"")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), "replaced or removed")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), "nothing was written")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), "Return and choose it again")) << firstMessage().toStdString();
    EXPECT_EQ(beeps, 0);
    EXPECT_NE(navigator.state(PageId::filmod3), PageState::shown);
    EXPECT_EQ(listing(root()), before);
    if (fs::exists(here("OPENED.AIR"))) {
        EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("OPENED.AIR")), opened));
    }
    if (m.newcomerAtOldName)
        EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), newcomer));
    else
        EXPECT_FALSE(fs::exists(here("A.AIR")));
}

// ---------------------------------------------------------------------------
// A write the system refuses: a field in a hole of a sparse file on a full
// file system needs a new page, which there is no room for.

class FullFileSystem : public FaultTest {
protected:
    void SetUp() override
    {
        mountPoint_ = here("small");
        fs::create_directory(mountPoint_);
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs to fill (needs the superuser): " << systemSays(errno);
        mounted_ = true;
        fs::current_path(mountPoint_);
    }
    void TearDown() override
    {
        // Nothing of the test may keep the file system busy.
        navigator.file().closeAll();
        fs::current_path(root());
        if (mounted_) {
            EXPECT_EQ(::umount2(mountPoint_.c_str(), MNT_DETACH), 0) << systemSays(errno);
        }
    }
    const fs::path& mountPoint() const { return mountPoint_; }

private:
    fs::path mountPoint_;
    bool mounted_ = false;
};

// Writes only the first `written` bytes of the file; the rest is a hole.
void writeSparse(const fs::path& path, const Bytes& bytes, std::size_t written)
{
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << systemSays(errno);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0) << systemSays(errno);
    EXPECT_EQ(::pwrite(fd, bytes.data(), written, 0), static_cast<ssize_t>(written)) << systemSays(errno);
    ::close(fd);
}

// Fills the file system; returns the error that ended it.
int fill(const fs::path& path, std::size_t pageSize)
{
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0)
        return errno;
    const Bytes page(pageSize, 0xEE);
    while (::write(fd, page.data(), page.size()) > 0) { }
    int error = errno;
    ::close(fd);
    return error;
}

TEST_F(FullFileSystem, RefusedWriteIsToldAndNotConfirmed)
{
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    samples::SamplePlan plan = samplePlan();
    plan.flightBase = 1400;
    plan.horsepower = samples::HorsepowerKind::neither;
    const std::int64_t horsepowerAt = plan.flightBase + samples::horsepowerOffset(plan.horsepower);
    if (static_cast<std::size_t>(horsepowerAt) <= pageSize)
        GTEST_SKIP() << "the horsepower field (byte " << horsepowerAt << ") cannot lie in a hole on pages of "
                     << pageSize << " bytes";
    // The landmarks lie in the first page, the horsepower in the hole after it.
    const Bytes full = samples::buildAircraft(plan);
    const fs::path path = mountPoint() / "SPARSE.AIR";
    writeSparse(path, full, pageSize);
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_EQ(static_cast<std::size_t>(st.st_blocks) * 512, pageSize) << "the file has no hole";
    Bytes expected(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(pageSize));
    expected.resize(full.size(), 0);

    const fs::path probe = mountPoint() / "probe";
    writeSparse(probe, Bytes(2 * pageSize), 0);
    ASSERT_EQ(fill(mountPoint() / "filler", pageSize), ENOSPC);
    int probeFd = ::open(probe.c_str(), O_WRONLY);
    ASSERT_GE(probeFd, 0);
    const bool refusesHoles = ::pwrite(probeFd, "x", 1, static_cast<off_t>(pageSize)) < 0 && errno == ENOSPC;
    ::close(probeFd);
    if (!refusesHoles)
        GTEST_SKIP() << "a full tmpfs on this kernel still takes a write into a hole";

    navigator.start();
    choose(QStringLiteral("SPARSE.AIR"));
    ASSERT_TRUE(shown(PageId::airpar));
    done(row(PageId::airpar, FieldId::horsepower), QStringLiteral("150"));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), "SPARSE.AIR")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), systemSays(ENOSPC))) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), "nothing was written")) << firstMessage().toStdString();
    EXPECT_EQ(beeps, 0);
    EXPECT_NE(navigator.state(PageId::filmod3), PageState::shown);
    EXPECT_TRUE(shown(PageId::airpar));
    EXPECT_TRUE(navigator.file().isOpen());
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), expected));

    // The program went on: with room again, the same DONE writes and confirms.
    fs::remove(mountPoint() / "filler");
    click(row(PageId::airpar, FieldId::horsepower).done);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(shown(PageId::filmod3));
    expected[static_cast<std::size_t>(horsepowerAt - 1)] = 150;
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), expected));
}

// ---------------------------------------------------------------------------
// What a DONE and a Return leave on disk.

// Whether the bytes reached the disk itself (fsync) cannot be seen from a
// test: the kernel may write the pages back on its own at any time. What can
// be seen: another reader sees a DONE at once, so nothing waits in the
// program; and Return reaches the close, which syncs and closes the file.
TEST_F(FaultTest, DoneIsSeenAtOnceAndReturnClosesTheFile)
{
    const samples::SamplePlan plan = samplePlan();
    folder.write(QStringLiteral("A.AIR"), plan);
    const Bytes expected = withValue(plan, "wingArea", 1234);
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    done(wingArea(), QStringLiteral("1234"));
    ASSERT_EQ(beeps, 1);
    ASSERT_TRUE(navigator.file().isOpen());
    EXPECT_TRUE(sameBytes(readNow(here("A.AIR")), expected));

    press(PageId::airpar, Trigger::returnButton);
    EXPECT_TRUE(messages.empty()) << firstMessage().toStdString();
    EXPECT_TRUE(shown(PageId::filepick));
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_EQ(descriptorsOn(here("A.AIR")), 0);
    EXPECT_TRUE(sameBytes(readNow(here("A.AIR")), expected));
}

// ---------------------------------------------------------------------------
// Reads the system refuses, and the sync that Return and EXIT make.

class SystemCalls : public FaultTest {
protected:
    void TearDown() override { faults::disarm(); }
    void arm(std::vector<faults::Fault> plan) { faults::arm(here("A.AIR").string(), std::move(plan)); }
};

TEST_F(SystemCalls, AFileThatCannotBeReadIsRefusedOnTheWelcomePage)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    arm({{faults::Call::read, 1, faults::Act::fail, EIO}});
    choose(QStringLiteral("A.AIR"));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), "\"A.AIR\"")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), systemSays(EIO))) << firstMessage().toStdString();
    EXPECT_TRUE(shown(PageId::filepick));
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::closed);
    EXPECT_FALSE(navigator.file().isOpen());
}

// The open reads the file once; the flight page's preparation reads it afresh.
TEST_F(SystemCalls, AFailedPreparationOfTheFlightPageLeavesNoFileOpen)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    samples::SamplePlan other = samplePlan(2);
    other.name = "Osprey";
    folder.write(QStringLiteral("B.AIR"), other);
    navigator.start();
    arm({{faults::Call::read, 2, faults::Act::fail, EIO}});
    choose(QStringLiteral("A.AIR"));

    EXPECT_EQ(faults::count(faults::Call::read), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), systemSays(EIO))) << firstMessage().toStdString();
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_EQ(navigator.state(PageId::airpar), PageState::closed);
    EXPECT_TRUE(shown(PageId::filepick));

    faults::disarm();
    choose(QStringLiteral("B.AIR"));
    EXPECT_EQ(messages.size(), 1u) << messages.back().text.toStdString();
    ASSERT_TRUE(shown(PageId::airpar));
    EXPECT_EQ(navigator.file().name(), "B.AIR");
    EXPECT_EQ(nameRow().display->text(), QStringLiteral("Osprey"));
}

TEST_F(SystemCalls, AReadThatFailsLaterIsToldAndShowsNoValue)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    arm({{faults::Call::read, 1, faults::Act::fail, EIO}});
    press(PageId::airpar, Trigger::more); // the jet page reads the file afresh

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), systemSays(EIO))) << firstMessage().toStdString();
    EXPECT_EQ(navigator.state(PageId::airpar2), PageState::closed);
    EXPECT_TRUE(shown(PageId::airpar));
    EXPECT_TRUE(navigator.file().isOpen());
}

TEST_F(SystemCalls, ADoneHandsItsBytesOverWithoutWaitingForTheDisk)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    arm({});
    done(wingArea(), QStringLiteral("1234"));

    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(faults::count(faults::Call::sync), 0);
}

TEST_F(SystemCalls, ReturnSyncsWhatWasWritten)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    arm({});
    done(wingArea(), QStringLiteral("1234"));
    press(PageId::airpar, Trigger::returnButton);

    EXPECT_EQ(faults::count(faults::Call::sync), 1);
    EXPECT_TRUE(shown(PageId::filepick));
    EXPECT_FALSE(navigator.file().isOpen());
    EXPECT_TRUE(messages.empty()) << firstMessage().toStdString();
}

TEST_F(SystemCalls, ReturnTellsAFailedSyncAndStillClosesTheFile)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    arm({{faults::Call::sync, 1, faults::Act::fail, EIO}});
    done(wingArea(), QStringLiteral("1234"));
    press(PageId::airpar, Trigger::returnButton);

    EXPECT_EQ(faults::count(faults::Call::sync), 1);
    EXPECT_TRUE(shown(PageId::filepick));
    EXPECT_FALSE(navigator.file().isOpen());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(firstMessage(), "\"A.AIR\"")) << firstMessage().toStdString();
    EXPECT_TRUE(mentions(firstMessage(), systemSays(EIO))) << firstMessage().toStdString();
}

TEST_F(SystemCalls, ExitSyncsAndTellsAFailedSyncBeforeItEnds)
{
    folder.write(QStringLiteral("A.AIR"), samplePlan());
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    arm({{faults::Call::sync, 1, faults::Act::fail, EIO}});
    done(wingArea(), QStringLiteral("1234"));
    press(PageId::airpar, Trigger::exitButton);

    EXPECT_EQ(faults::count(faults::Call::sync), 1);
    ASSERT_EQ(lastWords.size(), 1);
    EXPECT_TRUE(lastWords[0].contains(QString::fromStdString(systemSays(EIO)))) << lastWords[0].toStdString();
    EXPECT_FALSE(navigator.file().isOpen());
}

// A refusal quotes what was typed and why it does not fit; the red display
// shows the file's value again, not the refused one.
TEST_F(FaultTest, ARefusedDoneSaysWhyAndShowsTheFileValueAgain)
{
    samples::SamplePlan plan = samplePlan();
    plan.values["mainFuelA"] = 10;
    plan.values["mainFuelB"] = 12;
    const Bytes bytes = folder.write(QStringLiteral("A.AIR"), plan);
    navigator.start();
    choose(QStringLiteral("A.AIR"));
    const RowControls mainFuel = row(PageId::airpar, FieldId::mainFuel);
    done(mainFuel, QStringLiteral("65535"));

    ASSERT_EQ(messages.size(), 1u);
    for (const char* part :
         {"Main Fuel Tanks", "\"65535\"", "each half 32768", "-32768 to 32767", "nothing was written"})
        EXPECT_TRUE(mentions(firstMessage(), part)) << part << " in " << firstMessage().toStdString();
    EXPECT_EQ(mainFuel.display->text(), QStringLiteral(" 22"));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(sameBytes(folder.read(QStringLiteral("A.AIR")), bytes));
}

// ---------------------------------------------------------------------------
// Names that are not what they seem: markup, and bytes that are not UTF-8.

TEST_F(FaultTest, MarkupInAFileNameIsShownAsItIs)
{
    realMessageBoxes = true;
    const QString names[] = {QStringLiteral("<b>B.AIR"), QStringLiteral("<a href=\"mailto:pilot@example.org\">X.AIR")};
    for (const QString& name : names)
        folder.writeBytes(name, {}); // empty, so that choosing it is refused
    navigator.start();

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        choose(name); // listed under its own name
        const QList<QMessageBox*> boxes = guitest::visibleMessageBoxes();
        ASSERT_FALSE(boxes.isEmpty());
        QMessageBox* box = boxes.last();
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(box->text().contains(QLatin1Char('"') + name + QLatin1Char('"'))) << box->text().toStdString();
        box->close();
        guitest::deleteClosedPages();
    }
}

TEST_F(FaultTest, ANameThatIsNotUtf8IsListedOpenedAndWrittenByItsBytes)
{
    const std::string bad = "BAD\xff.AIR";
    const samples::SamplePlan plan = samplePlan();
    samples::writeAircraft(root() / bad, samples::buildAircraft(plan));
    navigator.start();
    const QString shownName = QStringLiteral("BAD\uFFFD.AIR");
    choose(shownName);
    ASSERT_TRUE(shown(PageId::airpar)) << firstMessage().toStdString();
    EXPECT_EQ(navigator.file().name(), bad);
    done(wingArea(), QStringLiteral("1234"));

    EXPECT_TRUE(messages.empty()) << firstMessage().toStdString();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(root() / bad), withValue(plan, "wingArea", 1234)));
    EXPECT_EQ(listing(root()).size(), 1u);
}

// ---- Files that may be no aircraft, and files made read-only ----

// A file the editor should write only with the user's word.
struct Suspect {
    const char* what;
    const char* name; // as listed
    const char* told; // in the message at the open
    void (*make)(const fs::path& folder, const fs::path& elsewhere); // writes `name` into the folder
};

// clang-format off
const Suspect suspects[] = {
    {"aLinkOutOfItsFolder", "HAWK.AIR", "outside its folder",
     [](const fs::path& folder, const fs::path& elsewhere) {
         samples::writeAircraft(elsewhere / "notes.AIR", samples::buildAircraft(samplePlan()));
         fs::create_symlink(elsewhere / "notes.AIR", folder / "HAWK.AIR");
     }},
    {"aTextFile", "NOTES.AIR", "may not be an aircraft file",
     [](const fs::path& folder, const fs::path&) {
         std::ofstream(folder / "NOTES.AIR") << std::string(8000, 'x') << "\nmy notes\n";
     }},
};
// clang-format on

class SuspectFile : public FaultCases<Suspect> {
protected:
    QTemporaryDir elsewhere;
};

TEST_P(SuspectFile, IsToldAtTheOpenAndAskedAboutOnceBeforeItIsWritten)
{
    const Suspect& c = GetParam();
    c.make(root(), fs::path(elsewhere.path().toStdString()));
    const fs::path file = fs::canonical(here(c.name));
    navigator.start();
    choose(QString::fromLatin1(c.name));
    ASSERT_TRUE(shown(PageId::airpar));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(firstMessage().contains(QString::fromLatin1(c.told))) << firstMessage().toStdString();
    EXPECT_EQ(messages[0].page, navigator.page(PageId::airpar));
    if (fs::is_symlink(here(c.name))) { // named by where it leads
        EXPECT_TRUE(firstMessage().contains(QString::fromStdString(file.string()))) << firstMessage().toStdString();
    }
    const Bytes before = samples::readWholeFile(file);

    // No: nothing is written, and the next DONE asks again.
    answer = false;
    done(wingArea(), QStringLiteral("1234"));
    EXPECT_TRUE(sameBytes(samples::readWholeFile(file), before));
    EXPECT_EQ(beeps, 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].page, navigator.page(PageId::airpar));
    EXPECT_TRUE(questions[0].text.contains(QString::fromLatin1(c.told))) << questions[0].text.toStdString();
    // Yes, once for the open file: every later DONE writes without a question.
    answer = true;
    click(wingArea().done);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(beeps, 1) << messages.back().text.toStdString();
    EXPECT_FALSE(sameBytes(samples::readWholeFile(file), before));
    press(PageId::airpar, Trigger::more);
    done(row(PageId::airpar2, FieldId::jetThrust), QStringLiteral("100"));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(beeps, 2);

    // Chosen again, it is told and asked about again.
    press(PageId::airpar2, Trigger::returnButton);
    choose(QString::fromLatin1(c.name));
    EXPECT_EQ(messages.size(), 2u);
    done(wingArea(), QStringLiteral("99"));
    EXPECT_EQ(questions.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SuspectFile, testing::ValuesIn(suspects), caseName<Suspect>);

TEST_F(FaultTest, AnOrdinaryAircraftOrALinkWithinItsFolderIsNeitherToldNorAsked)
{
    samples::writeAircraft(here("KESTREL.AIR"), samples::buildAircraft(samplePlan()));
    fs::create_directory(here("fleet"));
    samples::writeAircraft(here("fleet") / "PLANE.AIR", samples::buildAircraft(samplePlan()));
    fs::create_symlink("KESTREL.AIR", here("SAME.AIR"));
    navigator.start();
    for (const char* name : {"KESTREL.AIR", "SAME.AIR"}) {
        SCOPED_TRACE(name);
        choose(QString::fromLatin1(name));
        done(wingArea(), QStringLiteral("1234"));
        press(PageId::airpar, Trigger::returnButton);
    }
    EXPECT_TRUE(messages.empty()) << firstMessage().toStdString();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(beeps, 2);
}

TEST_F(FaultTest, ADoneAfterWriteAccessWasTakenAwayIsRefusedWithTheReason)
{
    const Bytes before = samples::buildAircraft(samplePlan());
    samples::writeAircraft(here("RO.AIR"), before);
    navigator.start();
    choose(QStringLiteral("RO.AIR"));
    ASSERT_TRUE(shown(PageId::airpar));
    fs::permissions(here("RO.AIR"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const QString shownBefore = wingArea().display->text();
    done(wingArea(), QStringLiteral("1234"));
    press(PageId::airpar, Trigger::colors);
    done(row(PageId::colpar, FieldId::colourSlotA), QStringLiteral("7"));
    press(PageId::colpar, Trigger::returnButton);
    EXPECT_TRUE(sameBytes(samples::readWholeFile(here("RO.AIR")), before));
    ASSERT_EQ(messages.size(), 2u);
    for (const guitest::Message& m : messages) {
        EXPECT_TRUE(m.text.contains(QStringLiteral("may no longer be written"))) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("nothing was written."))) << m.text.toStdString();
    }
    EXPECT_EQ(wingArea().display->text(), shownBefore);
    EXPECT_EQ(beeps, 0);
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
