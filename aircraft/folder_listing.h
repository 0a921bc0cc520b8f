#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

// Whether the name is an aircraft file's: something, then ".AIR" in any
// letter case, the letters told by their ASCII bytes alone, as they are in
// every locale (in Turkish the C library's lower case of I is not i).
[[nodiscard]] bool isAircraftName(std::string_view name);

struct FolderListing {
    // As the system holds them (their bytes, UTF-8 or not), in the folder's order.
    std::vector<std::string> names;
    // Set when the folder could not be listed, or not to its end: why, in the
    // system's words. What was listed until then is in `names`.
    std::optional<std::string> unreadable;
};

// The folder's visible aircraft files: regular files, or links to one,
// with aircraft names that do not begin with a dot.
[[nodiscard]] FolderListing aircraftFilesIn(const std::string& folder);

} // namespace aircraft
