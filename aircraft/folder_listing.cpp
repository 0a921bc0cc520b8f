#include "folder_listing.h"

#include "system_file.h"

#include <algorithm>

namespace aircraft {

namespace {

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isVisibleAircraftName(std::string_view name) { return !name.starts_with('.') && isAircraftName(name); }

} // namespace

bool isAircraftName(std::string_view name)
{
    constexpr std::string_view extension = ".air";
    return name.size() > extension.size()
           && std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                         [](char e, char c) { return e == asciiLower(c); });
}

FolderListing aircraftFilesIn(const std::string& folder)
{
    FolderListing listing;
    if (!sys::regularFilesIn(folder, isVisibleAircraftName, listing.names))
        listing.unreadable = sys::lastError();
    return listing;
}

} // namespace aircraft
