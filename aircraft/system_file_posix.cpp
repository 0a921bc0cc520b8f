#include "system_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aircraft::sys {
namespace {

thread_local std::string lastReason;

void remember() { lastReason = std::strerror(errno); }

int fd(Handle handle) { return static_cast<int>(handle); }

FileStatus statusFrom(const struct stat& st)
{
    return {st.st_size, S_ISREG(st.st_mode), S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

namespace {

std::optional<Handle> openExisting(const std::string& name, int access)
{
    // No O_CREAT: a vanished file is an error, never a new empty file.
    // O_NONBLOCK: a pipe or a device must not hold the open up.
    int opened = ::open(name.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0 && errno == EWOULDBLOCK) {
        // A regular file another program holds a lease on: the wait ends
        // when it lets go.
        struct stat st { };
        if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            opened = ::open(name.c_str(), access | O_CLOEXEC | O_NOCTTY);
    }
    if (opened < 0) {
        remember();
        return std::nullopt;
    }
    return opened;
}

} // namespace

std::optional<Handle> openReadWrite(const std::string& name) { return openExisting(name, O_RDWR); }

std::optional<Handle> openReadOnly(const std::string& name) { return openExisting(name, O_RDONLY); }

bool status(Handle handle, FileStatus& out)
{
    struct stat st { };
    if (::fstat(fd(handle), &st) != 0) {
        remember();
        return false;
    }
    out = statusFrom(st);
    return true;
}

bool statusOf(const std::string& name, FileStatus& out)
{
    struct stat st { };
    if (::stat(name.c_str(), &st) != 0) {
        remember();
        return false;
    }
    out = statusFrom(st);
    return true;
}

std::int64_t readAt(Handle handle, std::uint8_t* out, std::size_t n, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd(handle), out + done, n - done, offset + static_cast<std::int64_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            remember();
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t writeAt(Handle handle, const std::uint8_t* bytes, std::size_t n, std::int64_t offset)
{
    for (;;) {
        ssize_t put = ::pwrite(fd(handle), bytes, n, offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            remember();
        else if (put == 0 && n > 0)
            lastReason = "the system took no bytes";
        return put;
    }
}

bool sync(Handle handle)
{
    if (::fsync(fd(handle)) != 0) {
        remember();
        return false;
    }
    return true;
}

bool holdWriters(Handle handle)
{
    // The system tells the holder that someone waits with a signal, SIGIO
    // unless told otherwise, whose default ends the process; the wait is
    // over within microseconds anyway, so the signal is one that is ignored.
    return ::fcntl(fd(handle), F_SETSIG, SIGURG) == 0 && ::fcntl(fd(handle), F_SETLEASE, F_WRLCK) == 0;
}

void releaseWriters(Handle handle) { ::fcntl(fd(handle), F_SETLEASE, F_UNLCK); }

bool close(Handle handle)
{
    if (::close(fd(handle)) != 0) {
        remember();
        return false;
    }
    return true;
}

std::string lastError() { return lastReason; }

} // namespace aircraft::sys
