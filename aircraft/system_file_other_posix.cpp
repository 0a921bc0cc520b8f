// The other POSIX systems: without a write lease the checks around each
// write stand alone, and an open file has no name of its own.

#include "system_file.h"

#include <string>

namespace aircraft::sys {

bool holdWriters(Handle) { return false; }

void releaseWriters(Handle) { }

std::string nameOfOpen(Handle) { return {}; }

} // namespace aircraft::sys
