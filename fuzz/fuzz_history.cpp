// Any bytes as an aircraft file's write history, then the open that reads it
// (dealing with a change it finds cut short) and a few undo, redo and revert
// steps:
//
//   a head byte: its low four bits the number of steps; bit 4 set for a
//   history taken as it comes (else each record is framed here, after the
//   record naming the file, so that the fuzzer reaches past the checksums);
//   bit 5 set for a history of the first format (named by its path alone,
//   else by the file record with the file's identity); bit 6 set for an
//   open for reading only;
//   a byte per step: its low seven bits modulo 3 undo, redo, revert, its
//   high bit set to go on in a file the history does not prove;
//   then the history: as it comes, or records, each a 16-bit little-endian
//   length and that many bytes of body (its kind's byte, then its fields).
//
// Nothing crashes; every byte of the aircraft file that changes changes to
// a value the history recorded for that position, before or after some
// change or in its base: nothing is ever written that the history did not
// hold; a step refused with nothing written leaves every byte as it was;
// and the history read back from its compacted form holds what it held.

#include "error.h"
#include "fuzz_support.h"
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
    for (const Change& c : log.done())
        for (const Place& p : c.places)
            allow(allowed, p);
    if (log.interrupted())
        for (const Place& p : log.interrupted()->places)
            allow(allowed, p);
    for (const auto& [at, byte] : log.base())
        allowed[at].insert(byte);
    return allowed;
}

std::vector<std::uint8_t> encoded(const Change* c) { return c ? record::change(*c) : std::vector<std::uint8_t>(); }

// Compacting with room for everything loses nothing: whose it is, every
// change done, the change cut short, the base and what undo and redo take.
void checkCompactedReadsBack(const HistoryLog& log)
{
    HistoryLog again;
    again.read(log.compacted(std::numeric_limits<std::size_t>::max()));
    FUZZ_CHECK(again.owner() == log.owner());
    FUZZ_CHECK(again.base() == log.base());
    FUZZ_CHECK(again.done().size() == log.done().size());
    for (std::size_t k = 0; k < log.done().size(); ++k)
        FUZZ_CHECK(encoded(&again.done()[k]) == encoded(&log.done()[k]));
    FUZZ_CHECK(again.interrupted().has_value() == log.interrupted().has_value());
    if (log.interrupted())
        FUZZ_CHECK(encoded(&*again.interrupted()) == encoded(&*log.interrupted()));
    FUZZ_CHECK(encoded(again.toUndo()) == encoded(log.toUndo()));
    FUZZ_CHECK(encoded(again.toRedo()) == encoded(log.toRedo()));
}

// Whether the reading stopped at a whole frame that names whose history it
// is. HistoryLog sets its owner from such a record before it finds the
// fields unsound, so the owner it holds then is not the history's, and its
// compacted form, which starts with that owner, reads back as nothing.
bool stoppedAtOwner(std::span<const std::uint8_t> history, std::size_t sound)
{
    const auto body = record::next(history, sound);
    return body && (body->kind == record::Kind::file || body->kind == record::Kind::path);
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
    std::size_t i = 1;
    std::vector<std::uint8_t> ways;
    for (int s = 0; s < steps && i < in.size(); ++s)
        ways.push_back(in[i++]);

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
    if (raw) {
        history.assign(in.begin() + static_cast<std::ptrdiff_t>(i), in.end());
    } else {
        history = firstFormat ? fuzz::firstFormatPath(owner.path) : record::file(owner);
        while (i + 2 <= in.size()) {
            const auto length = static_cast<std::size_t>(in[i] | (in[i + 1] << 8)); // two bytes, low first
            const std::size_t n = std::min(length, in.size() - i - 2);
            const auto body = in.subspan(i + 2, n);
            if (!body.empty()) {
                const auto framed = record::framed(static_cast<record::Kind>(body[0]), body.subspan(1));
                history.insert(history.end(), framed.begin(), framed.end());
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
    HistoryLog log;
    if (!stoppedAtOwner(history, log.read(history)))
        checkCompactedReadsBack(log);
    const Allowed allowed = recorded(log);

    try {
        Session session;
        session.open(aircraftName, access);
        static_cast<void>(session.takeNotices());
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
