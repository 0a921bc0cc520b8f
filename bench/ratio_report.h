#pragma once

// What the benchmarks share: a console reporter that keeps each benchmark's
// times, so that the programs can print the ratios their goals are set in,
// and a run that interleaves the two sides of a ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class CapturingReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    // Colours only on a terminal, so that a log of the figures stays plain.
    static OutputOptions coloursOnTerminal() { return ::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Iteration)
                iterations_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
            else if (r.aggregate_name == "median")
                medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median real time per iteration over the repetitions; negative when
    // the benchmark did not run.
    double time(const std::string& name) const
    {
        if (auto found = iterations_.find(name); found != iterations_.end()) {
            std::vector<double> t = found->second;
            std::sort(t.begin(), t.end());
            return t[t.size() / 2];
        }
        auto found = medians_.find(name);
        return found == medians_.end() ? -1 : found->second;
    }

private:
    // Repetitions shown one by one, or only their median.
    std::map<std::string, std::vector<double>> iterations_;
    std::map<std::string, double> medians_;
};

inline void printRatio(const char* what, double numerator, double denominator, const char* goal)
{
    if (numerator < 0 || denominator <= 0)
        std::printf("%-48s not measured\n", what);
    else
        std::printf("%-48s %6.3f   (goal %s)\n", what, numerator / denominator, goal);
}

// Runs the registered benchmarks into the reporter, the repetitions of all
// in random order, so that a drift in the machine's speed falls on both
// sides of a ratio alike; the command line can still say no.
inline void runInterleaved(int argc, char** argv, CapturingReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
