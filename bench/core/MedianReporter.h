// A console reporter that also keeps the median real time per iteration of
// every repeated run, by benchmark function and argument, so a benchmark
// program can print how the cost grows with its input.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of function `function` with argument `count`; 0 when that
    // run is missing or failed.
    double median(const std::string& function, int count) const
    {
        const auto byCount = medians.find(function);
        if (byCount == medians.end())
            return 0.0;
        const auto found = byCount->second.find(std::to_string(count));
        return found == byCount->second.end() ? 0.0 : found->second;
    }

    std::map<std::string, std::map<std::string, double>> medians;
};
