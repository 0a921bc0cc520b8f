#pragma once

#include <stdexcept>
#include <string>

namespace aircraft {

// The one error type of the core. Its message is written for the user:
// it says what failed and that nothing was written.
class AircraftError : public std::runtime_error {
public:
    explicit AircraftError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace aircraft
