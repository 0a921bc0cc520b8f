// Linux's write lease, which other programs' opens and cuts must wait for.

#include "system_file.h"

#include <csignal>

#include <fcntl.h>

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

} // namespace aircraft::sys
