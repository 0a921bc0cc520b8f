#include "aircraft_file.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aircraft {
namespace {

std::string reason() { return std::strerror(errno); }

[[noreturn]] void fail(const std::string& what, const std::string& name, const std::string& why)
{
    throw AircraftError(what + " \"" + name + "\": " + why);
}

// Reads the whole range, going on after short reads; returns the bytes read.
std::size_t readAt(int fd, std::uint8_t* out, std::size_t n, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd, out + done, n - done, offset + static_cast<std::int64_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

AircraftFile::~AircraftFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void AircraftFile::open(const std::string& name)
{
    if (isOpen())
        throw AircraftError("Cannot open \"" + name + "\": \"" + name_ + "\" is still open");
    if (name.empty())
        throw AircraftError("Cannot open a file without a name");
    // No O_CREAT: a vanished file is an error, never a new empty file.
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot open", name, reason());
    struct stat st { };
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = reason();
    else if (!S_ISREG(st.st_mode))
        problem = "it is not a regular file";
    else if (st.st_size == 0)
        problem = "the file is empty";
    if (!problem.empty()) {
        ::close(fd);
        fail("Cannot open", name, problem);
    }
    head_.resize(std::min<std::int64_t>(st.st_size, cachedBytes));
    head_.resize(readAt(fd, head_.data(), head_.size(), 0));
    fd_ = fd;
    name_ = name;
}

void AircraftFile::closeAll()
{
    if (!isOpen())
        return;
    int fd = fd_;
    std::string name = name_;
    fd_ = -1;
    name_.clear();
    head_.clear();
    // Nothing written since the open: nothing of ours to bring to disk.
    bool synced = !std::exchange(written_, false) || ::fsync(fd) == 0;
    std::string why = synced ? std::string() : reason();
    bool closed = ::close(fd) == 0;
    if (!synced || !closed)
        fail("Could not save everything to", name, synced ? reason() : why);
}

std::int64_t AircraftFile::size() const
{
    requireOpen();
    struct stat st { };
    if (::fstat(fd_, &st) != 0)
        fail("Cannot read", name_, reason());
    return st.st_size;
}

void AircraftFile::requireOpen() const
{
    if (!isOpen())
        throw AircraftError("No aircraft file is open");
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
    readAt(fd_, out.data(), out.size(), static_cast<std::int64_t>(offset));
}

std::int16_t AircraftFile::readInt16(Position p) const
{
    std::uint8_t b[2];
    readInto(p, b);
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int32_t AircraftFile::readInt32(Position p) const
{
    std::uint8_t b[4];
    readInto(p, b);
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16)
                                     | (std::uint32_t(b[3]) << 24));
}

std::vector<std::uint8_t> AircraftFile::readBytes(Position p, std::size_t n) const
{
    std::vector<std::uint8_t> out(n);
    readInto(p, out);
    return out;
}

void AircraftFile::writeInt16(Position p, std::int16_t v)
{
    auto u = static_cast<std::uint16_t>(v);
    const std::uint8_t b[2] = {std::uint8_t(u & 0xFF), std::uint8_t(u >> 8)};
    writeBytes(p, b);
}

void AircraftFile::writeInt32(Position p, std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
    writeBytes(p, b);
}

void AircraftFile::writeBytes(Position p, std::span<const std::uint8_t> bytes)
{
    requireOpen();
    std::int64_t end = size();
    auto last = p - 1 + static_cast<std::int64_t>(bytes.size());
    if (p < 1 || last > end)
        throw AircraftError("\"" + name_ + "\" is " + std::to_string(end) + " bytes long; bytes " + std::to_string(p)
                            + " to " + std::to_string(last) + " lie past its end, so nothing was written");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, p - 1 + static_cast<std::int64_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            fail("Could not write to", name_,
                 (put < 0 ? reason() : std::string("the system took no bytes")) + "; the value was not written");
        done += static_cast<std::size_t>(put);
    }
    written_ = true;
    auto offset = static_cast<std::size_t>(p - 1);
    for (std::size_t i = 0; i < bytes.size() && offset + i < head_.size(); ++i)
        head_[offset + i] = bytes[i];
}

} // namespace aircraft
