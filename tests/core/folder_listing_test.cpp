// Which names are aircraft files', told by their ASCII bytes in every
// locale, and which of a folder's files are listed as aircraft files.
#include "folder_listing.h"
#include "test_files.h"
#include "turkish_locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace aircraft;
using testfiles::TurkishLocale;

namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* name;
    bool aircraft;
};

constexpr NameCase names[] = {
    {"KESTREL.AIR", true},   {"whisper.air", true}, {"Mixed.aIr", true}, {"I.AIR", true}, {"x.AIR.bak", false},
    {"x.AIRx", false},       {"x.air ", false},     {"AIR", false},      {".AIR", false}, // only the ending
    {"x\xc4\xb0.AIR", true}, // İ before it is the name's own
    {"x.A\xc4\xb0R", false}, // İ, the Turkish upper case of i
    {"x.a\xc4\xb1r", false}, // ı, the Turkish lower case of I
    {"x.\xc3\xa1ir", false},
};

// In the program's own locale, then in the one a program runs in once its
// toolkit has set the user's, Turkish here.
TEST(AircraftName, isTheEndingInAnyAsciiCaseInEveryLocale)
{
    for (const NameCase& c : names)
        EXPECT_EQ(isAircraftName(c.name), c.aircraft) << c.name;

    const TurkishLocale turkish;
    if (!turkish.set())
        GTEST_SKIP() << "the system has no locale " << TurkishLocale::name;
    // What makes the locale a test: there, the C library's case is not ASCII's.
    EXPECT_NE(std::tolower('I'), 'i');
    for (const NameCase& c : names)
        EXPECT_EQ(isAircraftName(c.name), c.aircraft) << c.name << " in " << TurkishLocale::name;
}

std::vector<std::string> sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

void touch(const fs::path& path) { std::ofstream{path}; }

TEST(FolderListing, listsTheVisibleRegularAircraftFilesInATurkishLocale)
{
    const testfiles::TempFolder folder;
    for (const char* name : {"KESTREL.AIR", "whisper.air", "Mixed.aIr", ".Hidden.AIR", "notes.txt", "x.AIR.bak"})
        touch(folder.root() / name);
    fs::create_directory(folder.root() / "Folder.AIR");
    std::vector<std::string> expected = {"KESTREL.AIR", "Mixed.aIr", "whisper.air"};
#ifndef _WIN32
    // By their bytes, UTF-8 or not; links followed to what they lead to.
    touch(folder.root() / "caf\xe9.AIR");
    ASSERT_EQ(::mkfifo(folder.path("PIPE.AIR").c_str(), 0600), 0);
    fs::create_symlink("KESTREL.AIR", folder.root() / "LINK.AIR");
    fs::create_directory_symlink("Folder.AIR", folder.root() / "FOLDERLINK.AIR");
    fs::create_symlink("gone", folder.root() / "DANGLING.AIR");
    expected.insert(expected.end(), {"caf\xe9.AIR", "LINK.AIR"});
#endif
    const TurkishLocale turkish;
    if (!turkish.set())
        GTEST_SKIP() << "the system has no locale " << TurkishLocale::name;

    const FolderListing listing = aircraftFilesIn(folder.root().string());
    EXPECT_FALSE(listing.unreadable) << *listing.unreadable;
    EXPECT_EQ(sorted(listing.names), sorted(expected));
}

TEST(FolderListing, saysWhyAFolderCannotBeListed)
{
    const testfiles::TempFolder folder;
    const FolderListing listing = aircraftFilesIn(folder.path("missing"));
    EXPECT_TRUE(listing.names.empty());
    ASSERT_TRUE(listing.unreadable);
    EXPECT_FALSE(listing.unreadable->empty());
#ifndef _WIN32
    EXPECT_EQ(*listing.unreadable, std::strerror(ENOENT));
#endif
}

} // namespace
