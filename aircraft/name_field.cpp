#include "name_field.h"

#include "cp1252.h"
#include "error.h"

#include <algorithm>

namespace aircraft {

std::size_t NameField::shownBytes() const
{
    constexpr std::int64_t most = 24;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(capacity(), 0, most));
}

std::string shownName(std::span<const std::uint8_t> bytes)
{
    auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return fromCp1252(std::string(bytes.begin(), zero));
}

std::string readName(const AircraftFile& file, const NameField& field)
{
    return shownName(file.readBytes(NameField::start, field.shownBytes()));
}

Patch planName(const AircraftFile& file, const NameField& field, std::string_view utf8)
{
    if (field.nameEnd == 0)
        throw AircraftError("No name field was found in \"" + file.name() + "\", so the name was not written");
    std::string bytes = toCp1252(utf8);
    auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(field.capacity(), 0));
    if (bytes.size() > capacity)
        throw AircraftError("\"" + std::string(utf8) + "\" has " + std::to_string(bytes.size())
                            + " characters but only " + std::to_string(capacity) + " fit, so the name was not written");
    bytes.resize(capacity, ' ');
    return {NameField::start, {bytes.begin(), bytes.end()}};
}

void writeName(AircraftFile& file, const NameField& field, std::string_view utf8)
{
    const Patch patch = planName(file, field, utf8);
    file.write({&patch, 1});
}

} // namespace aircraft
