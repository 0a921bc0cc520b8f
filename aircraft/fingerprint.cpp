/*
 * Hashes a file's first bytes with a change's places laid over them in memory, so either side of
 * it is recognised without writing the file.
 */
#include "fingerprint.h"

#include <algorithm>

namespace aircraft {

Fingerprint fingerprintWith(const AircraftFile& file, std::span<const Place> places, Side side)
{
    const std::int64_t size = file.size();
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size, fingerprintBytes));
    std::vector<std::uint8_t> bytes = file.readBytes(1, n);
    for (const Place& p : places) {
        const auto& put = side == Side::before ? p.before : p.after;
        for (std::size_t i = 0; i < put.size(); ++i) {
            // Positions count from 1, so position 1 is index 0; bytes past the hashed ones are
            // skipped.
            const auto at = static_cast<std::size_t>(p.at - 1) + i;
            if (at < n)
                bytes[at] = put[i];
        }
    }
    return {size, sha256(bytes)};
}

Fingerprint fingerprintOf(const AircraftFile& file) { return fingerprintWith(file, {}, Side::after); }

} // namespace aircraft
