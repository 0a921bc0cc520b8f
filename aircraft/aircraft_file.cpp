#include "aircraft_file.h"

#include "error.h"
#include "little_endian.h"

#include <algorithm>
#include <utility>

namespace aircraft {
namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

[[noreturn]] void fail(const std::string& what, const std::string& name, const std::string& why)
{
    throw AircraftError(what + " " + quoted(name) + ": " + why);
}

std::string range(Position first, Position last)
{
    return "bytes " + std::to_string(first) + " to " + std::to_string(last);
}

} // namespace

AircraftFile::~AircraftFile()
{
    if (isOpen())
        sys::close(handle_);
}

void AircraftFile::open(const std::string& name, Access access)
{
    if (isOpen())
        throw AircraftError("Cannot open " + quoted(name) + ": " + quoted(name_) + " is still open");
    if (name.empty())
        throw AircraftError("Cannot open a file without a name");
    // A device may act on being opened at all, so what is not a regular
    // file is not opened when the name shows it; the check on the open
    // file below stands for a name changed in between. A folder is left
    // to the system to name.
    sys::FileStatus st;
    if (sys::statusOf(name, st) && !st.regular && !st.folder)
        fail("Cannot open", name, "it is not a regular file");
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
}

void AircraftFile::closeAll()
{
    if (!isOpen())
        return;
    sys::Handle handle = std::exchange(handle_, noHandle);
    std::string name = std::move(name_);
    name_.clear();
    head_.clear();
    // Nothing written since the open: nothing of ours to bring to disk.
    bool synced = !std::exchange(written_, false) || sys::sync(handle);
    std::string why = synced ? std::string() : sys::lastError();
    bool closed = sys::close(handle);
    if (!synced || !closed)
        fail("Could not save everything to", name, synced ? sys::lastError() : why);
}

void AircraftFile::refresh()
{
    requireOpen();
    loadHead(size());
}

void AircraftFile::loadHead(std::int64_t size)
{
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::int64_t>(size, cachedBytes)));
    std::int64_t got = sys::readAt(handle_, head.data(), head.size(), 0);
    if (got < 0)
        fail("Cannot read", name_, sys::lastError());
    head.resize(static_cast<std::size_t>(got));
    head_ = std::move(head);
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
        throw AircraftError(quoted(name_) + " was opened for reading only, so nothing was written");
}

void AircraftFile::requireSameFile() const
{
    sys::FileStatus now;
    if (!sys::statusOf(name_, now) || !now.sameFile(opened_))
        throw AircraftError("Another program replaced or removed " + quoted(name_)
                            + " since it was opened, so nothing was written. Return and choose it again to see "
                              "its current values.");
}

void AircraftFile::readInto(Position p, std::span<std::uint8_t> out) const
{
    requireOpen();
    std::fill(out.begin(), out.end(), 0);
    if (p < 1)
        return;
    auto offset = static_cast<std::size_t>(p - 1);
    if (offset + out.size() <= head_.size()) {
        std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return;
    }
    if (head_.size() < cachedBytes) {
        // The copy holds the whole file: the rest lies past its end.
        for (std::size_t i = 0; i < out.size() && offset + i < head_.size(); ++i)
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

// Writes the bytes at the position; returns how many went out before the
// system refused the rest.
std::size_t AircraftFile::put(std::span<const std::uint8_t> bytes, Position at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::int64_t n
            = sys::writeAt(handle_, bytes.data() + done, bytes.size() - done, at - 1 + static_cast<std::int64_t>(done));
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done > 0)
        written_ = true;
    return done;
}

void AircraftFile::keepInHead(std::span<const std::uint8_t> bytes, Position at)
{
    auto offset = static_cast<std::size_t>(at - 1);
    for (std::size_t i = 0; i < bytes.size() && offset + i < head_.size(); ++i)
        head_[offset + i] = bytes[i];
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
    WritersHeldOff(const WritersHeldOff&) = delete;
    WritersHeldOff& operator=(const WritersHeldOff&) = delete;

private:
    sys::Handle handle_;
    bool held_;
};

} // namespace

void AircraftFile::write(std::span<const Patch> patches)
{
    requireWritable();
    if (patches.empty())
        return;
    const WritersHeldOff held(handle_);
    Position first = patches[0].at;
    Position last = first - 1;
    for (const Patch& p : patches) {
        first = std::min(first, p.at);
        last = std::max(last, p.at - 1 + static_cast<Position>(p.bytes.size()));
    }
    requireSameFile();
    sys::FileStatus before;
    if (!sys::status(handle_, before))
        fail("Cannot read", name_, sys::lastError() + ", so nothing was written");
    const std::int64_t end = before.size;
    if (first < 1 || last > end)
        throw AircraftError(quoted(name_) + " is " + std::to_string(end) + " bytes long; " + range(first, last)
                            + " lie past its end, so nothing was written");

    // The span as the file holds it now, then with the patches in it.
    const auto length = static_cast<std::size_t>(last - first + 1);
    std::vector<std::uint8_t> old(length);
    std::int64_t got = sys::readAt(handle_, old.data(), length, first - 1);
    if (got < 0)
        fail("Cannot read", name_, sys::lastError() + ", so nothing was written");
    if (got < static_cast<std::int64_t>(length))
        throw AircraftError(quoted(name_) + " was cut short by another program, so nothing was written");
    std::vector<std::uint8_t> span = old;
    for (const Patch& p : patches)
        std::copy(p.bytes.begin(), p.bytes.end(), span.begin() + (p.at - first));

    std::size_t done = put(span, first);
    std::string why = done < length ? sys::lastError() : std::string();
    // Another program may have cut the file short while it was written:
    // what now lies past its end is lost, and writing there may have
    // lengthened it.
    sys::FileStatus after;
    const bool cut = done == length && sys::status(handle_, after) && after.size < end && after.size <= last;
    if (done == length && !cut) {
        keepInHead(span, first);
        return;
    }
    // Undo what went out, as far as the file still reaches.
    const std::size_t undo = cut ? static_cast<std::size_t>(std::max<std::int64_t>(after.size - (first - 1), 0)) : done;
    const bool undone = put(std::span(old).first(undo), first) == undo;
    const std::string what = cut ? "Another program cut " + quoted(name_) + " short while the value was written"
                                 : "Could not write to " + quoted(name_) + ": " + why;
    if (!undone) {
        try {
            refresh(); // so that what is shown is what the file holds
        } catch (const AircraftError&) {
            // The message below is the one that matters.
        }
        throw AircraftError(what + "; " + range(first, first - 1 + static_cast<Position>(std::max(undo, done)))
                            + " may now hold part of the new value");
    }
    throw AircraftError(what + ", so nothing was written");
}

void AircraftFile::writeInt16(Position p, std::int16_t v)
{
    Patch patch{p, std::vector<std::uint8_t>(2)};
    putLittleEndian(patch.bytes, v);
    write({&patch, 1});
}

void AircraftFile::writeInt32(Position p, std::int32_t v)
{
    Patch patch{p, std::vector<std::uint8_t>(4)};
    putLittleEndian(patch.bytes, v);
    write({&patch, 1});
}

void AircraftFile::writeBytes(Position p, std::span<const std::uint8_t> bytes)
{
    const Patch patch{p, {bytes.begin(), bytes.end()}};
    write({&patch, 1});
}

} // namespace aircraft
