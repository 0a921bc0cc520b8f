#include "system_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace aircraft::sys {
namespace {

thread_local std::string lastReason;

// The system's words for the last error, in UTF-8.
void remember()
{
    // Taken before anything else, since the calls below may overwrite the last error.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer,
    // hence the cast of the pointer's own address and the LocalFree later. IGNORE_INSERTS leaves
    // placeholders such as %1 alone; without it they would call for arguments nobody passes.
    const DWORD n
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0) {
        lastReason = "system error " + std::to_string(code);
        return;
    }
    std::wstring wide(text, n);
    LocalFree(text);
    // The message ends a sentence; ours go on after it.
    while (!wide.empty()
           && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    // The first call only measures, the second fills. Lengths are passed outright, so no
    // terminator is counted or written.
    const int bytes
        = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes, nullptr, nullptr);
    lastReason = utf8;
}

HANDLE win(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// File names arrive in UTF-8; the system takes UTF-16.
bool wideName(const std::string& name, std::wstring& out)
{
    // Measures first: a name of 6 bytes with one two-byte letter in it comes to 5 UTF-16 units. An
    // empty name also measures 0 and is refused here.
    const int n
        = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (n <= 0) {
        lastReason = "the name is not valid UTF-8";
        return false;
    }
    out.assign(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), out.data(), n);
    return true;
}

// Other programs may go on reading, writing, renaming or deleting the file
// while it is open, as they may on POSIX systems.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Either way to INVALID_HANDLE_VALUE has set the reason already, wideName for a bad name and
// remember for a failed open, so callers only pass the failure on.
HANDLE openExisting(const std::string& name, DWORD access, DWORD flags)
{
    std::wstring wide;
    if (!wideName(name, wide))
        return INVALID_HANDLE_VALUE;
    // OPEN_EXISTING: a vanished file is an error, never a new empty file.
    HANDLE h = CreateFileW(wide.c_str(), access, shareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        remember();
    return h;
}

bool statusFrom(HANDLE h, FileStatus& out)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        remember();
        return false;
    }
    out.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0
                  && GetFileType(h) == FILE_TYPE_DISK;
    out.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.device = info.dwVolumeSerialNumber;
    out.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32)
                                             | info.ftLastWriteTime.dwLowDateTime);
    return true;
}

// Splits an offset into the halves the system wants: 0x100000005 becomes 5 and 1. These handles
// are not opened for overlapped work, so a call given this structure still waits until it is done;
// it merely starts at the offset.
OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return o;
}

// ReadFile and WriteFile take at most a DWORD's worth at once.
DWORD chunk(std::size_t n) { return static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)); }

} // namespace

std::optional<Handle> openReadWrite(const std::string& name)
{
    HANDLE h = openExisting(name, GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // The reverse of win, which turns the number back into a HANDLE for each later call.
    return reinterpret_cast<Handle>(h);
}

std::optional<Handle> openReadOnly(const std::string& name)
{
    HANDLE h = openExisting(name, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return reinterpret_cast<Handle>(h);
}

bool status(Handle handle, FileStatus& out) { return statusFrom(win(handle), out); }

bool statusOf(const std::string& name, FileStatus& out)
{
    // No access asked: only the file's attributes are read. The flag lets
    // the name of a folder be opened too, to be told apart.
    HANDLE h = openExisting(name, 0, FILE_FLAG_BACKUP_SEMANTICS);
    // Told apart before CloseHandle, as there is nothing to close when the open failed.
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = statusFrom(h, out);
    CloseHandle(h);
    return ok;
}

// The full name of a file is not resolved through links either (fullName).
bool linkStatusOf(const std::string& name, FileStatus& out) { return statusOf(name, out); }

// Goes on until n bytes are in or the file ends, in pieces of at most 1 GiB, so a 3 GiB request
// takes at least three rounds. A count below n means the end was reached; an error gives -1
// whatever was read before.
std::int64_t readAt(Handle handle, std::uint8_t* out, std::size_t n, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        OVERLAPPED o = at(offset + static_cast<std::int64_t>(done));
        DWORD got = 0;
        if (!ReadFile(win(handle), out + done, chunk(n - done), &got, &o)) {
            // Reading at or past the end with an explicit offset fails with this code instead of
            // succeeding with 0 bytes, so both are taken as the end.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            remember();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

// One write of at most 1 GiB. The count returned may be below n, and is for any larger n, so the
// caller must go on with the rest.
std::int64_t writeAt(Handle handle, const std::uint8_t* bytes, std::size_t n, std::int64_t offset)
{
    OVERLAPPED o = at(offset);
    DWORD put = 0;
    if (!WriteFile(win(handle), bytes, chunk(n), &put, &o)) {
        remember();
        return -1;
    }
    if (put == 0 && n > 0)
        lastReason = "the system took no bytes";
    return put;
}

bool sync(Handle handle)
{
    if (!FlushFileBuffers(win(handle))) {
        remember();
        return false;
    }
    return true;
}

// FlushFileBuffers writes data and file details together, so both kinds of sync cost the same
// here.
bool syncData(Handle handle) { return sync(handle); }

// A whole volume is flushed only through a handle to the volume itself,
// which needs an administrator's rights: each file is flushed on its own.
bool syncFileSystem(Handle) { return false; }

// The lock over the whole file below keeps every other program's writes out
// already.
bool holdWriters(Handle) { return false; }

// Nothing to give back, as holdWriters never grants a hold here.
void releaseWriters(Handle) { }

// A lock on every byte there is or may be: while it is held, another
// program's writes to the file fail rather than land inside ours, and our
// other writers wait.
bool lockChanges(Handle handle)
{
    OVERLAPPED o = at(0);
    // The two MAXDWORD halves make a length of 2^64 - 1 bytes from offset 0; a lock may reach past
    // the end, so bytes added later are covered too. Without LOCKFILE_FAIL_IMMEDIATELY the call
    // waits its turn.
    if (!LockFileEx(win(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &o)) {
        remember();
        return false;
    }
    return true;
}

bool tryLockChanges(Handle handle)
{
    OVERLAPPED o = at(0);
    if (!LockFileEx(win(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &o)) {
        remember();
        return false;
    }
    return true;
}

void unlockChanges(Handle handle)
{
    // Offset and length must be exactly those lockChanges used; Windows does not release part of a
    // locked range.
    OVERLAPPED o = at(0);
    UnlockFileEx(win(handle), 0, MAXDWORD, MAXDWORD, &o);
}

// A process's handles are bounded only by its memory.
std::size_t openFilesAtMost() { return std::numeric_limits<std::size_t>::max(); }

bool cut(Handle handle, std::int64_t length)
{
    // Sets the end directly, without moving the handle's position. A length past the present end
    // makes the file longer.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    if (!SetFileInformationByHandle(win(handle), FileEndOfFileInfo, &end, sizeof end)) {
        remember();
        return false;
    }
    return true;
}

bool close(Handle handle)
{
    if (!CloseHandle(win(handle))) {
        remember();
        return false;
    }
    return true;
}

// Looks at the read-only attribute alone; whether the user's permissions allow writing shows when
// the file is opened.
bool mayWrite(const std::string& name)
{
    std::wstring wide;
    if (!wideName(name, wide))
        return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        remember();
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        lastReason = "the file is read-only";
        return false;
    }
    return true;
}

namespace {

std::string utf8(const std::wstring& wide)
{
    const int bytes
        = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), bytes, nullptr, nullptr);
    return out;
}

} // namespace

std::string fullName(const std::string& name)
{
    std::wstring wide;
    if (!wideName(name, wide))
        return {};
    // Asked with no buffer, the call counts the terminator; once it has filled one, it does not.
    // For "C:\A" that is 5, then 4, and the resize drops the spare place. A second answer of n or
    // more means the name no longer fits, as when the current folder changed in between.
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) {
        remember();
        return {};
    }
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) {
        remember();
        return {};
    }
    full.resize(got);
    return utf8(full);
}

// Windows names a file only by where it lies.
std::string nameOfOpen(Handle) { return {}; }

std::string stateFolder()
{
    wchar_t local[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
    // On success n leaves out the terminator, so it is at most MAX_PATH; a larger n is the room a
    // longer value would need, and the buffer then holds nothing usable. 0 means unset or empty.
    if (n == 0 || n > MAX_PATH) {
        lastReason = "LOCALAPPDATA names no folder";
        return {};
    }
    return utf8(std::wstring(local, n) + L"\\vantorel4");
}

namespace {

// What stands at the name, not followed if it is a link (a reparse point).
bool ownIs(DWORD attributes, bool folder)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        lastReason = "it is a link";
        return false;
    }
    if (((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) {
        lastReason = folder ? "it is not a folder" : "it is not a regular file";
        return false;
    }
    return true;
}

} // namespace

bool makeOwnFolder(const std::string& path)
{
    std::wstring folder;
    if (!wideName(path, folder))
        return false;
    // Each folder on the way, as far as it is missing. The folder under the
    // user's local application data is theirs alone already.
    for (std::size_t at = folder.find_first_of(L"\\/", 3);; at = folder.find_first_of(L"\\/", at + 1)) {
        const std::wstring part = folder.substr(0, at);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            remember();
            return false;
        }
        if (at == std::wstring::npos)
            break;
    }
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        remember();
        return false;
    }
    return ownIs(attributes, true);
}

// No look starts from an open folder here: each entry is looked at by its whole name.
Folder::Folder(std::string name)
    : name_(std::move(name))
{
}

Folder::~Folder() = default;

bool Folder::linkStatusOf(const std::string& entry, FileStatus& out) const
{
    return sys::linkStatusOf(name_ + "\\" + entry, out);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::wstring wide;
    // The search takes a pattern, not a folder, so a star is added to match every entry.
    if (!wideName(folder + "\\*", wide))
        return names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        remember();
        return names;
    }
    // FindFirstFileW has already delivered an entry, so it is handled before the next is asked
    // for.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(utf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool regularFilesIn(const std::string& folder, bool (*wanted)(std::string_view name), std::vector<std::string>& out)
{
    std::wstring wide;
    if (!wideName(folder + "\\*", wide))
        return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return true; // not even "." and "..": a drive's empty root
        remember();
        return false;
    }
    do {
        std::string name = utf8(found.cFileName);
        if (!wanted(name))
            continue;
        // A link is followed to what it leads to.
        FileStatus led{};
        const bool regular = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                                 ? statusOf(folder + "\\" + name, led) && led.regular
                                 : (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
        if (regular)
            out.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    if (!complete)
        remember();
    FindClose(search);
    return complete;
}

Own openOwnFile(const std::string& name, OwnAccess access, Handle& out, FileStatus* status)
{
    std::wstring wide;
    if (!wideName(name, wide))
        return Own::refused;
    const DWORD rights = access == OwnAccess::read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD how = access == OwnAccess::create      ? OPEN_ALWAYS
                      : access == OwnAccess::createNew ? CREATE_NEW
                                                       : OPEN_EXISTING;
    // A link is opened as itself, and then refused.
    HANDLE h = CreateFileW(wide.c_str(), rights, shareAll, nullptr, how,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        remember();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? Own::absent : Own::refused;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        remember();
        CloseHandle(h);
        return Own::refused;
    }
    if (!ownIs(info.dwFileAttributes, false) || GetFileType(h) != FILE_TYPE_DISK) {
        if (GetFileType(h) != FILE_TYPE_DISK)
            lastReason = "it is not a regular file";
        CloseHandle(h);
        return Own::refused;
    }
    if (status && !statusFrom(h, *status)) {
        CloseHandle(h);
        return Own::refused;
    }
    out = reinterpret_cast<Handle>(h);
    return Own::opened;
}

bool remove(const std::string& name)
{
    std::wstring wide;
    if (!wideName(name, wide))
        return false;
    if (!DeleteFileW(wide.c_str())) {
        remember();
        return false;
    }
    return true;
}

bool replace(const std::string& from, const std::string& to)
{
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!wideName(from, wideFrom) || !wideName(to, wideTo))
        return false;
    // Windows replaces no file that another has open, whatever it shares: a
    // history is refused while another of our programs looks through the
    // histories for a moved file, or a scanner reads it. They hold it for a
    // moment, so the replace is tried again for up to a second.
    constexpr DWORD mostWait = 512; // ms, the last of the doubling waits
    for (DWORD wait = 1;; wait *= 2) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || wait > mostWait) {
            remember();
            return false;
        }
        Sleep(wait);
    }
}

std::string lastError() { return lastReason; }

} // namespace aircraft::sys
