/*
 * Runs the benchmarks through a console reporter that also keeps times by name, then looks up both
 * names of each pair and prints their quotient beside the target.
 */
#include "BenchRatios.h"

#include <cstdio>

namespace {

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    // With repetitions the median is reported after the single runs and overwrites them under the
    // same key.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                Times[r.run_name.function_name +
                      (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int RunWithRatios(int argc, char** argv, const std::vector<TRatio>& ratios) {
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-60s %8s %8s\n", "ratio", "measured", "target");
    for (const TRatio& r : ratios) {
        const auto s = reporter.Times.find(r.Subject);
        const auto b = reporter.Times.find(r.Baseline);
        // Drops the row of a pair whose benchmark a filter left out, and keeps zero out of the
        // division.
        if (s == reporter.Times.end() || b == reporter.Times.end() || b->second <= 0)
            continue;
        // Times of 150 and 100 give 1.50x, ok against 2.0; both sides must use the same time unit.
        const double ratio = s->second / b->second;
        std::printf("%-60s %7.2fx %7.1fx %s\n", (r.Subject + " / " + r.Baseline).c_str(), ratio,
                    r.Target, ratio <= r.Target ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
