// How the program starts: its command line, read from the bytes the system
// gave once Qt has taken its own options out; what it says of a path it
// cannot use; and the welcome page's list of a folder it cannot read.

#include "as_ordinary_user.h"
#include "command_line.h"
#include "gui_fixture.h"
#include "turkish_locale.h"
#include "version.h"

#include <QProcess>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

// POSIX has a program declare it; glibc's <unistd.h> does only because g++ asks for GNU's extensions.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace {

namespace fs = std::filesystem;
using enum PageId;
using A = CommandLine::Action;
using guitest::AsOrdinaryUser;
using guitest::systemSays;
using testfiles::TurkishLocale;

// Every "DIR" in the text, made the folder's path.
std::string inFolder(std::string text, const std::string& folder)
{
    // Replaces occurrences one at a time, searching again from the start until find gives npos.
    // With the folder /tmp/x, "DIR/Plane.AIR" becomes "/tmp/x/Plane.AIR"; a text without DIR comes
    // back unchanged.
    for (std::size_t at; (at = text.find("DIR")) != std::string::npos;)
        text.replace(at, 3, folder);
    return text;
}

// A folder of its own, removed with all it holds when it goes: Qt's own
// removal passes over names that are not UTF-8.
class Scratch {
public:
    // Turns off QTemporaryDir's own removal, so that the destructor below is what deletes the
    // folder.
    Scratch() { dir_.setAutoRemove(false); }
    // Runs before dir_ is destroyed, so path() is still valid here. The error_code overload keeps
    // a failed removal from throwing out of a destructor, which would end the whole test run.
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path(), ignored);
    }
    // Two copies would share one folder, and the first to go would delete it under the other.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    fs::path path() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
};

// ---- Reading the command line ----

struct LineCase {
    // Also becomes the test's name through the lambda at the end of the list, so it must be unique
    // and made of letters and digits.
    const char* what;
    std::vector<std::string> arguments; // after the program's name; DIR is a folder of aircraft
    A action;
    // Whether a folder should come back at all; when true, it must be the case's own folder, even
    // if the argument named a file inside it.
    bool folderGiven;
    // The bare file name expected, without its folder and byte for byte; empty when the argument
    // is a folder or nothing is to be opened.
    std::string file;
    std::string says; // for usage errors, part of what is printed
};

// GoogleTest finds this by the argument's type and prints the case's name with it; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class ReadCommandLine : public testing::TestWithParam<LineCase> { };

TEST_P(ReadCommandLine, FollowsTheUsualConventions)
{
    const Scratch dir;
    const std::string folder = dir.path().string();
    // Plane.AIR and plane.air both exist, so a name returned in the wrong case would be seen. The
    // third name is not valid UTF-8: the byte E9 announces a sequence of three bytes, and the t
    // after it cannot continue one.
    for (const char* name : {"Plane.AIR", "plane.air", "\xe9t\xe9.AIR", "notes.txt"})
        samples::writeAircraft(fs::path(folder) / name, {});
    std::vector<std::string> arguments = {"vantorel4"};
    for (const std::string& a : GetParam().arguments)
        arguments.push_back(inFolder(a, folder));

    const CommandLine line = readCommandLine(arguments);
    EXPECT_EQ(line.action, GetParam().action) << line.text.toStdString();
    EXPECT_EQ(!line.folder.empty(), GetParam().folderGiven);
    if (GetParam().folderGiven) {
        // Asks whether both paths lead to the same directory, so another spelling of it passes
        // too.
        EXPECT_TRUE(fs::equivalent(line.folder, folder)) << line.folder;
    }
    EXPECT_EQ(line.file, GetParam().file);
    if (line.action == A::usage) {
        EXPECT_TRUE(line.text.startsWith(QStringLiteral("usage: vantorel4"))) << line.text.toStdString();
        // The expected words go through inFolder as the arguments did, so a message must quote the
        // path as it was given: "DIR/notes.txt" is looked for with the real folder in place of
        // DIR.
        EXPECT_TRUE(line.text.toStdString().find(inFolder(GetParam().says, folder)) != std::string::npos)
            << line.text.toStdString();
    }
}

// Some cases settle which rule wins. Help is answered even when an unknown option stands before
// it, and after "--" the text "-h" is a file name, so it is reported as missing. In the last case
// the argument holds a real newline and tab, while the expected message holds a backslash followed
// by a letter, which keeps the message on one line.
INSTANTIATE_TEST_SUITE_P(
    Start, ReadCommandLine,
    testing::Values(
        LineCase{"Nothing", {}, A::run, false, "", ""}, LineCase{"AFolder", {"DIR"}, A::run, true, "", ""},
        LineCase{"AnAircraftFile", {"DIR/Plane.AIR"}, A::run, true, "Plane.AIR", ""},
        LineCase{"AnAircraftFileInLowerCase", {"DIR/plane.air"}, A::run, true, "plane.air", ""},
        LineCase{"ANameThatIsNotUtf8ByItsBytes", {"DIR/\xe9t\xe9.AIR"}, A::run, true, "\xe9t\xe9.AIR", ""},
        LineCase{"Help", {"--help"}, A::help, false, "", ""}, LineCase{"ShortHelp", {"-h"}, A::help, false, "", ""},
        LineCase{"Version", {"--version"}, A::version, false, "", ""},
        LineCase{"HelpAfterAnUnknownOption", {"--colour", "-h"}, A::help, false, "", ""},
        LineCase{"AnUnknownOptionAsTyped", {"--colour"}, A::usage, false, "", "Unknown option \"--colour\"."},
        LineCase{"AnUnknownShortOptionAsTyped", {"-reverse"}, A::usage, false, "", "Unknown option \"-reverse\"."},
        LineCase{"ANameAfterTwoDashes", {"--", "-h"}, A::usage, false, "", "\"-h\" does not exist."},
        LineCase{"TwoArguments", {"DIR", "DIR"}, A::usage, false, "", "one folder or one aircraft file"},
        LineCase{"NotAnAircraftFile",
                 {"DIR/notes.txt"},
                 A::usage,
                 false,
                 "",
                 "\"DIR/notes.txt\" is neither a folder nor an aircraft file (.AIR)."},
        LineCase{"AMissingFile", {"DIR/Missing.AIR"}, A::usage, false, "", "\"DIR/Missing.AIR\" does not exist."},
        LineCase{"AFileInAMissingFolder",
                 {"DIR/none/Plane.AIR"},
                 A::usage,
                 false,
                 "",
                 "\"DIR/none/Plane.AIR\" does not exist."},
        LineCase{"AMissingNameWithControlCharacters",
                 {"DIR/two\nlines\t.AIR"},
                 A::usage,
                 false,
                 "",
                 "\"DIR/two\\nlines\\t.AIR\" does not exist."}),
    [](const auto& test) { return std::string(test.param.what); });

// ---- Starting the editor ----

class Start : public guitest::GuiTest {
protected:
    // A folder of its own beside the current one, reachable by an ordinary user.
    Start()
    {
        // QTemporaryDir makes its folder for the owner alone. Without these added bits, the tests
        // that give up the superuser's rights would be stopped at this folder, before reaching the
        // one whose permissions they are about.
        fs::permissions(elsewhere.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    fs::path there(const std::string& name) const { return elsewhere.path() / name; }
    // Takes a path through the same two steps in order, reading the line and then starting the
    // editor, and returns what startEditor had to say: an empty text when the start went well. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    QString started(const std::string& path)
    {
        const CommandLine line = readCommandLine({"vantorel4", path});
        EXPECT_EQ(line.action, A::run) << line.text.toStdString();
        return startEditor(navigator, line);
    }

    Scratch elsewhere;
};

TEST_F(Start, AFileArgumentOpensTheAircraftAtOnceAndReturnListsItsFolder)
{
    samples::writeAircraft(there("Hangar.AIR"), samples::buildAircraft({}));
    samples::writeAircraft(there("Other.AIR"), samples::buildAircraft({}));
    EXPECT_EQ(started(there("Hangar.AIR")), QString());

    EXPECT_EQ(navigator.state(airpar), PageState::shown);
    // Hidden, not closed: the list is already there behind the aircraft, ready for the return
    // button. A start that fails leaves it closed instead, as the test of the locked folder
    // checks.
    EXPECT_EQ(navigator.state(filepick), PageState::hidden);
    EXPECT_EQ(navigator.file().name(), "Hangar.AIR");
    press(airpar, Trigger::returnButton);
    ASSERT_EQ(navigator.state(filepick), PageState::shown);
    // Both files are listed, though the command line named just one: the list is of the folder,
    // not of the argument.
    EXPECT_EQ(fileList()->names(), (QStringList{QStringLiteral("Hangar.AIR"), QStringLiteral("Other.AIR")}));
}

TEST_F(Start, ANameThatIsNotUtf8OpensThatFileNotTheOneItWouldBeMistakenFor)
{
    // The two aircraft carry different names inside, so the name on the page tells which file's
    // contents were read, apart from what the navigator says its file is called.
    samples::SamplePlan right;
    right.name = "Right";
    samples::SamplePlan lookalike;
    lookalike.name = "Lookalike";
    samples::writeAircraft(there("\xe9t\xe9.AIR"), samples::buildAircraft(right));
    // EF BF BD is the replacement character U+FFFD in UTF-8. Decoding E9 t E9 puts one in place of
    // each bad byte, so a path that passed through a QString would come out as this file's name.
    samples::writeAircraft(there("\xef\xbf\xbdt\xef\xbf\xbd.AIR"), samples::buildAircraft(lookalike));
    EXPECT_EQ(started(there("\xe9t\xe9.AIR")), QString());

    ASSERT_EQ(navigator.state(airpar), PageState::shown) << (messages.empty() ? "" : messages[0].text.toStdString());
    EXPECT_EQ(navigator.file().name(), "\xe9t\xe9.AIR");
    EXPECT_EQ(nameRow().display->text(), QStringLiteral("Right"));
}

TEST_F(Start, AFolderThatCannotBeEnteredSaysWhyAndNothingIsListed)
{
    const fs::path locked = there("Locked");
    fs::create_directory(locked);
    // Written before the permissions change, since creating a file needs the right to enter the
    // folder.
    samples::writeAircraft(locked / "Inside.AIR", {});
    folder.write(QStringLiteral("Here.AIR"), {}); // in the current folder, which must not be listed
    // Read without execute lets the names be read, but the folder cannot be made the current one.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const QString before = QDir::currentPath();

    QString said;
    {
        // Permission bits do not hold the superuser back, so the start has to run as someone they
        // do. The block ends this before the permissions are put back.
        AsOrdinaryUser user;
        if (!user.failed().empty())
            GTEST_SKIP() << "cannot give up the superuser's rights: " << user.failed();
        said = started(locked.string());
    }
    // Without the owner's rights back, an ordinary user's run could not empty the folder when the
    // Scratch goes.
    fs::permissions(locked, fs::perms::owner_all);

    EXPECT_TRUE(said.contains(
        QString::fromStdString("\"" + locked.string() + "\" cannot be entered: " + systemSays(EACCES) + ".")))
        << said.toStdString();
    EXPECT_EQ(navigator.state(filepick), PageState::closed);
    // A failed start must leave the current folder alone, since relative names depend on it.
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(Start, AFolderThatCannotBeListedSaysWhyAndListsNothingElse)
{
    // The reverse of the locked folder: execute without read, so it can become the current folder
    // but its names cannot be read.
    const fs::path unlistable = there("Unlistable");
    fs::create_directory(unlistable);
    samples::writeAircraft(unlistable / "Inside.AIR", {});
    folder.write(QStringLiteral("Here.AIR"), {});
    // Entered, not read.
    fs::permissions(unlistable,
                    fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

    QString said;
    {
        AsOrdinaryUser user;
        if (!user.failed().empty())
            GTEST_SKIP() << "cannot give up the superuser's rights: " << user.failed();
        said = started(unlistable.string());
    }
    fs::permissions(unlistable, fs::perms::owner_all);

    // Entering worked, so this counts as a start and nothing is returned; the reason appears in
    // the list's empty text instead.
    EXPECT_EQ(said, QString());
    ASSERT_EQ(navigator.state(filepick), PageState::shown);
    // Neither Inside.AIR, which could not be read, nor Here.AIR from the folder that was current
    // before.
    EXPECT_TRUE(fileList()->names().isEmpty()) << fileList()->names().join(u' ').toStdString();
    const QString empty = fileList()->emptyText();
    EXPECT_TRUE(empty.contains(
        QString::fromStdString("\"" + unlistable.string() + "\" cannot be listed: " + systemSays(EACCES) + ".")))
        << empty.toStdString();
    // Saying there are no files would be a claim about a folder whose contents were not seen.
    EXPECT_FALSE(empty.contains(QStringLiteral("No .AIR files"))) << empty.toStdString();
}

// Once the toolkit has set the user's locale, a Turkish one among them, the
// names are still told by their ASCII letters: I's lower case is i.
TEST_F(Start, UpperCaseNamesAreOpenedAndListedInATurkishLocale)
{
    samples::writeAircraft(there("KESTREL.AIR"), samples::buildAircraft({}));
    samples::writeAircraft(there("whisper.air"), samples::buildAircraft({}));
    const TurkishLocale turkish;
    if (!turkish.set())
        GTEST_SKIP() << "the system has no locale " << TurkishLocale::name;

    EXPECT_EQ(started(there("KESTREL.AIR")), QString());
    ASSERT_EQ(navigator.state(airpar), PageState::shown) << (messages.empty() ? "" : messages[0].text.toStdString());
    EXPECT_EQ(navigator.file().name(), "KESTREL.AIR");
    press(airpar, Trigger::returnButton);
    EXPECT_EQ(fileList()->names(), (QStringList{QStringLiteral("KESTREL.AIR"), QStringLiteral("whisper.air")}));
}

// A name with a newline would be two rows, the second passing for a file of
// its own; shown escaped, each name is one row, and opens its own file.
TEST_F(Start, ControlCharactersInNamesAreShownEscapedInTheList)
{
    // Keys are the bytes on disk, values the text of the row. E2 80 A8 is U+2028, a line
    // separator, and E2 80 AE is U+202E, which reverses the order in which the following letters
    // are shown. A C++ hex escape runs on through any hex digits after it, so the letter that
    // follows one here must not be a to f.
    const std::map<std::string, QString> shownAs = {
        {"A\nFAKE.AIR", QStringLiteral("A\\nFAKE.AIR")},
        {"Tab\tbed.AIR", QStringLiteral("Tab\\tbed.AIR")},
        {"bell\x07.AIR", QStringLiteral("bell\\x07.AIR")},
        {"line\xe2\x80\xa8sep.AIR", QStringLiteral("line\\u2028sep.AIR")},
        {"rtl\xe2\x80\xaeRIA.exe.AIR", QStringLiteral("rtl\\u202ERIA.exe.AIR")},
        {"plain.AIR", QStringLiteral("plain.AIR")},
    };
    for (const auto& [bytes, shown] : shownAs)
        samples::writeAircraft(fs::current_path() / bytes, samples::buildAircraft({}));
    // No command line this time: the list is of the current folder, where the files were just
    // written.
    navigator.start();

    const QAbstractItemModel* rows = fileList()->model();
    ASSERT_EQ(rows->rowCount(), int(shownAs.size()));
    // The first row's height is the measure for the others; a name drawn over two lines would make
    // its row taller.
    const int rowHeight = fileList()->visualRect(rows->index(0, 0)).height();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString name = fileList()->names()[row];
        SCOPED_TRACE(name.toStdString());
        // The list keeps two forms: names() gives the real name, the model the escaped one. A real
        // name that was altered is not a key of the map, so at() throws and the test fails.
        EXPECT_EQ(rows->index(row, 0).data().toString(), shownAs.at(name.toStdString()));
        EXPECT_EQ(fileList()->visualRect(rows->index(row, 0)).height(), rowHeight);
    }

    // Chosen by its real name, to show that the escaping is for display and does not reach the
    // path that is opened.
    choose(QStringLiteral("A\nFAKE.AIR"));
    ASSERT_EQ(navigator.state(airpar), PageState::shown) << (messages.empty() ? "" : messages[0].text.toStdString());
    EXPECT_EQ(navigator.file().name(), "A\nFAKE.AIR");
}

TEST_F(Start, ControlCharactersInNamesAreShownEscapedInMessages)
{
    const std::string name = "A\nFAKE.AIR";
    samples::writeAircraft(fs::current_path() / name, samples::buildAircraft({}));
    navigator.start();
    // Removed after the list was made, so the row is still there to choose and opening it must
    // fail with a message.
    fs::remove(fs::current_path() / name);
    choose(QString::fromStdString(name));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("\"A\\nFAKE.AIR\""))) << messages[0].text.toStdString();
    EXPECT_FALSE(messages[0].text.contains(u'\n')) << messages[0].text.toStdString();
}

// ---- The program itself ----

// The program run to its end, as QProcess gives it arguments (in UTF-8).
struct Ended {
    // The exit code, or -1 when the program could not be run to a normal end.
    int status;
    QString said; // its standard output and error
};

Ended runProgram(const QStringList& arguments, bool withDisplay)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All of these must go, since any one could lead Qt to a display. With withDisplay, the
    // offscreen platform is then named, which draws in memory and needs no display server.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (withDisplay)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTOREL4_PROGRAM), arguments);
    // Covers a program that did not start, one still running after 10 seconds and one that
    // crashed. QProcess kills a program still running when it is destroyed.
    if (!program.waitForFinished(10000) || program.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("did not end by itself")};
    // Standard output comes first and errors after it, so the text does not show how the two were
    // interleaved.
    return {program.exitCode(),
            QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError())};
}

TEST(TheProgram, AnswersHelpAndVersionWithoutADisplay)
{
    for (const auto& [argument, says] :
         {std::pair{"--help", "FILE.AIR"}, {"--version", "vantorel4 " VANTOREL4_VERSION}}) {
        SCOPED_TRACE(argument);
        const Ended run = runProgram({QString::fromLatin1(argument)}, false);
        EXPECT_EQ(run.status, 0) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(QString::fromLatin1(says))) << run.said.toStdString();
        // As a terminal of 80 columns shows it.
        for (const QString& line : run.said.split(u'\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();
    }
}

TEST(TheProgram, TakesQtsOptionsAndSaysWhatIsWrongWithItsOwn)
{
    struct Case {
        QStringList arguments;
        const char* says;
    };
    // In the second case Qt's three options, two of them with a value, stand before the wrong one.
    // If any were left in, it would be reported as unknown or counted as an extra argument.
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, "Unknown option \"--bogus\"."},
        {{QStringLiteral("-reverse"), QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-session"),
          QStringLiteral("restored-1"), QStringLiteral("--bogus")},
         "Unknown option \"--bogus\"."},
        {{QStringLiteral("/no/such/FILE.AIR")}, "\"/no/such/FILE.AIR\" does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Ended run = runProgram(c.arguments, true);
        EXPECT_EQ(run.status, 2) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(QStringLiteral("usage: vantorel4"))) << run.said.toStdString();
        EXPECT_TRUE(run.said.contains(QString::fromLatin1(c.says))) << run.said.toStdString();
        // Cases whose text begins with U expect the complaint exactly once, so none of Qt's
        // options drew one too. The missing file's text begins with a quotation mark and expects
        // none.
        EXPECT_EQ(run.said.count(QStringLiteral("Unknown option")), c.says[0] == 'U' ? 1 : 0) << run.said.toStdString();
    }
}

// The program started with exactly these argument bytes, and this
// environment's variables with those given ("NAME=value") before them,
// ended when it goes.
class Started {
public:
    // The first argument must be the program's name, as in any argv. Unlike QProcess, this passes
    // the bytes on without any conversion.
    explicit Started(const std::vector<std::string>& arguments, std::vector<std::string> variables = {})
    {
        std::vector<char*> argv;
        // posix_spawn asks for char* but does not write to the strings. The pointers need to last
        // just for the call, as the new process gets its own copies.
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> env;
        // The given variables go first because getenv in glibc returns the first match: an LC_ALL
        // given here wins over one already in the environment.
        for (std::string& v : variables)
            env.push_back(v.data());
        for (char** v = environ; *v; ++v)
            env.push_back(*v);
        env.push_back(nullptr);
        // Returns the error number itself, 0 for success, and does not report through errno; pid_
        // means something only after a 0.
        spawned_ = ::posix_spawn(&pid_, VANTOREL4_PROGRAM, nullptr, nullptr, argv.data(), env.data());
    }
    ~Started()
    {
        // A process already waited for must not be signalled, as its number may belong to another
        // by then. The blocking waitpid after the kill keeps it from staying behind as a zombie.
        if (spawned_ == 0 && !ended()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same process a second time.
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    int spawned() const { return spawned_; }
    bool ended()
    {
        // With WNOHANG, waitpid gives 0 while the process runs and its number once, when it has
        // ended. Later calls would fail, so the answer is kept in ended_.
        if (!ended_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_)
            ended_ = true;
        return ended_;
    }
    // The files it holds open, by their paths.
    std::vector<fs::path> openFiles() const
    {
        std::vector<fs::path> open;
        std::error_code gone;
        // On Linux each entry here is a link to what a descriptor has open. The process may end or
        // close one during the reading, so errors go to gone and that entry is passed over; a
        // process that has gone gives an empty list.
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", gone))
            if (fs::path target = fs::read_symlink(fd.path(), gone); !gone)
                open.push_back(target);
        return open;
    }
    // Whether it comes to hold the file open, or has ended first.
    bool comesToHold(const fs::path& file)
    {
        // Compares paths as text, and the kernel gives them resolved, so the file must be named
        // without symbolic links.
        const auto holds = [&] {
            const std::vector<fs::path> open = openFiles();
            return std::find(open.begin(), open.end(), file) != open.end();
        };
        // Stops waiting at the file, at the program's end or after 20 seconds. The second holds()
        // tells the first from the others.
        return QTest::qWaitFor([&] { return holds() || ended(); }, 20000) && holds();
    }

private:
    pid_t pid_ = 0;
    int spawned_ = -1;
    bool ended_ = false;
};

// Whatever Qt's options come before it, the program opens the file named
// by the argument's bytes, though they are not UTF-8 and another file's
// name is what they would become in UTF-8.
TEST(TheProgram, OpensTheFileItsArgumentsBytesNameAfterAnyOfQtsOptions)
{
    const Scratch dir;
    const fs::path file = dir.path() / "\xe9t\xe9.AIR";
    const fs::path lookalike = dir.path() / "\xef\xbf\xbdt\xef\xbf\xbd.AIR";
    samples::writeAircraft(file, samples::buildAircraft({}));
    samples::writeAircraft(lookalike, samples::buildAircraft({}));
    // One and two dashes, options with and without a value, and none at all: after each, the file
    // must still be found as the last argument.
    const std::vector<std::vector<std::string>> qtOptions = {
        {}, {"-reverse"}, {"--reverse"}, {"-style", "fusion"}, {"-session", "restored-1"}, {"-platform", "offscreen"}};
    for (const auto& options : qtOptions) {
        std::vector<std::string> arguments = {"vantorel4"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(file.string());
        SCOPED_TRACE(options.empty() ? "no options" : options[0]);
        Started program(arguments);
        ASSERT_EQ(program.spawned(), 0) << systemSays(program.spawned());
        EXPECT_TRUE(program.comesToHold(file)) << (program.ended() ? "the program ended" : "the file is not open");
        // Holding the right file is not enough: the lookalike must not be open beside it.
        const std::vector<fs::path> open = program.openFiles();
        EXPECT_EQ(std::find(open.begin(), open.end(), lookalike), open.end());
    }
}

// As a file manager's Open With starts it, in the user's locale.
TEST(TheProgram, OpensAnUpperCaseNameInATurkishLocale)
{
    // A temporary, used just to learn whether the system has the locale. The program gets it
    // through LC_ALL, which overrides LANG and the other LC_ variables.
    if (!TurkishLocale().set())
        GTEST_SKIP() << "the system has no locale " << TurkishLocale::name;
    const Scratch dir;
    const fs::path file = dir.path() / "KESTREL.AIR";
    samples::writeAircraft(file, samples::buildAircraft({}));
    Started program({"vantorel4", file.string()}, {std::string("LC_ALL=") + TurkishLocale::name});
    ASSERT_EQ(program.spawned(), 0) << systemSays(program.spawned());
    EXPECT_TRUE(program.comesToHold(file)) << (program.ended() ? "the program ended" : "the file is not open");
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
