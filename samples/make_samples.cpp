// make_samples FOLDER: writes the sample fleet into FOLDER, creating it if
// needed. Only the fleet's own files are written; nothing else is touched.

#include "sample_aircraft.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_samples FOLDER\n";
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
