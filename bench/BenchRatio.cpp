// A main for benchmarks that pair our code with a baseline: benchmarks named
// "<case>/ours" and "<case>/baseline" run as usual, and afterwards the ratio
// baseline time / our time is printed for each case (above 1: ours is faster).
// Options such as a fixed iteration count or manual timing do not change the pairing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // The name as given, without what the library appends for options
            // (iterations:3, manual_time, ...); arguments and threads stay part of the case.
            const std::string& name = run.run_name.function_name;
            const size_t slash = name.rfind('/');
            if (slash == std::string::npos)
                continue;
            std::string key = name.substr(0, slash);
            for (const std::string* extra : {&run.run_name.args, &run.run_name.threads})
                if (!extra->empty())
                    key += "/" + *extra;
            const double perIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
            mTimes[key][name.substr(slash + 1)] = perIteration;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-50s %12s\n", "case", "baseline/ours");
        for (const auto& [name, sides] : mTimes)
        {
            const auto ours = sides.find("ours");
            const auto baseline = sides.find("baseline");
            if (ours != sides.end() && baseline != sides.end() && ours->second > 0.0)
                std::printf("%-50s %12.2f\n", name.c_str(), baseline->second / ours->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> mTimes;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
