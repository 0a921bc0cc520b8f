// The other POSIX systems: without a write lease the checks around each
// write stand alone, an open file has no name of its own, and each file is
// synced on its own.

#include "system_file.h"

#include <string>

namespace aircraft::sys {

bool holdWriters(Handle) { return false; }

void releaseWriters(Handle) { }

std::string nameOfOpen(Handle) { return {}; }

bool syncFileSystem(Handle) { return false; }

} // namespace aircraft::sys
