// The welcome page's file list: the names it lists and their order, against
// what QDir lists with the name filter "*.AIR" and sorts by name without
// regard to case; and its rows, measured once when they are alike, drawn as
// they are when every row is measured.
#include "gui_fixture.h"

#include "file_list.h"
#include "filepick.h"

#include <QDir>
#include <QFontMetrics>
#include <QScrollBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// What QDir lists and how it sorts.
QStringList listedByQDir(const QString& folder)
{
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setNameFilters({QStringLiteral("*.AIR")});
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

// The names the page lists, as it shows them.
QStringList shownNames(const std::vector<FilePick::Listed>& files)
{
    QStringList shown;
    for (const FilePick::Listed& file : files)
        shown.append(file.shown);
    return shown;
}

// Creates an empty file whose name is these bytes, in the current folder.
void touch(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
}

TEST(FileList, listsWhatQDirListsInItsOrder)
{
    guitest::CurrentFolder folder;
    for (const char* name : {"b.AIR", "Zeta.AIR", "c.Air", "A.air", "ſtraße.air", "Straw.AIR", "İz.AIR", "iz2.AIR",
                             "élan.AIR", "Eagle.air", "x.AIRx", "AIR", "x.air ", ".hidden.AIR", ".AIR", "notes.txt"})
        touch(name);
    const std::string notUtf8 = "bad\xff\xfe name.AIR"; // QDir leaves it out
    touch(notUtf8);
    ASSERT_TRUE(QDir::current().mkdir(QStringLiteral("Folder.AIR")));
    ASSERT_EQ(::mkfifo("pipe.AIR", 0600), 0);
    ASSERT_EQ(::symlink("b.AIR", "link.AIR"), 0);
    ASSERT_EQ(::symlink("Folder.AIR", "folderlink.AIR"), 0);
    ASSERT_EQ(::symlink("gone", "dangling.AIR"), 0);

    std::vector<FilePick::Listed> files = FilePick::aircraftFiles();
    // Listed by its own bytes, to be opened by them.
    const auto byBytes = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == notUtf8; });
    ASSERT_NE(byBytes, files.end());
    files.erase(byBytes);
    const QStringList listed = shownNames(files);
    EXPECT_EQ(listed, listedByQDir(QDir::currentPath()));
    EXPECT_TRUE(listed.contains(QStringLiteral("link.AIR")));
    EXPECT_FALSE(listed.contains(QStringLiteral("folderlink.AIR")));
    EXPECT_FALSE(listed.contains(QStringLiteral("dangling.AIR")));
    EXPECT_EQ(listed.size(), 11);
    ::unlink(notUtf8.c_str()); // QDir cannot remove what it cannot list
}

TEST(FileList, listsManyNamesInQDirsOrder)
{
    guitest::CurrentFolder folder;
    std::mt19937 random(13);
    const std::vector<std::string> letters
        = {"a", "B", "c", "D", "e", "Z", "_", "0", "9", " ", "é", "É", "ß", "ſ", "ö"};
    const std::vector<std::string> suffixes = {".AIR", ".air", ".Air", ".aiR", ".AIR.bak", ".txt"};
    for (int i = 0; i < 500; ++i) {
        std::string name;
        for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n)
            name += letters[random() % letters.size()];
        touch(name + std::to_string(i) + suffixes[random() % suffixes.size()]);
    }
    const QStringList listed = shownNames(FilePick::aircraftFiles());
    EXPECT_EQ(listed, listedByQDir(QDir::currentPath()));
    EXPECT_GT(listed.size(), 250);
}

// The list's font is the largest of 12 points less quarter points, down to
// 60 %, at which the longest name fits the list's width; told apart from a
// search that tries every size from the top.
class ListFont : public guitest::GuiTest, public testing::WithParamInterface<std::string> { };

TEST_P(ListFont, isTheLargestQuarterPointSizeAtWhichTheLongestNameFits)
{
    touch("A.AIR");
    touch(GetParam());
    navigator.start();
    auto* list = find<FileList>(PageId::filepick, "File1");
    const QString longest = QString::fromStdString(GetParam());
    const QRect room(0, 0, list->width() - 2 * list->frameWidth() - 8, 10000);
    QFont font = list->font();
    double expected = 12;
    for (; expected - 0.25 >= 12 * 0.6; expected -= 0.25) {
        font.setPointSizeF(expected);
        if (QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, longest).width() <= room.width())
            break;
    }
    EXPECT_EQ(list->font().pointSizeF(), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, ListFont,
                         testing::Values("SHORT.AIR", "DAWNPTRL.AIR", "WWWWWWWWWW.AIR", "iiiiiiiiiiiiiiiiiiiiiiii.AIR",
                                         "AVeryLongAircraftNameIndeed.AIR", "WWWWWWWWWWWWWWWWWWWWWWWWWWWW.AIR",
                                         "two words.AIR", "fi fl ffi office.AIR"));

// How a list shows its rows: at the top left and scrolled to the bottom
// right, and how far it scrolls.
struct Look {
    QImage top;
    QImage end;
    int across;
    int down;
};

Look lookOf(FileList* list)
{
    QScrollBar* across = list->horizontalScrollBar();
    QScrollBar* down = list->verticalScrollBar();
    across->setValue(0);
    down->setValue(0);
    Look look{list->grab().toImage(), {}, across->maximum(), down->maximum()};
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    look.end = list->grab().toImage();
    return look;
}

struct NameSet {
    const char* what;
    bool alike; // every row as high as the others: the list measures one
    std::vector<std::string> names;
};

void PrintTo(const NameSet& set, std::ostream* os) { *os << set.what; }

class Rows : public guitest::GuiTest, public testing::WithParamInterface<NameSet> { };

TEST_P(Rows, areDrawnAsWhenEveryRowIsMeasured)
{
    for (const std::string& name : GetParam().names)
        touch(name);
    navigator.start();
    auto* list = find<FileList>(PageId::filepick, "File1");
    ASSERT_EQ(list->names().size(), static_cast<qsizetype>(GetParam().names.size()));
    EXPECT_EQ(list->uniformItemSizes(), GetParam().alike);
    const Look shown = lookOf(list);

    list->setUniformItemSizes(false);
    list->setRowSize({});
    list->doItemsLayout();
    const Look measured = lookOf(list);

    EXPECT_EQ(shown.across, measured.across);
    EXPECT_EQ(shown.down, measured.down);
    EXPECT_TRUE(shown.top == measured.top);
    EXPECT_TRUE(shown.end == measured.end);
}

std::vector<std::string> manyNames()
{
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string name;
        for (int n = 3 + static_cast<int>(random() % 20); n > 0; --n)
            name += "AaVvWwTtoOiIlLfF.- "[random() % 19];
        name.front() = name.front() == '.' ? '_' : name.front();
        names.push_back(name + std::to_string(i) + ".AIR");
    }
    return names;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(NameSets, Rows, testing::Values(
    NameSet{"fleet", true, {"KESTREL.AIR", "OSPREYJT.AIR", "whisper.air", "DAWNPTRL.AIR"}},
    NameSet{"kerned", true, {"AVATAR.AIR", "To Wa.AIR", "LTA.air", "Y.A.AIR", "office fi fl.AIR", "ffff.AIR", "VAVAVAVA.AIR"}},
    NameSet{"wider than the list", true, {"A very long aircraft file name indeed.AIR", "WWWWWWWWWWWWWW.AIR",
                                    "iiiiiiiiiiiiiiiiiiiiiiiiii.AIR", "B.AIR"}},
    NameSet{"Latin letters", true, {"ſtraße.air", "Łódź Ǆ.AIR", "nb\u00a0sp.AIR", "Ærø.AIR"}},
    NameSet{"marks and hyphens", false, {"e\u0301te.AIR", "soft\u00adhyphen.AIR", "plain.AIR"}},
    NameSet{"many", true, manyNames()},
    NameSet{"beyond the font", false, {"emoji \U0001F600.AIR", "new\nline.AIR", "tab\there.AIR", "日本語.AIR", "plain.AIR"}}),
    [](const testing::TestParamInfo<NameSet>& test) {
        std::string name = test.param.what;
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });
// clang-format on

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }
