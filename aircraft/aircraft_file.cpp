#include "aircraft_file.h"

#include "error.h"
#include "little_endian.h"
#include "shown_file_name.h"

#include <algorithm>
#include <map>
#include <utility>

namespace aircraft {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name, const std::string& why)
{
    throw AircraftError(what + " " + quotedFileName(name) + ": " + why);
}

std::string range(Position first, Position last)
{
    return "bytes " + std::to_string(first) + " to " + std::to_string(last);
}

} // namespace

AircraftFile::AircraftFile() = default;

// Closes without syncing and drops the result, since a destructor should not throw; closeAll() is
// the call that syncs and reports failures.
AircraftFile::~AircraftFile()
{
    if (isOpen())
        sys::close(handle_);
}

void AircraftFile::open(const std::string& name, Access access)
{
    if (isOpen())
        throw AircraftError("Cannot open " + quotedFileName(name) + ": " + quotedFileName(name_) + " is still open");
    if (name.empty())
        throw AircraftError("Cannot open a file without a name");
    // A device may act on being opened at all, so what is not a regular
    // file is not opened when the name shows it; the check on the open
    // file below stands for a name changed in between. A folder is left
    // to the system to name.
    sys::FileStatus atName;
    bool seen = sys::linkStatusOf(name, atName);
    const bool link = seen && atName.link;
    if (link)
        seen = sys::statusOf(name, atName);
    if (seen && !atName.regular && !atName.folder)
        fail("Cannot open", name, "it is not a regular file");
    sys::FileStatus st;
    const bool writable = access == Access::readWrite;
    std::optional<sys::Handle> opened = writable ? sys::openReadWrite(name) : sys::openReadOnly(name);
    if (!opened) {
        const std::string why = sys::lastError();
        if (writable) {
            if (std::optional<sys::Handle> readable = sys::openReadOnly(name)) {
                const bool regular = sys::status(*readable, st) && st.regular;
                sys::close(*readable);
                if (regular)
                    fail("Cannot open", name, "it can be read but not written");
            }
        }
        fail("Cannot open", name, why);
    }
    std::string problem;
    if (!sys::status(*opened, st))
        problem = sys::lastError();
    else if (!st.regular)
        problem = "it is not a regular file";
    else if (st.size == 0)
        problem = "the file is empty";
    if (!problem.empty()) {
        sys::close(*opened);
        fail("Cannot open", name, problem);
    }
    handle_ = *opened;
    name_ = name;
    access_ = access;
    opened_ = st;
    try {
        loadHead(st.size);
    } catch (const AircraftError&) {
        sys::close(std::exchange(handle_, noHandle));
        name_.clear();
        throw;
    }
    direct_ = seen && !link && atName.sameFile(st);
}

void AircraftFile::closeAll(bool synced)
{
    if (!isOpen())
        return;
    sys::Handle handle = std::exchange(handle_, noHandle);
    std::string name = std::move(name_);
    name_.clear();
    held_ = 0;
    // Nothing written since the open: nothing of ours to bring to disk.
    synced = !std::exchange(written_, false) || synced || sys::sync(handle);
    std::string why = synced ? std::string() : sys::lastError();
    bool closed = sys::close(handle);
    if (!synced || !closed)
        throw AircraftError("Could not save everything to " + quotedFileName(name) + ": "
                                + (synced ? sys::lastError() : why),
                            Wrote::all);
}

std::optional<sys::Handle> AircraftFile::unsynced() const
{
    if (!isOpen() || !written_)
        return std::nullopt;
    return handle_;
}

void AircraftFile::refresh()
{
    requireOpen();
    loadHead(size());
}

std::optional<std::string> AircraftFile::reopen()
{
    requireOpen();
    AircraftFile fresh;
    fresh.open(name_, access_);
    // The file replaced may live on under another name.
    std::optional<std::string> unsaved;
    if (written_ && !sys::sync(handle_))
        unsaved = "Could not save everything to the file " + quotedFileName(name_)
                  + " was before another program replaced it: " + sys::lastError();
    sys::close(handle_);
    handle_ = std::exchange(fresh.handle_, noHandle);
    opened_ = fresh.opened_;
    head_ = fresh.head_;
    held_ = fresh.held_;
    direct_ = fresh.direct_;
    written_ = false;
    return unsaved;
}

AircraftFile::AtName AircraftFile::atName() const
{
    requireOpen();
    sys::FileStatus now;
    if (!sys::statusOf(name_, now))
        return AtName::nothing;
    return now.sameFile(opened_) ? AtName::opened : AtName::another;
}

// Lays the patches over the bytes read, ignoring what falls outside the window. With p = 10 and n
// = 4, a three-byte patch at 12 sets result bytes 2 and 3, and its last byte, at 14, is dropped.
std::vector<std::uint8_t> bytesOnceWritten(const AircraftFile& file, std::span<const Patch> patches, Position p,
                                           std::size_t n)
{
    auto bytes = file.readBytes(p, n);
    for (const Patch& patch : patches)
        for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
            const Position q = patch.at + static_cast<Position>(i);
            if (q >= p && q < p + static_cast<Position>(n))
                bytes[static_cast<std::size_t>(q - p)] = patch.bytes[i];
        }
    return bytes;
}

// Sets held_ to what was really read and zeroes the rest, so bytes past the file's end read as
// zero and nothing from an earlier load remains. readInto() takes a held_ below cachedBytes to
// mean that the copy is the whole file.
void AircraftFile::loadHead(std::int64_t size)
{
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size, cachedBytes));
    const std::int64_t got = sys::readAt(handle_, head_.data(), n, 0);
    if (got < 0)
        fail("Cannot read", name_, sys::lastError());
    held_ = static_cast<std::size_t>(got);
    std::fill(head_.begin() + static_cast<std::ptrdiff_t>(held_), head_.end(), 0);
}

std::string AircraftFile::nameOfOpenFile() const
{
    requireOpen();
    return sys::nameOfOpen(handle_);
}

std::int64_t AircraftFile::size() const
{
    requireOpen();
    sys::FileStatus st;
    if (!sys::status(handle_, st))
        fail("Cannot read", name_, sys::lastError());
    return st.size;
}

void AircraftFile::requireOpen() const
{
    if (!isOpen())
        throw AircraftError("No aircraft file is open");
}

void AircraftFile::requireWritable() const
{
    requireOpen();
    if (access_ != Access::readWrite)
        throw AircraftError(quotedFileName(name_) + " was opened for reading only, so nothing was written");
}

void AircraftFile::requireSameFile() const
{
    sys::FileStatus now;
    if (!sys::statusOf(name_, now) || !now.sameFile(opened_))
        throw AircraftError("Another program replaced or removed " + quotedFileName(name_)
                            + " since it was opened, so nothing was written. Return and choose it again to see "
                              "its current values");
}

void AircraftFile::readInto(Position p, std::span<std::uint8_t> out) const
{
    requireOpen();
    // The clamp keeps a position below 1 from wrapping to a huge unsigned offset; such a read
    // yields zeros further down.
    const auto offset = static_cast<std::size_t>(std::max<Position>(p - 1, 0));
    // A read is served from the copy only if it fits entirely. Four bytes at 8189 end at offset
    // 8192 and fit; four bytes at 8190 would end at 8193 and go on to the system.
    if (p >= 1 && offset + out.size() <= head_.size()) {
        std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return;
    }
    // Zeroed first, so a system read that comes back short leaves zeros after the file's last
    // byte.
    std::fill(out.begin(), out.end(), 0);
    if (p < 1)
        return;
    if (held_ < cachedBytes) {
        // The copy holds the whole file: the rest lies past its end.
        for (std::size_t i = 0; i < out.size() && offset + i < held_; ++i)
            out[i] = head_[offset + i];
        return;
    }
    if (sys::readAt(handle_, out.data(), out.size(), static_cast<std::int64_t>(offset)) < 0)
        fail("Cannot read", name_, sys::lastError());
}

std::int16_t AircraftFile::readInt16(Position p) const
{
    std::uint8_t b[2];
    readInto(p, b);
    // The cast to 16 bits restores the sign: the bytes FF FF give -1.
    return static_cast<std::int16_t>(readLittleEndian(b));
}

std::int32_t AircraftFile::readInt32(Position p) const
{
    std::uint8_t b[4];
    readInto(p, b);
    return readLittleEndian(b);
}

std::vector<std::uint8_t> AircraftFile::readBytes(Position p, std::size_t n) const
{
    std::vector<std::uint8_t> out(n);
    readInto(p, out);
    return out;
}

std::span<const std::uint8_t> AircraftFile::firstBytes() const
{
    requireOpen();
    return head_;
}

// Writes the bytes at the position; returns how many went out before the
// system refused the rest.
std::size_t AircraftFile::putBytes(std::span<const std::uint8_t> bytes, Position at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::int64_t n
            = sys::writeAt(handle_, bytes.data() + done, bytes.size() - done, at - 1 + static_cast<std::int64_t>(done));
        // Zero counts as a refusal too; otherwise a write that makes no progress would loop
        // forever. A short but positive count just continues from where it stopped.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Even a partial write sets the flag, because closeAll() and reopen() skip the sync without
    // it.
    if (done > 0)
        written_ = true;
    return done;
}

// Bounded by held_, so the part of a place beyond the copy is skipped. With held_ at 8192, four
// bytes at 8191 update just the last two cached bytes.
void AircraftFile::keepInHead(std::span<const std::uint8_t> bytes, Position at)
{
    auto offset = static_cast<std::size_t>(at - 1);
    for (std::size_t i = 0; i < bytes.size() && offset + i < held_; ++i)
        head_[offset + i] = bytes[i];
}

// held_ remembers whether the lock was really taken, so the destructor releases only what this
// object holds. A file opened for reading only takes none.
AircraftFile::ChangeLock::ChangeLock(const AircraftFile& file)
    : file_(file)
    , held_(file.isWritable() && sys::lockChanges(file.handle_))
{
}

AircraftFile::ChangeLock::ChangeLock(const AircraftFile& file, std::try_to_lock_t)
    : file_(file)
    , held_(file.isWritable() && sys::tryLockChanges(file.handle_))
{
}

AircraftFile::ChangeLock::~ChangeLock()
{
    if (held_)
        sys::unlockChanges(file_.handle_);
}

namespace {

// Keeps other programs from writing to or cutting the file while it is held.
class WritersHeldOff {
public:
    explicit WritersHeldOff(sys::Handle handle)
        : handle_(handle)
        , held_(sys::holdWriters(handle))
    {
    }
    ~WritersHeldOff()
    {
        if (held_)
            sys::releaseWriters(handle_);
    }
    // A copy would release the same hold twice, the first time too early.
    WritersHeldOff(const WritersHeldOff&) = delete;
    WritersHeldOff& operator=(const WritersHeldOff&) = delete;

private:
    sys::Handle handle_;
    bool held_;
};

// The last position the place covers, inclusive: three bytes at 10 end at 12. An empty place ends
// one before its start.
Position endOf(const Place& p) { return p.at - 1 + static_cast<Position>(p.after.size()); }

} // namespace

void AircraftFile::requireWithin(std::span<const Patch> patches, std::int64_t size) const
{
    std::optional<Position> first;
    Position last = 0;
    for (const Patch& p : patches) {
        if (p.bytes.empty())
            continue;
        const Position end = p.at - 1 + static_cast<Position>(p.bytes.size());
        last = first ? std::max(last, end) : end;
        first = first ? std::min(*first, p.at) : p.at;
    }
    if (first && (*first < 1 || last > size))
        throw AircraftError(quotedFileName(name_) + " is " + std::to_string(size) + " bytes long; "
                            + range(*first, last) + " lie past its end, so nothing was written");
}

std::vector<Place> AircraftFile::prepare(std::span<const Patch> patches) const
{
    requireWritable();
    // Byte by byte, later patches winning; then runs of neighbouring bytes.
    std::map<Position, std::uint8_t> bytes;
    for (const Patch& p : patches)
        for (std::size_t i = 0; i < p.bytes.size(); ++i)
            bytes[p.at + static_cast<Position>(i)] = p.bytes[i];
    std::vector<Place> places;
    for (const auto& [at, byte] : bytes) {
        if (places.empty() || endOf(places.back()) + 1 != at)
            places.push_back({at, {}, {}});
        places.back().after.push_back(byte);
    }
    if (places.empty())
        return places;

    requireSameFile();
    if (!sys::mayWrite(name_))
        fail("Cannot write to", name_,
             "it may no longer be written (" + sys::lastError() + "), so nothing was written");
    sys::FileStatus now;
    if (!sys::status(handle_, now))
        fail("Cannot read", name_, sys::lastError() + ", so nothing was written");
    requireWithin(patches, now.size);
    for (Place& p : places) {
        p.before.resize(p.after.size());
        const std::int64_t got = sys::readAt(handle_, p.before.data(), p.before.size(), p.at - 1);
        if (got < 0)
            fail("Cannot read", name_, sys::lastError() + ", so nothing was written");
        if (got < static_cast<std::int64_t>(p.before.size()))
            throw AircraftError(quotedFileName(name_) + " was cut short by another program, so nothing was written");
    }
    return places;
}

std::int64_t AircraftFile::lengthNow() const
{
    sys::FileStatus st;
    return sys::status(handle_, st) ? st.size : -1;
}

void AircraftFile::put(std::span<const Place> places, std::int64_t end)
{
    requireWritable();
    if (places.empty())
        return;
    const WritersHeldOff held(handle_);
    const std::string cut = "Another program cut " + quotedFileName(name_) + " short while the value was written";
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        const auto wroteBefore = places.first(i);
        const std::int64_t was = lengthNow();
        if (was >= 0 && was < endOf(p))
            putBack(wroteBefore, was, cut);
        const std::size_t done = putBytes(p.after, p.at);
        const std::string why = done < p.after.size() ? sys::lastError() : std::string();
        const std::int64_t now = lengthNow();
        if (was >= 0 && now >= 0 && now < was && now <= endOf(p)) {
            // Cut meanwhile, into this place or up to it: the write may have
            // made the file longer again, with a hole before our bytes.
            putBack(places.first(i + 1), now == endOf(p) ? p.at - 1 : now, cut);
        }
        if (done < p.after.size()) {
            // What went out of this place is put back with the places before it.
            std::vector<Place> wrote(wroteBefore.begin(), wroteBefore.end());
            if (done > 0)
                wrote.push_back({p.at,
                                 {p.before.begin(), p.before.begin() + static_cast<std::ptrdiff_t>(done)},
                                 {p.after.begin(), p.after.begin() + static_cast<std::ptrdiff_t>(done)}});
            putBack(wrote, now >= 0 ? now : end, "Could not write to " + quotedFileName(name_) + ": " + why);
        }
    }
    for (const Place& p : places)
        keepInHead(p.after, p.at);
}

// Gives the places their before-bytes again, as far as the file reaches
// (`length`, which it is first cut back to where our writes made it
// longer), and throws the error that says what it holds.
void AircraftFile::putBack(std::span<const Place> places, std::int64_t length, const std::string& what)
{
    length = std::max<std::int64_t>(length, 0);
    if (const std::int64_t now = lengthNow(); now > length && !sys::cut(handle_, length))
        length = now;
    bool undone = true;
    Position first = 0;
    Position last = 0;
    for (const Place& p : places) {
        const auto reach = static_cast<std::size_t>(std::max<std::int64_t>(length - (p.at - 1), 0));
        const std::size_t n = std::min(reach, p.before.size());
        if (n == 0)
            continue;
        if (putBytes(std::span(p.before).first(n), p.at) != n) {
            undone = false;
            first = first == 0 ? p.at : std::min(first, p.at);
            last = std::max(last, endOf(p));
        }
    }
    try {
        refresh(); // so that what is shown is what the file holds
    } catch (const AircraftError&) {
        // The message below is the one that matters.
    }
    const std::int64_t holds = lengthNow();
    const std::string size = holds >= 0 ? "; it is now " + std::to_string(holds) + " bytes long" : std::string();
    if (!undone)
        throw AircraftError(what + "; " + range(first, last) + " may now hold part of the new value" + size,
                            Wrote::part);
    throw AircraftError(what + size + ", so nothing was written");
}

void AircraftFile::write(std::span<const Patch> patches)
{
    requireWritable();
    if (patches.empty())
        return;
    // Taken before prepare() and held through put(), so no other writer using this lock can alter
    // the bytes between reading and replacing them.
    const ChangeLock lock(*this);
    const std::vector<Place> places = prepare(patches);
    put(places, size());
}

} // namespace aircraft
