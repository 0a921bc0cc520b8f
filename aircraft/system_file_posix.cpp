/*
 * Turns POSIX file calls into results of one shape: a function that returns failure has put the
 * system's words, or words of its own, into one string per thread, which lastError() hands out. A
 * success leaves that string as it was, so it is worth reading only straight after a failure.
 * Handles are plain descriptors that the caller closes, except the one a Folder holds for its own
 * lifetime. Status lookups by descriptor, name or folder entry are all translated by statusFrom,
 * and state files and folders are accepted only once ownIs has passed them.
 */
#include "system_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aircraft::sys {
namespace {

thread_local std::string lastReason;

// Must run before any other system call, closing included, since that call may overwrite errno.
void remember() { lastReason = std::strerror(errno); }

int fd(Handle handle) { return static_cast<int>(handle); }

FileStatus statusFrom(const struct stat& st)
{
    FileStatus out;
    out.size = st.st_size;
    out.regular = S_ISREG(st.st_mode);
    out.folder = S_ISDIR(st.st_mode);
    out.link = S_ISLNK(st.st_mode);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.file = static_cast<std::uint64_t>(st.st_ino);
#ifdef __APPLE__
    const struct timespec& written = st.st_mtimespec;
#else
    const struct timespec& written = st.st_mtim;
#endif
    // Nanoseconds in one number: 2 s and 5 ns become 2'000'000'005. Seconds alone would make two
    // writes within the same second look like one.
    out.modified = static_cast<std::int64_t>(written.tv_sec) * 1'000'000'000 + written.tv_nsec;
    return out;
}

} // namespace

namespace {

std::optional<Handle> openExisting(const std::string& name, int access)
{
    // No O_CREAT: a vanished file is an error, never a new empty file.
    // O_NONBLOCK: a pipe or a device must not hold the open up.
    int opened = ::open(name.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // With O_NONBLOCK an open that conflicts with a lease fails at once instead of waiting for the
    // holder.
    if (opened < 0 && errno == EWOULDBLOCK) {
        // A regular file another program holds a lease on: the wait ends
        // when it lets go.
        struct stat st { };
        // Only a regular file is opened again without O_NONBLOCK: on a pipe that open could wait
        // for as long as nobody opens the other end.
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

namespace {

// The status by stat or by lstat.
bool statusBy(int (*look)(const char*, struct stat*), const std::string& name, FileStatus& out)
{
    struct stat st { };
    if (look(name.c_str(), &st) != 0) {
        remember();
        return false;
    }
    out = statusFrom(st);
    return true;
}

} // namespace

bool statusOf(const std::string& name, FileStatus& out) { return statusBy(::stat, name, out); }

bool linkStatusOf(const std::string& name, FileStatus& out) { return statusBy(::lstat, name, out); }

std::int64_t readAt(Handle handle, std::uint8_t* out, std::size_t n, std::int64_t offset)
{
    // With n = 10 and a first read of 6 bytes, the next asks for 4 at offset + 6. An error after
    // partial reads still gives -1, so the caller never learns how many bytes had arrived.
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
        // A write that takes nothing sets no errno, yet writeAll stops on 0 as on a failure, so a
        // reason is stored here by hand.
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

bool syncData(Handle handle)
{
    if (::fdatasync(fd(handle)) != 0) {
        remember();
        return false;
    }
    return true;
}

namespace {

// An open-file-description lock where the system has one: it belongs to the
// open file, so two opens in one process hold each other off too.
#ifdef F_OFD_SETLKW
constexpr int setLockWait = F_OFD_SETLKW;
constexpr int setLock = F_OFD_SETLK;
#else
constexpr int setLockWait = F_SETLKW;
constexpr int setLock = F_SETLK;
#endif

// Takes or drops a lock by `type`. A wait broken off by a signal is begun again; with setLock, a
// lock held elsewhere comes back as an error and so as false.
bool lockWhole(Handle handle, short type, int command)
{
    // The zeros matter: start 0 with length 0 covers the file to its end however far it grows, and
    // open-file-description locks demand a zero l_pid.
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd(handle), command, &lock) == 0)
            return true;
        if (errno != EINTR) {
            remember();
            return false;
        }
    }
}

} // namespace

bool lockChanges(Handle handle) { return lockWhole(handle, F_WRLCK, setLockWait); }

bool tryLockChanges(Handle handle) { return lockWhole(handle, F_WRLCK, setLock); }

void unlockChanges(Handle handle) { lockWhole(handle, F_UNLCK, setLock); }

bool cut(Handle handle, std::int64_t length)
{
    if (::ftruncate(fd(handle), static_cast<off_t>(length)) != 0) {
        remember();
        return false;
    }
    return true;
}

bool close(Handle handle)
{
    // The :: reaches the system's call; without it this function would call itself. A failed close
    // is not tried again: on Linux the descriptor is released even then, and its number may
    // already belong to another open.
    if (::close(fd(handle)) != 0) {
        remember();
        return false;
    }
    return true;
}

std::size_t openFilesAtMost()
{
    struct rlimit limit { };
    // The soft limit is the one that open runs into. When it cannot be asked for, the answer is
    // the same as for no limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit.rlim_cur);
}

bool mayWrite(const std::string& name)
{
    // The mode as well as the access check: the superuser passes the latter
    // even for a file its owner made read-only.
    struct stat st { };
    if (::stat(name.c_str(), &st) != 0) {
        remember();
        return false;
    }
    // Mode 0444 has no write bit, so even the superuser is refused; 0644 passes the first test,
    // and access() then decides for this user. The first test sets no errno, so the reason is
    // given as EACCES by hand.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(name.c_str(), W_OK) != 0) {
        lastReason = std::strerror(EACCES);
        return false;
    }
    return true;
}

std::string fullName(const std::string& name)
{
    // Given a null buffer, realpath allocates the result, which has to be freed here. It fails
    // when the name leads to nothing.
    char* full = ::realpath(name.c_str(), nullptr);
    if (!full) {
        remember();
        return {};
    }
    std::string out(full);
    std::free(full);
    return out;
}

namespace {

// What stands at the name is this user's own, of the wanted kind.
bool ownIs(const struct stat& st, bool folder)
{
    // Links come first: a status from lstat shows a link as neither folder nor regular file, and
    // the next test would give a vaguer reason.
    if (S_ISLNK(st.st_mode)) {
        lastReason = "it is a link";
        return false;
    }
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        lastReason = folder ? "it is not a folder" : "it is not a regular file";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        lastReason = "it belongs to another user";
        return false;
    }
    return true;
}

} // namespace

bool makeOwnFolder(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0)
        return ownIs(st, true);
    // Starts at 1 to pass over the root's slash. "/a/b/c" makes "/a", then "/a/b"; then no slash
    // is left, substr takes the whole path, and the loop ends after making "/a/b/c". Folders that
    // exist already answer EEXIST and are passed over.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            remember();
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    // Made now, or by another of our programs meanwhile: it is checked all the same.
    if (::lstat(path.c_str(), &st) != 0) {
        remember();
        return false;
    }
    return ownIs(st, true);
}

// Only works out the name and makes nothing: with HOME "/home/u" and no XDG_STATE_HOME it is
// "/home/u/.local/state/vantorel4".
std::string stateFolder()
{
    // The XDG base directories: an unset or relative XDG_STATE_HOME means the default.
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (state && state[0] == '/')
        base = state;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else {
        lastReason = "neither XDG_STATE_HOME nor HOME names a folder";
        return {};
    }
    return base + "/vantorel4";
}

Folder::Folder(std::string name)
    : name_(std::move(name))
{
    const int opened = ::open(name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed open is not an error here: handle_ stays empty and linkStatusOf looks entries up by
    // their whole names.
    if (opened >= 0)
        handle_ = opened;
}

Folder::~Folder()
{
    // Tests whether there is a handle, not its value, as 0 is a valid descriptor. Copying is
    // deleted in the class, so it is closed once.
    if (handle_)
        ::close(fd(*handle_));
}

bool Folder::linkStatusOf(const std::string& entry, FileStatus& out) const
{
    struct stat st { };
    // Both ways tell a link as itself; the flag makes fstatat behave as lstat does.
    const int looked = handle_ ? ::fstatat(fd(*handle_), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                               : ::lstat((name_ + "/" + entry).c_str(), &st);
    if (looked != 0) {
        remember();
        return false;
    }
    out = statusFrom(st);
    return true;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        remember();
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // A view into the entry, which the next readdir may overwrite; emplace_back makes the copy
        // that is kept.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool regularFilesIn(const std::string& folder, bool (*wanted)(std::string_view name), std::vector<std::string>& out)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        remember();
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each read because `wanted` or a failed fstatat may have left a value in it;
    // `continue` passes through the clearing too.
    for (errno = 0; const dirent* entry = ::readdir(dir); errno = 0) {
        const std::string_view name = entry->d_name;
        if (!wanted(name))
            continue;
        // Most systems tell the type with the name; a link is followed.
        struct stat st { };
        // The lookup is spared when the type is already known. Flag 0 follows a link, so one that
        // leads nowhere or to a folder is left out.
        const bool regular = entry->d_type == DT_REG
                             || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                                 && ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode));
        if (regular)
            out.emplace_back(name);
    }
    // Taken, and the reason remembered, before closedir can change errno.
    const bool complete = errno == 0;
    if (!complete)
        remember();
    ::closedir(dir);
    return complete;
}

// Opens first and checks afterwards on the descriptor, so what was checked is what the caller
// gets, even if the name is given to another file meanwhile. `out` is set only on Own::opened, and
// the caller then has to close it.
Own openOwnFile(const std::string& name, OwnAccess access, Handle& out, FileStatus* status)
{
    // O_NONBLOCK keeps a pipe at this name from holding the open up before ownIs can refuse it.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    switch (access) {
    case OwnAccess::read: flags |= O_RDONLY; break;
    case OwnAccess::readWrite: flags |= O_RDWR; break;
    case OwnAccess::create: flags |= O_RDWR | O_CREAT; break;
    case OwnAccess::createNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    // The mode counts only when the file is created; an existing file keeps its own.
    const int opened = ::open(name.c_str(), flags, 0600);
    if (opened < 0) {
        // Even `create` can end as absent, when the folder meant to hold the file is missing.
        // `createNew` on a taken name fails with EEXIST and so is refused.
        const bool absent = errno == ENOENT || errno == ENOTDIR; // nothing there, nor a folder to hold it
        if (errno == ELOOP)
            lastReason = "it is a link";
        else
            remember();
        return absent ? Own::absent : Own::refused;
    }
    struct stat st { };
    if (::fstat(opened, &st) != 0) {
        remember();
        ::close(opened);
        return Own::refused;
    }
    if (!ownIs(st, false)) {
        ::close(opened);
        return Own::refused;
    }
    if (status)
        *status = statusFrom(st);
    out = opened;
    return Own::opened;
}

bool remove(const std::string& name)
{
    if (::unlink(name.c_str()) != 0) {
        remember();
        return false;
    }
    return true;
}

bool replace(const std::string& from, const std::string& to)
{
    // A reader of `to` finds either the old file or the new one, never a gap. Both names must lie
    // on one file system, or rename fails.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        remember();
        return false;
    }
    // The new name on disk too.
    const std::size_t slash = to.rfind('/');
    // The folder holds the name, so it is the folder that is synced: "a/b" gives "a", "/b" gives
    // "/", and "b" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string lastError() { return lastReason; }

} // namespace aircraft::sys
