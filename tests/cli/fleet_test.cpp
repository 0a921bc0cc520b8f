// vantorel4-cli's changing commands over many files in one run, against the
// same command given each file alone: the fleet's outputs are the files'
// outputs one after another, its exit status is theirs, and every file ends
// as it would alone, whatever the others met (a missing file, a read-only
// one, one that may be no aircraft, a link out of its folder, the same file
// twice).

#include "change_group.h"
#include "commands.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace testfiles;
namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out;
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The state folder a variable names, set for the test's time alone.
class StateFolder {
public:
    explicit StateFolder(const std::string& folder)
    {
        if (const char* was = std::getenv(variable))
            saved_ = was;
        set(folder);
    }
    ~StateFolder() { set(saved_); }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* variable = "LOCALAPPDATA";
    static void set(const std::string& folder) { _putenv_s(variable, folder.c_str()); }
#else
    static constexpr const char* variable = "XDG_STATE_HOME";
    static void set(const std::string& folder) { ::setenv(variable, folder.c_str(), 1); }
#endif
    std::string saved_;
};

class Fleet : public testing::Test {
protected:
    // The command in `folder`, by bare file names; its outputs in one, in
    // the order they were written.
    Result in(const std::string& folder, const std::vector<std::string>& args) const
    {
        const fs::path previous = fs::current_path();
        fs::current_path(root.path(folder));
        std::ostringstream told;
        const int status = cli::run(args, told, told);
        fs::current_path(previous);
        return {status, told.str()};
    }
    Bytes read(const std::string& folder, const std::string& name) const
    {
        return samples::readWholeFile(root.path(folder) + "/" + name);
    }

    TempFolder root;
    // Of the test's own: no other test's history is looked through.
    const StateFolder state{root.path("state")};
};

// The fleet in one folder, each file alone in another: the same files, in
// the same order, one of them twice; step after step, each command's forms
// agree in every word and byte.
TEST_F(Fleet, IsToldAndWrittenAsEachFileAlone)
{
    std::vector<std::string> files = {"A.AIR", "GONE.AIR", "NOTES.AIR", "A.AIR", "RO.AIR", "B.AIR"};
    for (const std::string folder : {"fleet", "alone"}) {
        fs::create_directory(root.path(folder));
        root.write(folder + "/A.AIR", samples::buildAircraft({}));
        root.write(folder + "/B.AIR", samples::buildAircraft({.name = "Hawk"}));
        root.write(folder + "/NOTES.AIR", Bytes(3000, 'a'));
        root.write(folder + "/RO.AIR", samples::buildAircraft({}));
        fs::permissions(root.path(folder + "/RO.AIR"), fs::perms::owner_read | fs::perms::group_read);
#ifndef _WIN32
        // Another folder's file: a link out of its folder is written only when forced.
        fs::create_directory(root.path(folder + "-hangar"));
        root.write(folder + "-hangar/K.AIR", samples::buildAircraft({}));
        fs::create_symlink("../" + folder + "-hangar/K.AIR", root.path(folder + "/OUT.AIR"));
#endif
    }
#ifndef _WIN32
    files.insert(files.begin() + 3, "OUT.AIR");
#endif
    // Options, then FIELD=TEXT for set.
    const std::vector<std::vector<std::string>> steps = {
        {"set", "--dry-run", "engineCount=3"},
        {"set", "engineCount=3"},
        {"set", "--force", "dryWeight=7777", "name=Osprey"},
        {"undo"},
        {"redo"},
        {"undo", "--force"},
        {"revert"},
        {"redo"},
    };
    for (const std::vector<std::string>& step : steps) {
        std::vector<std::string> options;
        std::vector<std::string> assignments;
        std::string given = step[0];
        for (std::size_t i = 1; i < step.size(); ++i) {
            (step[i].starts_with("--") ? options : assignments).push_back(step[i]);
            given += " " + step[i];
        }
        SCOPED_TRACE(given);
        std::vector<std::string> many = {step[0]};
        many.insert(many.end(), options.begin(), options.end());
        many.insert(many.end(), assignments.begin(), assignments.end());
        many.push_back("--");
        many.insert(many.end(), files.begin(), files.end());
        const Result fleet = in("fleet", many);

        Result alone{0, ""};
        for (const std::string& file : files) {
            std::vector<std::string> one = {step[0]};
            one.insert(one.end(), options.begin(), options.end());
            one.insert(one.end(), {"--", file});
            one.insert(one.end(), assignments.begin(), assignments.end());
            const Result r = in("alone", one);
            alone.status = std::max(alone.status, r.status);
            alone.out += r.out;
        }
        EXPECT_EQ(fleet.status, alone.status);
        EXPECT_EQ(replaced(fleet.out, "fleet-hangar", "alone-hangar"), alone.out);
        for (const char* file : {"A.AIR", "B.AIR", "NOTES.AIR", "RO.AIR"})
            EXPECT_TRUE(sameBytes(read("fleet", file), read("alone", file))) << file;
#ifndef _WIN32
        EXPECT_TRUE(sameBytes(read("fleet-hangar", "K.AIR"), read("alone-hangar", "K.AIR")));
#endif
    }
    // Each step did something somewhere: the fleet was not refused whole.
    EXPECT_FALSE(sameBytes(read("fleet", "A.AIR"), samples::buildAircraft({})));
}

// More files than a group holds, and than the process may open at once:
// every one is written, and undone.
TEST_F(Fleet, ManyGroupsWriteEveryFile)
{
#ifndef _WIN32
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit fewer = was;
    fewer.rlim_cur = std::min<rlim_t>(was.rlim_cur, 200);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &fewer), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{was};
#endif
    std::vector<std::string> set = {"set", "dryWeight=7777", "--"};
    std::vector<std::string> undo = {"undo", "--"};
    fs::create_directory(root.path("many"));
    const Bytes before = samples::buildAircraft({});
    for (std::size_t i = 0; i < 2 * aircraft::ChangeGroup::most + 1; ++i) {
        const std::string name = "F" + std::to_string(i) + ".AIR";
        root.write("many/" + name, before);
        set.push_back(name);
        undo.push_back(name);
    }
    const Result written = in("many", set);
    EXPECT_EQ(written.status, 0) << written.out;
    EXPECT_EQ(written.out, "");
    samples::SamplePlan changed;
    changed.values["dryWeight"] = 7777;
    for (std::size_t i = 3; i < set.size(); ++i)
        ASSERT_TRUE(sameBytes(read("many", set[i]), samples::buildAircraft(changed))) << set[i];

    const Result undone = in("many", undo);
    EXPECT_EQ(undone.status, 0) << undone.out;
    EXPECT_EQ(std::count(undone.out.begin(), undone.out.end(), '\n'), static_cast<std::ptrdiff_t>(undo.size() - 2));
    for (std::size_t i = 2; i < undo.size(); ++i)
        ASSERT_TRUE(sameBytes(read("many", undo[i]), before)) << undo[i];
}

} // namespace
