// Systems without a write lease: the checks around each write stand alone.

#include "system_file.h"

namespace aircraft::sys {

bool holdWriters(Handle) { return false; }

void releaseWriters(Handle) { }

} // namespace aircraft::sys
