// make_samples FOLDER: writes the sample fleet into FOLDER, creating it if
// needed. Only the fleet's own files are written; nothing else is touched.

#include "sample_aircraft.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view usage = "usage: make_samples FOLDER\n"
                                   "Writes the sample aircraft files into FOLDER, creating it if needed.\n";

} // namespace

int main(int argc, char** argv)
{
    const std::string_view given = argc == 2 ? argv[1] : "";
    if (given == "--help" || given == "-h") {
        std::cout << usage;
        return 0;
    }
    // An option mistyped is no folder to fill (./-x names one that begins so).
    if (given.starts_with('-')) {
        std::cerr << "make_samples: unknown option \"" << given << "\"\n" << usage;
        return 2;
    }
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    try {
        std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        auto fleet = samples::sampleFleet();
        for (const samples::Sample& s : fleet)
            samples::writeAircraft(folder / s.fileName, samples::buildAircraft(s.plan));
        std::cout << "wrote " << fleet.size() << " aircraft files to " << folder.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "make_samples: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
