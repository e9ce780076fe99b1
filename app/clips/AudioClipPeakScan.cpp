#include "AudioClipPeakScan.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBlock = 8192;
constexpr int kWindow = 500;
constexpr int kLongQuietRun = 5000;

struct Stretch
{
    int start;
    int end;
};

// One pass of the quiet-stretch search with its minimum listed length and
// the guard that follows a listed stretch or a loud peak.
std::vector<Stretch> QuietStretches(const std::vector<std::uint8_t>& peaks, int minQuiet, int guard)
{
    std::vector<Stretch> found;
    double follower = 0.0;
    int open = -1;
    int guardEnd = -1;
    int run = 0;
    const int count = static_cast<int>(peaks.size());
    for (int i = 0; i < count; ++i)
    {
        const double p = peaks[static_cast<size_t>(i)];
        follower = p > follower ? std::min(p, follower + 5.12) : std::max(p, follower - 5120.0);
        const bool quiet = follower <= kLoudPeak;
        if (i > guardEnd)
        {
            if (quiet && open < 0)
                open = i;
            if ((!quiet || i == count - 1) && open >= 0)
            {
                if (found.empty() || i - open > minQuiet)
                {
                    found.push_back({open, i});
                    guardEnd = i + guard - 20;
                    run = 0;
                }
                open = -1;
            }
            else if (!quiet && found.empty())
            {
                guardEnd = i + guard - 20;
                run = 0;
            }
            continue;
        }
        if (!quiet)
        {
            run = 0;
            continue;
        }
        if (++run > kLongQuietRun && !found.empty())
        {
            // A long quiet run right after a listed stretch continues it.
            open = found.back().start;
            found.pop_back();
            guardEnd = i;
            run = 0;
        }
    }
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const Stretch& s) { return s.end - s.start < kWindow; }),
                found.end());
    return found;
}

int WindowStart(const Stretch& s)
{
    return s.start + (s.end - s.start) / 2 - kWindow / 2;
}
}

std::vector<std::uint8_t> ReadSoundPeaks(CPCMSound& sound)
{
    std::vector<std::uint8_t> peaks;
    NewPeaks* source = sound.GetNewPeaks();
    if (source == nullptr)
        return peaks;
    source->SetScale(1.0);
    source->Seek(0.0);
    const double length = source->GetLengthOfSound();
    if (!(length > 0.0) || !std::isfinite(length))
        return peaks;
    const std::int64_t total = static_cast<std::int64_t>(length);
    peaks.reserve(static_cast<size_t>(total));
    while (static_cast<std::int64_t>(peaks.size()) < total)
    {
        const int wanted = static_cast<int>(std::min<std::int64_t>(kBlock, total - static_cast<std::int64_t>(peaks.size())));
        const BYTE* block = source->ReadPeaks(wanted, false, PEAK_CHANNELS_MAX);
        if (block == nullptr)
            break;
        peaks.insert(peaks.end(), block, block + wanted);
    }
    return peaks;
}

bool FindNoisePrintWindow(const std::vector<std::uint8_t>& peaks, int after, int& start, int& end)
{
    if (peaks.empty())
        return false;
    std::vector<Stretch> stretches = QuietStretches(peaks, 200, 300);
    if (stretches.empty())
        stretches = QuietStretches(peaks, 1000, 15000);
    if (stretches.empty())
        return false;
    const size_t first = stretches.size() >= 2 ? 1 : 0;
    size_t chosen = first;
    if (after != -1)
    {
        chosen = 0; // past the last stretch: the first again
        for (size_t i = first; i < stretches.size(); ++i)
            if (WindowStart(stretches[i]) > after)
            {
                chosen = i;
                break;
            }
    }
    const int window = WindowStart(stretches[chosen]);
    start = std::max(0, window);
    end = window + kWindow;
    return true;
}

bool FindLoudSpan(const std::vector<std::uint8_t>& peaks, std::int64_t spanStart, std::int64_t spanEnd,
                  std::int64_t& first, std::int64_t& end)
{
    spanStart = std::max<std::int64_t>(0, spanStart);
    spanEnd = std::min<std::int64_t>(spanEnd, static_cast<std::int64_t>(peaks.size()));
    if (spanEnd <= spanStart)
        return false;
    first = -1;
    std::int64_t last = -1;
    for (std::int64_t i = spanStart; i < spanEnd; ++i)
        if (peaks[static_cast<size_t>(i)] >= kLoudPeak)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return false;
    end = peaks[static_cast<size_t>(spanEnd - 1)] < kLoudPeak ? last : spanEnd;
    return true;
}
