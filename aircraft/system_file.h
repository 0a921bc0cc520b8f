#pragma once

// The operating system's file calls, and the only ones the core makes; one
// implementation per platform. Each call that can fail returns false, an
// empty optional or -1, and lastError() then says why in the system's words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft::sys {

// A file descriptor, or a Windows handle.
using Handle = std::intptr_t;

struct FileStatus {
    std::int64_t size = 0;
    bool regular = false;
    bool folder = false;
    // Which file this is on its file system: another file put in place of
    // the name has another identity.
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool link = false; // a symbolic link, as linkStatusOf tells it
    // When it was last written, in the system's own units: only compared.
    std::int64_t modified = 0;
    [[nodiscard]] bool sameFile(const FileStatus& other) const { return device == other.device && file == other.file; }
};

// Open an existing file; never create one. Neither waits on a device or a
// pipe nor makes a terminal the process's own: the caller checks that the
// file is a regular one before it reads or writes.
[[nodiscard]] std::optional<Handle> openReadWrite(const std::string& name);
[[nodiscard]] std::optional<Handle> openReadOnly(const std::string& name);
[[nodiscard]] bool status(Handle handle, FileStatus& out);
// The status of whatever the name leads to now.
[[nodiscard]] bool statusOf(const std::string& name, FileStatus& out);
// The same, except that a symbolic link is told as itself, not followed
// (where links are not told apart, as statusOf).
[[nodiscard]] bool linkStatusOf(const std::string& name, FileStatus& out);
// Reads up to n bytes at the offset, going on after partial reads; fewer
// only at the end of the file.
[[nodiscard]] std::int64_t readAt(Handle handle, std::uint8_t* out, std::size_t n, std::int64_t offset);
// One write call: it may take fewer bytes than given.
[[nodiscard]] std::int64_t writeAt(Handle handle, const std::uint8_t* bytes, std::size_t n, std::int64_t offset);
// Writes every byte, in as many calls as it takes; false when one fails.
[[nodiscard]] inline bool writeAll(Handle handle, std::span<const std::uint8_t> bytes, std::int64_t offset)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const std::int64_t n
            = writeAt(handle, bytes.data() + done, bytes.size() - done, offset + static_cast<std::int64_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
[[nodiscard]] bool sync(Handle handle);
// Brings the bytes written to disk, and the length, without the times.
[[nodiscard]] bool syncData(Handle handle);
// Brings to disk, in one call, what was written to every file of the file
// system the handle's file lies on (Linux's syncfs). False where the system
// has no such call or it fails: each file is then synced on its own, and
// that sync's failure is the one to tell.
[[nodiscard]] bool syncFileSystem(Handle handle);
// While held, another program that opens the file for writing or cuts it
// short waits until it is released (a write lease, where the system grants
// one: the file is ours and no one else has it open). Returns whether it is
// held; without it, the caller's checks still stand, one call wide.
[[nodiscard]] bool holdWriters(Handle handle);
void releaseWriters(Handle handle);
// Waits until no other handle of ours holds the file, then holds it: a lock
// over the whole file that this program's writers take for each change.
// Other programs are free to ignore it on POSIX systems.
[[nodiscard]] bool lockChanges(Handle handle);
// The same without waiting: false at once when another handle holds it.
[[nodiscard]] bool tryLockChanges(Handle handle);
void unlockChanges(Handle handle);
[[nodiscard]] bool cut(Handle handle, std::int64_t length);
bool close(Handle handle);
// How many files the process may have open at once.
[[nodiscard]] std::size_t openFilesAtMost();

// Whether this user may write to what the name leads to now.
[[nodiscard]] bool mayWrite(const std::string& name);
// The name the system knows the file by, from the root, links resolved;
// empty when it cannot tell.
[[nodiscard]] std::string fullName(const std::string& name);
// A name that leads to the open file itself, whatever name it was opened
// by and whatever is put at that name later, for a caller that takes only
// names; empty where the system has none.
[[nodiscard]] std::string nameOfOpen(Handle handle);

// The program's own files, kept outside every aircraft folder: the name of
// its folder for state that outlives a run, which may not exist yet; empty
// when there is none to be had.
[[nodiscard]] std::string stateFolder();
// Makes the state folder (this user's alone) and every folder on the way to
// it that is missing. False, with lastError(), when it cannot, or when what
// stands at its name is a link, not a folder, or another user's.
[[nodiscard]] bool makeOwnFolder(const std::string& path);
// A folder whose entries are looked at one by one, by their names in it.
// Where the system can, the folder is held open and each look starts from
// it, which spares walking the folder's whole name again every time.
class Folder {
public:
    explicit Folder(std::string name);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // As linkStatusOf, of the entry of that name.
    [[nodiscard]] bool linkStatusOf(const std::string& entry, FileStatus& out) const;

private:
    std::string name_;
    std::optional<Handle> handle_; // none where the folder could not be opened, or the system looks up names whole
};
// The names of what the folder holds, without "." and ".."; none when it
// cannot be listed.
[[nodiscard]] std::vector<std::string> namesIn(const std::string& folder);
// Adds to `out` the names of the folder's regular files, and of its links
// that lead to one, that `wanted` takes, in the folder's order; only the
// names taken are looked at further. False when the folder cannot be
// listed, or not to its end (what was listed until then is kept).
[[nodiscard]] bool regularFilesIn(const std::string& folder, bool (*wanted)(std::string_view name),
                                  std::vector<std::string>& out);

// A file of the program's own state, opened only where it is a regular file
// of this user's, never through a link at its last step.
enum class OwnAccess {
    read,
    readWrite,
    create, // made empty, this user's alone, when absent
    createNew, // made empty, this user's alone; fails when anything is there
};
enum class Own { opened, absent, refused }; // refused: lastError() says why
// With `status`, what it is once opened.
[[nodiscard]] Own openOwnFile(const std::string& name, OwnAccess access, Handle& out, FileStatus* status = nullptr);
// Takes the name away; a link is taken away itself, not its target.
[[nodiscard]] bool remove(const std::string& name);
// Puts `from` in place of `to` in one step; where the system refuses while
// another program has `to` open (Windows), once it is closed, within a second.
[[nodiscard]] bool replace(const std::string& from, const std::string& to);

[[nodiscard]] std::string lastError();

} // namespace aircraft::sys
