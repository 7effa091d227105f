#pragma once
// Console output of Google Benchmark plus, at the end, each benchmark's time
// as a ratio to its reference measured in the same run. A benchmark names its
// reference by a label "ref=<name>", set with state.SetLabel().

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace orvel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            m_seconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.report_label.rfind("ref=", 0) == 0)
                m_references[name] = run.report_label.substr(4);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, reference] : m_references) {
            const auto ref = m_seconds.find(reference);
            if (ref == m_seconds.end() || ref->second <= 0)
                continue;
            std::printf("ratio %-50s %.3f x %s\n", name.c_str(), m_seconds[name] / ref->second, reference.c_str());
        }
    }

private:
    std::map<std::string, double> m_seconds;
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
