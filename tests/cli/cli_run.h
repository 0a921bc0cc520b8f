#pragma once

// vantorel4-cli run in the test's own process, its outputs caught.

#include "commands.h"

#include <sstream>
#include <string>
#include <vector>

namespace clitest {

struct Result {
    int status;
    std::string out, err;
};

inline Result cli(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace clitest
