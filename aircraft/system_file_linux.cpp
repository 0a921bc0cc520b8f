// What Linux alone offers: the write lease, which other programs' opens and
// cuts must wait for, a name for each open file, and the sync of a whole
// file system.

#include "system_file.h"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace aircraft::sys {

bool holdWriters(Handle handle)
{
    // The system tells the holder that someone waits with a signal, SIGIO
    // unless told otherwise, whose default ends the process; the wait is
    // over within microseconds anyway, so the signal is one that is ignored.
    const int fd = static_cast<int>(handle);
    return ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
}

void releaseWriters(Handle handle) { ::fcntl(static_cast<int>(handle), F_SETLEASE, F_UNLCK); }

// The process's link to the descriptor, which a lookup follows to the file.
std::string nameOfOpen(Handle handle) { return "/proc/self/fd/" + std::to_string(handle); }

bool syncFileSystem(Handle handle) { return ::syncfs(static_cast<int>(handle)) == 0; }

} // namespace aircraft::sys
