#include "tonehub/sounds/TrackDetection.h"

#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace
{
// Level steps per millisecond: up by at most 5.12, down by at most 12.8.
const float kLevelRise = std::bit_cast<float>(0x40A3D70Bu);
constexpr float kLevelFall = 12.8f;
constexpr int kPeakBlock = 8192;

std::vector<TrackInfo>& SharedTrackList()
{
    static std::vector<TrackInfo> tracks;
    return tracks;
}

// Where sound may next end a silence: minTrackMinutes after this point, less 20 ms.
int SkipLimit(double minTrackMinutes, int j)
{
    const float limit = static_cast<float>(minTrackMinutes) * 60000.0f + static_cast<float>(j) - 20.0f;
    return static_cast<int>(limit);
}

struct SilenceRecorder
{
    const BYTE* level;
    int n;
    std::vector<TrackInfo> silences;

    // Pulls the edges in to where the level reaches the lowest one near the middle.
    void Record(int s, int e, bool trailing)
    {
        if (level && e - s > 500)
        {
            const int h = (e - s) / 2;
            const int lo = s + h - 250;
            const int hi = s + h + 250;
            if (trailing || (lo >= 0 && lo < n && hi < n))
            {
                const BYTE m = *std::min_element(level + lo, level + hi);
                while (level[s] > m && s <= lo)
                    ++s;
                if (!trailing && e >= hi)
                    while (level[e] > m && e >= hi)
                        --e;
            }
        }
        LogFmtA("Silence Block %i: startTime: %i, stopTime: %i", static_cast<int>(silences.size()), s, e);
        silences.push_back({s, e});
    }
};
} // namespace

std::vector<TrackInfo>* AutoCreateMarkersFromPeaks(NewPeaks* peaks, double virtualTimeStart, double length,
                                                   int startTime, int stopTime, int thresholdPercent,
                                                   double minTrackMinutes, int minSilence)
{
    std::vector<TrackInfo>& result = SharedTrackList();
    result.clear();
    Log("CPCMSound::AutoCreateMarkersBasedOnSound - Enter");
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));

    const int n = peaks ? static_cast<std::int32_t>(peaks->NumPeaks()) : 0;
    if (startTime == -1)
        startTime = static_cast<int>(virtualTimeStart);
    if (stopTime == -1)
        stopTime = static_cast<int>(startTime + length);

    if (n > 0)
    {
        const int block = std::min(n, kPeakBlock);
        const int blocks = n / block + (n % block ? 1 : 0);
        std::unique_ptr<BYTE[]> levels(new (std::nothrow) BYTE[static_cast<size_t>(n)]());
        if (stopTime >= n)
            stopTime = n - 1;
        const int threshold = thresholdPercent * 255 / 100;
        peaks->SetScale(1.0);
        peaks->Seek(0.0);

        SilenceRecorder recorder{levels.get(), n, {}};
        std::vector<TrackInfo>& silences = recorder.silences;
        float level = 0.0f;
        int open = -1;
        int quietRun = -1;
        int skip = startTime;
        bool first = true;
        int done = 0;
        for (int b = 0; b < blocks; ++b)
        {
            const BYTE* points = peaks->ReadPeaks(block, false, PEAK_CHANNELS_MAX);
            if (!points)
                break;
            const int count = std::min(block, n - done);
            for (int i = 0; i < count; ++i)
            {
                const int j = done + i;
                if (j < startTime || j >= stopTime)
                    continue;
                const float p = points[i];
                if (p > level)
                    level += std::min(p - level, kLevelRise);
                else
                    level -= std::min(level - p, kLevelFall);
                if (levels)
                    levels[j] = level > 255.0f ? 255 : static_cast<BYTE>(level);

                if (static_cast<std::uint32_t>(j) < static_cast<std::uint32_t>(skip))
                {
                    if (level > threshold)
                        quietRun = -1;
                    else
                    {
                        if (quietRun == -1)
                            quietRun = j;
                        // A long quiet run right after a silence joins that silence.
                        if (j - quietRun > 5000 && !silences.empty())
                        {
                            open = silences.back().startTime;
                            silences.pop_back();
                            skip = j;
                            first = silences.empty();
                            quietRun = -1;
                        }
                    }
                }
                else if (level > threshold)
                {
                    if (first)
                        skip = SkipLimit(minTrackMinutes, j);
                    if (open != -1 && (first || j - open > minSilence))
                    {
                        recorder.Record(open, j, false);
                        skip = SkipLimit(minTrackMinutes, j);
                    }
                    open = -1;
                    first = false;
                }
                else if (open == -1)
                    open = j;
            }
            done += count;
        }
        if (open != -1 && open < stopTime)
            recorder.Record(open, stopTime, true);

        int candidate = startTime;
        int previousStop = 0;
        size_t k = 0;
        for (int a = startTime; a <= stopTime; ++a)
        {
            if (!(k < silences.size() && a == silences[k].startTime) && a != stopTime)
                continue;
            if (a - candidate > minTrackMinutes * 60000.0)
            {
                const int margin = minSilence <= 1500 ? 500 : 750;
                int start = candidate - margin;
                if (start <= 0)
                    start = 0;
                int stop = a + margin;
                if (static_cast<std::uint32_t>(stop) > static_cast<std::uint32_t>(n))
                    stop = n;
                if (start < previousStop)
                {
                    Log("Warning: tracks would have overlapped; start moved to the previous track's stop");
                    LogFmtA("Was: %i (prev: %i)", start, previousStop);
                    start = previousStop;
                }
                previousStop = stop;
                LogFmtA("Add Track %i: startTime: %i, stopTime: %i", static_cast<int>(result.size()), start, stop);
                result.push_back({start, stop});
            }
            if (a < stopTime && k < silences.size())
            {
                a = silences[k].stopTime;
                candidate = a;
                ++k;
            }
        }
    }

    if (result.empty())
    {
        LogFmtA("Add Track 0: startTime: 0, stopTime: %i", static_cast<int>(length));
        result.push_back({0, stopTime - startTime});
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    Log("CPCMSound::AutoCreateMarkersBasedOnSound - EXIT");
    return &result;
}

std::vector<TrackInfo>* AutoCreateMarkersBasedOnSound(CPCMSound* sound, int startTime, int stopTime,
                                                      int thresholdPercent, double minTrackMinutes, int minSilence)
{
    if (!sound)
        return AutoCreateMarkersFromPeaks(nullptr, 0.0, 0.0, 0, 0, thresholdPercent, minTrackMinutes, minSilence);
    return AutoCreateMarkersFromPeaks(sound->GetNewPeaks(), sound->GetVirtualTimeStart(), sound->Length(0, 0.0, 0),
                                      startTime, stopTime, thresholdPercent, minTrackMinutes, minSilence);
}
