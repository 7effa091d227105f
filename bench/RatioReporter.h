#pragma once
// Console output of Google Benchmark plus, at the end, each benchmark's time
// as a ratio to its reference measured in the same run. A benchmark names its
// reference by a label "ref=<name>", set with state.SetLabel(). With
// --benchmark_repetitions the ratio is that of the medians, which a busy
// machine disturbs far less than a single run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orvel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The repetitions' own runs, or their median when only aggregates are reported.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.iterations == 0)
                continue;
            const std::string name = run.run_name.str();
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (median)
                m_seconds[name] = {seconds};
            else
                m_seconds[name].push_back(seconds);
            if (run.report_label.rfind("ref=", 0) == 0)
                m_references[name] = run.report_label.substr(4);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, reference] : m_references) {
            const auto ref = m_seconds.find(reference);
            if (ref == m_seconds.end() || Median(ref->second) <= 0)
                continue;
            const std::vector<double>& own = m_seconds[name];
            std::printf("ratio %-50s %.3f x %s\n", name.c_str(), Median(own) / Median(ref->second), reference.c_str());
        }
    }

private:
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, std::string> m_references;
};

// A main() that runs every benchmark with the ratio reporter.
#define ORVEL_BENCHMARK_MAIN()                                        \
    int main(int argc, char** argv)                                   \
    {                                                                 \
        benchmark::Initialize(&argc, argv);                           \
        orvel::bench::RatioReporter reporter;                         \
        benchmark::RunSpecifiedBenchmarks(&reporter);                 \
        benchmark::Shutdown();                                        \
        return 0;                                                     \
    }

} // namespace orvel::bench
