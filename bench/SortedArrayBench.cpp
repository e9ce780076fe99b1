// Sorted pointer arrays against std::vector + std::lower_bound on the same keys.
// Workloads: 1,000,000 time-ordered keys inserted with AddSorted (how recorded
// events and envelope points arrive), 1,000,000 exact look-ups on that list,
// and 20,000 keys in random order (every insertion moves the tail).
#include "utilities/CMegaArrayList.h"
#include "utilities/CMyArrayList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kOrderedKeys = 1000000;
constexpr int kRandomKeys = 20000;

struct Entry
{
    void* item;
    std::int64_t key;
};
bool KeyLess(const Entry& e, std::int64_t key) { return e.key < key; }

void* ItemFor(std::int64_t key) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key) * 16 + 16); }

const std::vector<std::int64_t>& OrderedKeys()
{
    // Rising times with repeats, as events at equal sample positions.
    static const std::vector<std::int64_t> keys = [] {
        std::vector<std::int64_t> k(kOrderedKeys);
        for (int i = 0; i < kOrderedKeys; ++i)
            k[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(i) * 3 / 2;
        return k;
    }();
    return keys;
}

const std::vector<std::int64_t>& RandomKeys(int count)
{
    static std::map<int, std::vector<std::int64_t>> cache;
    auto& keys = cache[count];
    if (keys.empty())
    {
        std::mt19937_64 random(12345);
        keys.resize(static_cast<std::size_t>(count));
        for (auto& k : keys)
            k = static_cast<std::int64_t>(random() % 10000000);
    }
    return keys;
}

// Look-up keys: half present, half between present keys.
const std::vector<std::int64_t>& LookupKeys()
{
    static const std::vector<std::int64_t> keys = [] {
        std::mt19937_64 random(777);
        std::vector<std::int64_t> k(kOrderedKeys);
        for (auto& key : k)
            key = static_cast<std::int64_t>(random() % (kOrderedKeys * 3 / 2));
        return k;
    }();
    return keys;
}

void InsertVector(std::vector<Entry>& v, std::int64_t key)
{
    // The same placement rule: at the end when not below the last key,
    // otherwise before the first key that is not below it.
    if (!v.empty() && key >= v.back().key)
        v.push_back({ItemFor(key), key});
    else
        v.insert(std::lower_bound(v.begin(), v.end(), key, KeyLess), {ItemFor(key), key});
}

void OrderedInsert_Ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        CMyArrayList list(10);
        for (std::int64_t key : OrderedKeys())
            list.AddSorted(ItemFor(key), key);
        benchmark::DoNotOptimize(list.NumNodes());
    }
}

void OrderedInsert_Baseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<Entry> v;
        for (std::int64_t key : OrderedKeys())
            InsertVector(v, key);
        benchmark::DoNotOptimize(v.size());
    }
}

void Lookup_Ours(benchmark::State& state)
{
    CMyArrayList list(10);
    for (std::int64_t key : OrderedKeys())
        list.AppendToTail(ItemFor(key), key);
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::int64_t key : LookupKeys())
            found += list.ElemBySortValue(key, nullptr, scanExact) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}

void Lookup_Baseline(benchmark::State& state)
{
    std::vector<Entry> v;
    for (std::int64_t key : OrderedKeys())
        v.push_back({ItemFor(key), key});
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::int64_t key : LookupKeys())
        {
            auto it = std::lower_bound(v.begin(), v.end(), key, KeyLess);
            found += it != v.end() && it->key == key;
        }
        benchmark::DoNotOptimize(found);
    }
}

void MegaLookup_Ours(benchmark::State& state)
{
    CMegaArrayList list;
    for (std::int64_t key : OrderedKeys())
        list.AppendToTail(ItemFor(key), static_cast<double>(key));
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::int64_t key : LookupKeys())
            found += list.ElemBySortValue(static_cast<double>(key)) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}

void RandomInsert_Ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        CMyArrayList list(10);
        for (std::int64_t key : RandomKeys(kRandomKeys))
            list.AddSorted(ItemFor(key), key);
        benchmark::DoNotOptimize(list.NumNodes());
    }
}

void RandomInsert_Baseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<Entry> v;
        for (std::int64_t key : RandomKeys(kRandomKeys))
            InsertVector(v, key);
        benchmark::DoNotOptimize(v.size());
    }
}

// Prints ours / baseline for every pair of runs named "X_Ours" and "X_Baseline".
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratio ours / std::vector + std::lower_bound (below 1: ours is faster)\n");
        for (const auto& [name, time] : m_times)
        {
            const auto at = name.rfind("_Ours");
            if (at == std::string::npos)
                continue;
            const std::string base = name.substr(0, at);
            auto baseline = m_times.find(base + "_Baseline");
            if (baseline == m_times.end())
                baseline = m_times.find(base.substr(4) + "_Baseline");   // MegaLookup against Lookup
            if (baseline != m_times.end() && baseline->second > 0)
                std::printf("  %-16s %.2f\n", base.c_str(), time / baseline->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};
}

BENCHMARK(OrderedInsert_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(OrderedInsert_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Lookup_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Lookup_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(MegaLookup_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(RandomInsert_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(RandomInsert_Baseline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
