// A group of many files' changes and the memory it holds: the logs of
// histories read whole take much, and the group is written sooner for them;
// those read from their ends take little.

#include "change_group.h"
#include "field_table.h"
#include "history_format.h"
#include "session.h"
#include "system_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace aircraft;
using namespace testfiles;

namespace {

// A history near its bound, written straight with no summary beside it, so
// that an open reads it whole: made-up changes of many one-byte places,
// which take several times their records' length once decoded.
void writeLongHistory(const Session& session)
{
    const sys::FileStatus& id = session.file().identity();
    std::vector<std::uint8_t> records = record::file({sys::fullName(session.file().name()), id.device, id.file});
    for (std::uint64_t n = 1;; ++n) {
        Change c;
        c.id = n;
        c.program = "test";
        for (Position at = 1000; at < 1200; ++at)
            c.places.push_back({at, {0}, {static_cast<std::uint8_t>(n)}});
        std::vector<std::uint8_t> r = record::change(c);
        const std::vector<std::uint8_t> mark = record::done(n);
        r.insert(r.end(), mark.begin(), mark.end());
        // Room left for the change the group makes.
        if (records.size() + r.size() > History::limit - 8192)
            break;
        records.insert(records.end(), r.begin(), r.end());
    }
    std::ofstream(session.history().fileName(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
}

void setDryWeight(Session& s, const char* text)
{
    const Landmarks at = locateAll(s.file());
    const FieldId rows[] = {FieldId::dryWeight};
    s.commit(at, rows, planText(s.file(), fieldLayout(FieldId::dryWeight), at, text));
}

TEST(ChangeGroup, IsWrittenSoonerForLogsReadWholeAndNotForThoseReadFromTheirEnds)
{
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    // A log read whole, of a file apart, tells how many pass the bound.
    Session probe;
    probe.open(folder.write("PROBE.AIR", before));
    writeLongHistory(probe);
    const std::size_t each = probe.changes().memory();
    probe.close();
    const std::size_t files = ChangeGroup::mostLogMemory / each + 2;
    ASSERT_LT(files, ChangeGroup::most);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < files; ++i) {
        Session s;
        s.open(folder.write("F" + std::to_string(i) + ".AIR", before));
        writeLongHistory(s);
        paths.push_back(s.file().name());
    }

    // How many changes were written before the last file was opened.
    const auto writtenBeforeTheLast = [&](const char* weight) {
        ChangeGroup group;
        std::size_t early = 0;
        for (const std::string& path : paths) {
            Session& s = group.next();
            early += group.takeWritten().size();
            s.open(path);
            setDryWeight(s, weight);
        }
        group.write();
        const std::vector<ChangeGroup::Written> rest = group.takeWritten();
        EXPECT_EQ(early + rest.size(), files);
        for (const ChangeGroup::Written& w : rest)
            EXPECT_FALSE(w.failed) << w.failed->what();
        return early;
    };
    // Each open reads its history whole, and writes its summary.
    EXPECT_GT(writtenBeforeTheLast("7777"), 0U);
    // Now each reads its history from its end.
    EXPECT_EQ(writtenBeforeTheLast("7778"), 0U);
    for (const std::string& path : paths) {
        Session s;
        s.open(path);
        const Change* newest = s.changes().newest();
        ASSERT_NE(newest, nullptr) << path;
        ASSERT_FALSE(newest->fields.empty()) << path;
        EXPECT_EQ(newest->fields[0].after, " 7778") << path;
    }
}

} // namespace
