/*
 * Picks out a folder's aircraft files by handing a name test to the system's listing, which fills
 * the result directly.
 */
#include "folder_listing.h"

#include "ascii_case.h"
#include "system_file.h"

namespace aircraft {

namespace {

bool isVisibleAircraftName(std::string_view name) { return !name.starts_with('.') && isAircraftName(name); }

} // namespace

bool isAircraftName(std::string_view name)
{
    constexpr std::string_view extension = ".air";
    // Strictly longer: a bare ".air" of 4 characters is refused, and the subtraction cannot wrap
    // below zero.
    return name.size() > extension.size()
           && sameIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}

FolderListing aircraftFilesIn(const std::string& folder)
{
    FolderListing listing;
    if (!sys::regularFilesIn(folder, isVisibleAircraftName, listing.names))
        listing.unreadable = sys::lastError();
    return listing;
}

} // namespace aircraft
