#include "suspicion.h"

#include "landmarks.h"
#include "shown_file_name.h"
#include "system_file.h"

#include <algorithm>

namespace aircraft {
namespace {

// Where a name with a link at its last step leads, when that lies outside
// the name's folder.
std::optional<std::string> linkOutside(const std::string& name)
{
    const std::string full = sys::fullName(name);
#ifdef _WIN32
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t fullSlash = full.find_last_of("/\\");
#else
    const std::size_t slash = name.rfind('/');
    const std::size_t fullSlash = full.rfind('/');
#endif
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string fullFolder = sys::fullName(folder);
    if (!full.empty() && fullSlash != std::string::npos && !fullFolder.empty()
        && full.substr(0, std::max<std::size_t>(fullSlash, 1)) != fullFolder)
        return full;
    return std::nullopt;
}

} // namespace

std::optional<std::string> suspicion(const AircraftFile& file)
{
    // A name that led straight to the file has no link to follow out of its folder.
    if (!file.reachedDirectly())
        if (const auto full = linkOutside(file.name()))
            return quotedFileName(file.name()) + " is a link to " + quotedFileName(*full) + ", outside its folder";
    return mayBeNoAircraft(file, locate(file, {Landmark::nameEnd, Landmark::flightBase}));
}

} // namespace aircraft
