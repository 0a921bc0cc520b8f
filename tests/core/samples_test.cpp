/*
 * Checks the sample builder that other tests rely on, from three sides. Each sample of the fleet
 * is built, written, opened and located by the core, and what the core shows is compared with the
 * plan the sample was built from. The fleet as a whole must cover the variants of aircraft file.
 * The builder itself must give the same bytes for the same plan and refuse plans it cannot carry
 * out.
 */
#include "field_table.h"
#include "name_field.h"
#include "numbers.h"
#include "sample_aircraft.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
#include <string>

using namespace aircraft;
using namespace testfiles;

namespace {

// The builder is written from the file layout on its own; the core must find
// in its files exactly what it placed.
TEST(SampleFleet, TheCoreFindsWhatTheBuilderPlaced)
{
    TempFolder folder;
    for (const samples::Sample& s : samples::sampleFleet()) {
        SCOPED_TRACE(s.fileName);
        const samples::SamplePlan& plan = s.plan;
        AircraftFile file;
        file.open(folder.write(s.fileName, samples::buildAircraft(plan)));
        const Landmarks at
            = locate(file, {Landmark::nameEnd, Landmark::flightBase, Landmark::horsepowerOffset, Landmark::colourBase});
        const NameField name{at[Landmark::nameEnd]};
        EXPECT_EQ(name.capacity(), plan.capacity);
        EXPECT_EQ(showField(file, at, fieldLayout(FieldId::name)), plan.name);
        EXPECT_EQ(at[Landmark::flightBase], plan.flightBase);
        EXPECT_EQ(at[Landmark::horsepowerOffset], samples::horsepowerOffset(plan.horsepower));
        // The colour base lies 7 past the marker's position, so moving the marker in a plan moves
        // the base by the same amount.
        EXPECT_EQ(at[Landmark::colourBase], plan.colourMarkerAt + 7);
        // Only fields shown as a plain value are compared directly. The lookup uses at, which
        // throws on a missing key, so every such field in the table needs an entry of the same
        // name in the plan's values.
        for (const FieldLayout& f : fieldTable) {
            if (f.shown == Shown::value) {
                EXPECT_EQ(showField(file, at, f), ValueText(plan.values.at(std::string(f.name)))) << f.name;
            }
        }
        // The main fuel has no single planned value to compare with: the display must give the sum
        // of the two parts.
        EXPECT_EQ(showField(file, at, testfiles::byName("mainFuel")),
                  ValueText(plan.values.at("mainFuelA") + plan.values.at("mainFuelB")));
        EXPECT_EQ(showField(file, at, testfiles::byName("colourSlotA")),
                  ValueText(std::int64_t{plan.colourSlots[0] + 4096}));
    }
}

TEST(SampleFleet, CoversEveryKindOfAircraftFile)
{
    std::set<samples::HorsepowerKind> kinds;
    std::set<std::int64_t> gears;
    std::set<std::string> names;
    bool lowerCase = false;
    bool jet = false;
    for (const samples::Sample& s : samples::sampleFleet()) {
        kinds.insert(s.plan.horsepower);
        gears.insert(s.plan.values.at("gearType"));
        names.insert(s.fileName);
        // Takes the last four characters, dot included. A name shorter than that would make the
        // subtraction wrap and substr throw.
        std::string ext = s.fileName.substr(s.fileName.size() - 4);
        std::string upper = ext;
        // The parameter is unsigned char because std::toupper is undefined for negative values
        // other than EOF.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(upper, ".AIR") << s.fileName;
        // Set by an extension wholly in lower case; ".Air" would pass the check above but not
        // count here.
        lowerCase = lowerCase || ext == ".air";
        jet = jet || s.plan.values.at("jetThrust") > 0;
    }
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(gears, (std::set<std::int64_t>{0, 256}));
    // A set keeps one copy of equal names, so this asks for six different file names, not six
    // samples.
    EXPECT_GE(names.size(), 6u);
    EXPECT_TRUE(lowerCase);
    EXPECT_TRUE(jet);
}

TEST(SampleBuilder, IsDeterministic)
{
    samples::SamplePlan plan;
    EXPECT_EQ(samples::buildAircraft(plan), samples::buildAircraft(plan));
    // The default seed must not be 2, or the two plans compared below would be equal.
    plan.seed = 2;
    EXPECT_NE(samples::buildAircraft(plan), samples::buildAircraft(samples::SamplePlan{}));
}

TEST(SampleBuilder, RefusesPlansThatCannotBeBuilt)
{
    // Applies one change to a fresh default plan, so that each refusal comes from that change
    // alone. The change takes the plan by reference; by value it would be lost.
    auto plan = [](auto change) {
        samples::SamplePlan s;
        change(s);
        return s;
    };
    // clang-format off
    const samples::SamplePlan bad[] = {
        plan([](auto& s) { s.colourMarkerAt = s.flightBase + 190; }), // slots over the engine count
        plan([](auto& s) { s.name = std::string(25, 'N'); }),
        plan([](auto& s) { s.capacity = 31; }),
        plan([](auto& s) { s.flightBase = 2049; }),
        plan([](auto& s) { s.colourMarkerAt = 2001; }),
        plan([](auto& s) { s.length = 257 + 2842; }),
        plan([](auto& s) { s.values["noSuchField"] = 1; }),
        plan([](auto& s) { s.values["wingArea"] = 40000; }),
        plan([](auto& s) {
            s.horsepower = samples::HorsepowerKind::sim4n;
            s.horsepowerTextAt = 1501;
        }),
        plan([](auto& s) {
            s.horsepower = samples::HorsepowerKind::sim5n;
            s.horsepowerTextAt = 20; // inside the name
        }),
    };
    // clang-format on
    for (const samples::SamplePlan& s : bad)
        EXPECT_THROW(samples::buildAircraft(s), std::invalid_argument);
}

} // namespace
