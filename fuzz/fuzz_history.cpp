// Any bytes as an aircraft file's write history, then the open that reads it
// (dealing with a change it finds cut short) and a few undo, redo and revert
// steps:
//
//   a head byte: its low four bits the number of steps; bit 4 set for a
//   history taken as it comes (else each record is framed here, after the
//   record naming the file, so that the fuzzer reaches past the checksums);
//   bit 5 set for a history of the first format (named by its path alone,
//   else by the file record with the file's identity); bit 6 set for an
//   open for reading only; bit 7 set, with records framed here, for a
//   history long enough to be read from a summary beside it;
//   a byte per step: its low seven bits modulo 3 undo, redo, revert, its
//   high bit set to go on in a file the history does not prove;
//   with bit 7, a byte: how many of the records the summary counts, as the
//   program makes it, or 255 for the first record's body as the summary;
//   then the history: as it comes, or records, each a 16-bit little-endian
//   length and that many bytes of body (its kind's byte, then its fields).
//
// Nothing crashes; every byte of the aircraft file that changes changes to
// a value the history recorded for that position, before or after some
// change or in its base: nothing is ever written that the history did not
// hold; a step refused with nothing written leaves every byte as it was;
// the history read back from its compacted form holds what it held; and an
// open that reads a history from its summary finds what a whole read finds.

#include "error.h"
#include "fuzz_support.h"
#include "history_file.h"
#include "history_format.h"
#include "history_index.h"
#include "history_log.h"
#include "sample_aircraft.h"
#include "session.h"
#include "system_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace aircraft;

namespace {

using Allowed = std::map<Position, std::set<std::uint8_t>>;

void allow(Allowed& allowed, const Place& p)
{
    for (std::size_t i = 0; i < p.before.size(); ++i)
        allowed[p.at + static_cast<Position>(i)].insert(p.before[i]);
    for (std::size_t i = 0; i < p.after.size(); ++i)
        allowed[p.at + static_cast<Position>(i)].insert(p.after[i]);
}

// Every value the history holds for each position.
Allowed recorded(const HistoryLog& log)
{
    Allowed allowed;
    for (const Change* c : log.done())
        for (const Place& p : c->places)
            allow(allowed, p);
    if (log.interrupted())
        for (const Place& p : log.interrupted()->places)
            allow(allowed, p);
    for (const auto& [at, byte] : log.base())
        allowed[at].insert(byte);
    return allowed;
}

std::vector<std::uint8_t> encoded(const Change* c) { return c ? record::change(*c) : std::vector<std::uint8_t>(); }

// Two logs hold the same: whose it is, the changes done and the one cut
// short, and what undo and redo take.
void checkSame(const HistoryLog& a, const HistoryLog& b)
{
    FUZZ_CHECK(a.owner() == b.owner());
    FUZZ_CHECK(a.marks().size() == b.marks().size());
    for (std::size_t k = 0; k < a.marks().size(); ++k) {
        FUZZ_CHECK(a.marks()[k].id == b.marks()[k].id && a.marks()[k].step == b.marks()[k].step);
        FUZZ_CHECK(a.marks()[k].of == b.marks()[k].of);
    }
    FUZZ_CHECK(encoded(a.interrupted() ? &*a.interrupted() : nullptr)
               == encoded(b.interrupted() ? &*b.interrupted() : nullptr));
    FUZZ_CHECK(encoded(a.newest()) == encoded(b.newest()));
    FUZZ_CHECK(encoded(a.toUndo()) == encoded(b.toUndo()));
    FUZZ_CHECK(encoded(a.toRedo()) == encoded(b.toRedo()));
}

// Compacting with room for everything loses nothing but the ids of changes
// never done: every change done and its base; and the log compacting gives
// is the one a read of its bytes gives.
void checkCompactedReadsBack(const HistoryLog& log)
{
    std::vector<std::uint8_t> bytes;
    const HistoryLog compacted = log.compacted(std::numeric_limits<std::size_t>::max(), bytes);
    HistoryLog again;
    FUZZ_CHECK(again.read(bytes) == bytes.size());
    checkSame(again, log);
    checkSame(compacted, again);
    FUZZ_CHECK(compacted.summary() == again.summary());
    FUZZ_CHECK(again.base() == log.base() && compacted.base() == log.base());
    FUZZ_CHECK(again.done().size() == log.done().size());
    for (std::size_t k = 0; k < log.done().size(); ++k)
        FUZZ_CHECK(encoded(again.done()[k]) == encoded(log.done()[k]));
}

std::vector<std::uint8_t> contents(const std::string& name)
{
    std::vector<std::uint8_t> out(std::filesystem::file_size(name));
    std::ifstream in(name, std::ios::binary);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    FUZZ_CHECK(in.good());
    return out;
}

const std::vector<std::uint8_t>& sample()
{
    static const std::vector<std::uint8_t> bytes = samples::buildAircraft({});
    return bytes;
}

// The aircraft file and the histories, in a folder of the run's own, in
// memory where there is one: a history belongs to a file by its full name,
// which a file without a place on disk has not.
const std::filesystem::path& folder()
{
    static const std::filesystem::path f
        = std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp")
          / ("vantorel4-fuzz-history-" + std::to_string(::getpid()));
    return f;
}

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::create_directories(folder());
    ::setenv("XDG_STATE_HOME", folder().c_str(), 1);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> in(data, size);
    if (in.empty())
        return 0;
    const int steps = in[0] & 0x0F;
    const bool raw = (in[0] & 0x10) != 0;
    const bool firstFormat = (in[0] & 0x20) != 0;
    const auto access = (in[0] & 0x40) != 0 ? AircraftFile::Access::readOnly : AircraftFile::Access::readWrite;
    const bool summarised = !raw && (in[0] & 0x80) != 0;
    std::size_t i = 1;
    std::vector<std::uint8_t> ways;
    for (int s = 0; s < steps && i < in.size(); ++s)
        ways.push_back(in[i++]);
    const int counted = summarised && i < in.size() ? in[i++] : 0;

    // Each input meets the histories alone: none of an earlier input's stays.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder() / "vantorel4", ignored))
        std::filesystem::remove(entry.path(), ignored);
    const std::string aircraftName = (folder() / "A.AIR").string();
    samples::writeAircraft(aircraftName, sample());
    // Whose history it is, and where the program looks for it first.
    sys::FileStatus id;
    FUZZ_CHECK(sys::statusOf(aircraftName, id));
    const HistoryOwner owner{sys::fullName(aircraftName), id.device, id.file};
    const std::string historyName = sys::stateFolder() + "/" + historyFileName(owner.path, 0);

    std::vector<std::uint8_t> history;
    // The summary beside it: as the program makes it, or one of the input's
    // fields (as this history file's, so that it is not refused for that).
    std::optional<HistorySummary> made;
    std::vector<std::uint8_t> crafted;
    if (raw) {
        history.assign(in.begin() + static_cast<std::ptrdiff_t>(i), in.end());
    } else {
        history = firstFormat ? fuzz::firstFormatPath(owner.path) : record::file(owner);
        // Marks of nothing after whose it is: long enough for a summary.
        while (summarised && history.size() <= History::summarised) {
            const auto nothing = record::dropped(0);
            history.insert(history.end(), nothing.begin(), nothing.end());
        }
        for (int k = 0; i + 2 <= in.size(); ++k) {
            if (k == counted && counted != 255) {
                HistoryLog upTo;
                upTo.read(history);
                made = upTo.summary();
            }
            const auto length = static_cast<std::size_t>(in[i] | (in[i + 1] << 8)); // two bytes, low first
            const std::size_t n = std::min(length, in.size() - i - 2);
            const auto body = in.subspan(i + 2, n);
            if (!body.empty()) {
                const auto framed = record::framed(static_cast<record::Kind>(body[0]), body.subspan(1));
                history.insert(history.end(), framed.begin(), framed.end());
                if (k == 0 && counted == 255)
                    crafted.assign(body.begin() + 1, body.end());
            }
            i += 2 + n;
        }
    }
    {
        // Where the first recorded change would have made it.
        std::filesystem::create_directories(std::filesystem::path(historyName).parent_path(), ignored);
        std::ofstream out(historyName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(history.data()), static_cast<std::streamsize>(history.size()));
        FUZZ_CHECK(out.good());
    }
    if (made || !crafted.empty()) {
        sys::FileStatus own;
        FUZZ_CHECK(sys::statusOf(historyName, own));
        std::vector<std::uint8_t> summary;
        if (made) {
            made->device = own.device;
            made->file = own.file;
            summary = record::summary(*made);
        } else {
            crafted.resize(std::max<std::size_t>(crafted.size(), 16));
            for (std::size_t b = 0; b < 8; ++b) {
                crafted[b] = static_cast<std::uint8_t>(own.device >> (8 * b));
                crafted[8 + b] = static_cast<std::uint8_t>(own.file >> (8 * b));
            }
            summary = record::framed(record::Kind::summary, crafted);
        }
        std::ofstream(historyName + ".summary", std::ios::binary)
            .write(reinterpret_cast<const char*>(summary.data()), static_cast<std::streamsize>(summary.size()));
    }
    HistoryLog log;
    log.read(history);
    // Only a history that says whose it is is ever compacted.
    if (!log.isEmpty())
        checkCompactedReadsBack(log);
    const Allowed allowed = recorded(log);

    try {
        Session session;
        session.open(aircraftName, access);
        static_cast<void>(session.takeNotices());
        if (made && session.history().fileName() == historyName && !session.history().unreadable()) {
            HistoryLog whole;
            whole.read(contents(historyName));
            checkSame(session.history().log(), whole);
            FUZZ_CHECK(session.history().log().nextId() == whole.nextId());
        }
        for (std::uint8_t way : ways) {
            const Force force = (way & 0x80) != 0 ? Force::yes : Force::no;
            const std::vector<std::uint8_t> before = contents(aircraftName);
            try {
                switch ((way & 0x7F) % 3) {
                case 0: session.undo(force); break;
                case 1: session.redo(force); break;
                default: session.revert(force); break;
                }
            } catch (const AircraftError& e) {
                // Refused: nothing to take, bytes changed since, another file.
                if (e.wrote() == Wrote::nothing)
                    FUZZ_CHECK(contents(aircraftName) == before);
            }
        }
        session.close();
    } catch (const AircraftError&) {
    }

    const std::vector<std::uint8_t> now = contents(aircraftName);
    FUZZ_CHECK(now.size() == sample().size());
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (now[k] == sample()[k])
            continue;
        const auto found = allowed.find(static_cast<Position>(k + 1));
        FUZZ_CHECK(found != allowed.end() && found->second.count(now[k]) == 1);
    }
    return 0;
}
