#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Runs the registered benchmarks and prints, after the usual table, each named pair's ratio of
// CPU time per iteration (subject / baseline) beside its target.
struct TRatio {
    std::string Subject;
    std::string Baseline;
    double Target;
};

int RunWithRatios(int argc, char** argv, const std::vector<TRatio>& ratios);
