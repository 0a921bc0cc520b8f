// Any bytes as an aircraft file's write history, then the open that reads it
// (putting back a change it finds cut short) and a few undo, redo and revert
// steps:
//
//   a head byte: its low four bits the number of steps, bit 4 set for a
//   history taken as it comes (else each record is framed here, after the
//   record naming the file, so that the fuzzer reaches past the checksums);
//   a byte per step, modulo 3: undo, redo, revert;
//   then the history: as it comes, or records, each a 16-bit little-endian
//   length and that many bytes of body.
//
// Nothing crashes, and every byte of the aircraft file that changes changes
// to a value the history recorded for that position, before or after some
// change or in its base: nothing is ever written that the history did not
// hold.

#include "aircraft_file.h"
#include "changes.h"
#include "error.h"
#include "fuzz_support.h"
#include "history.h"
#include "sample_aircraft.h"
#include "system_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace aircraft;

namespace {

std::vector<std::uint8_t> framed(std::span<const std::uint8_t> body)
{
    // The frame as the history writes it, for this body: a path record's
    // frame with its body swapped is rebuilt by reading it back.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : body) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    std::vector<std::uint8_t> out;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(body.size()));
    put32(c);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

using Allowed = std::map<Position, std::set<std::uint8_t>>;

void allow(Allowed& allowed, const Place& p)
{
    for (std::size_t i = 0; i < p.before.size(); ++i)
        allowed[p.at + static_cast<Position>(i)].insert(p.before[i]);
    for (std::size_t i = 0; i < p.after.size(); ++i)
        allowed[p.at + static_cast<Position>(i)].insert(p.after[i]);
}

// Every value the history holds for each position.
Allowed recorded(std::span<const std::uint8_t> history)
{
    HistoryLog log;
    log.read(history);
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
    std::size_t i = 1;
    std::vector<int> ways;
    for (int s = 0; s < steps && i < in.size(); ++s)
        ways.push_back(in[i++] % 3);

    // Each input meets the histories alone: none of an earlier input's stays.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder() / "vantorel4", ignored))
        std::filesystem::remove(entry.path(), ignored);
    const std::string aircraftName = (folder() / "A.AIR").string();
    samples::writeAircraft(aircraftName, sample());
    std::string historyName;
    const std::string fullName = sys::fullName(aircraftName);
    {
        AircraftFile probe;
        probe.open(aircraftName);
        historyName = probe.history().fileName();
        probe.closeAll();
    }
    FUZZ_CHECK(!historyName.empty());

    std::vector<std::uint8_t> history;
    if (raw) {
        history.assign(in.begin() + static_cast<std::ptrdiff_t>(i), in.end());
    } else {
        history = HistoryLog::pathRecord(fullName);
        while (i + 2 <= in.size()) {
            const std::size_t n = std::min<std::size_t>(in[i] | (in[i + 1] << 8), in.size() - i - 2);
            const auto record = framed(in.subspan(i + 2, n));
            history.insert(history.end(), record.begin(), record.end());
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
    const Allowed allowed = recorded(history);

    try {
        AircraftFile file;
        file.open(aircraftName);
        static_cast<void>(takeNotices(file));
        for (int way : ways) {
            try {
                if (way == 0)
                    undo(file);
                else if (way == 1)
                    redo(file);
                else
                    revert(file);
            } catch (const AircraftError&) {
                // Refused: nothing to take, or bytes changed since.
            }
        }
        file.closeAll();
    } catch (const AircraftError&) {
    }

    const std::vector<std::uint8_t> now = samples::readWholeFile(aircraftName);
    FUZZ_CHECK(now.size() == sample().size());
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (now[k] == sample()[k])
            continue;
        const auto found = allowed.find(static_cast<Position>(k + 1));
        FUZZ_CHECK(found != allowed.end() && found->second.count(now[k]) == 1);
    }
    return 0;
}
