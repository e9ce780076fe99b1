#include "TimeRulerLines.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ruler
{
namespace
{
constexpr int kMeasureLine = 10;
constexpr int kMajorLine = 8;
constexpr int kMinorLine = 3;

int SmallestPowerOfTwoNotBelow(int value)
{
    int p = 1;
    while (p < value)
        p *= 2;
    return p;
}

bool NearWhole(double value, double tolerance = 0.01) { return std::fabs(value - std::round(value)) <= tolerance; }

// Step and subdivisions of clock lines for d units across 75 pixels.
void PickClockStep(double d, const double* steps, const int* subdivisions, int count, double& step, int& k)
{
    for (int i = 0; i < count; ++i)
    {
        if (steps[i] < d)
        {
            step = i == 0 ? steps[0] : steps[i - 1];
            k = subdivisions[i];
            return;
        }
    }
    step = steps[count - 1];
    k = subdivisions[count - 1];
}

struct Segment
{
    double start;
    double end;
    bool startsWithTimeSignature;
};

std::vector<Segment> CutIntoSegments(TempoMap& tempo, double t0, double t1)
{
    std::vector<Segment> segments;
    double start = t0;
    bool startsWithSig = false;
    const int count = tempo.GetNumberOfTempoEvents();
    for (int i = 0; i < count; ++i)
    {
        TempoEvent e{};
        if (!tempo.GetTempoEvent(i, e) || !(e.IsTempoChange || e.IsTimeSigChange))
            continue;
        if (e.Time <= t0)
        {
            if (e.Time == t0 && e.IsTimeSigChange)
                startsWithSig = true;
            continue;
        }
        if (e.Time >= t1)
            break;
        segments.push_back({start, e.Time, startsWithSig});
        start = e.Time;
        startsWithSig = e.IsTimeSigChange;
    }
    segments.push_back({start, t1, startsWithSig});
    return segments;
}

double OriginBefore(TempoMap& tempo, double t0)
{
    double origin = 0.0;
    const int count = tempo.GetNumberOfTempoEvents();
    for (int i = 1; i < count; ++i)
    {
        TempoEvent e{};
        if (tempo.GetTempoEvent(i, e) && e.IsTimeSigChange && e.Time <= t0)
            origin = e.Time;
    }
    return origin;
}

int FilingSetting(int setting)
{
    switch (setting)
    {
    case snap::kSnapOff:
    case 3:
        return 11;
    case snap::kSnapGrid:
        return 13;
    case snap::kSnapGridTriplets:
        return 16;
    default:
        return setting;
    }
}
} // namespace

int TimeLabelGranularity(double msPerPixel, int displayMode)
{
    if (displayMode != kModeClock)
        return 4;
    const double w = 800.0 * msPerPixel;
    if (w >= 2.0 * 3600000.0)
        return 0;
    if (w >= 10.0 * 60000.0)
        return 1;
    if (w > 4000.0)
        return 2;
    return 3;
}

void BuildClockGridLines(TempoMap& tempo, double z, int left, int right, int granularity, TRulerLines& out)
{
    if (z <= 0.0)
        return;
    const double d = 75.0 * z;
    double step = 1.0;
    int k = 10;
    if (granularity >= 3)
    {
        static const double steps[] = {1000, 500, 250, 100, 50, 20, 10, 5, 2, 1};
        static const int subdivisions[] = {10, 5, 10, 10, 10, 10, 5, 2, 10, 10};
        PickClockStep(d, steps, subdivisions, 10, step, k);
    }
    else
    {
        static const double steps[] = {60, 30, 20, 15, 10, 5, 2, 1};
        static const int subdivisions[] = {6, 2, 5, 3, 10, 5, 10, 4};
        const double unit = granularity == 0 ? 3600000.0 : granularity == 1 ? 60000.0 : 1000.0;
        PickClockStep(d / unit, steps, subdivisions, 8, step, k);
        step *= unit;
    }
    const double p = step / z;
    if (static_cast<int>(p / 20.0) < k)
        while (k * 20 > p && k > 1)
            k /= 2;
    double pixel = std::max(0.0, std::floor(left * z / step) * p);
    for (; pixel < right; pixel += p)
    {
        TGridLine line;
        line.x = static_cast<int>(pixel);
        line.height = kMeasureLine;
        line.time = std::round(tempo.GetRealTime(pixel * z));
        if (pixel >= left - p && pixel <= right)
        {
            const auto ms = static_cast<std::int64_t>(pixel * z + 0.5);
            char text[40];
            MakeLengthString(ms, text, granularity == 3 ? 1 : 0, 0);
            line.label = text;
        }
        out.snapLines.push_back(line);
        for (int j = 1; j < k; ++j)
        {
            const double x = pixel + j * p / k;
            TGridLine minor;
            minor.x = static_cast<int>(x);
            minor.height = j % 2 == 1 ? kMinorLine : kMajorLine;
            minor.time = std::round(tempo.GetRealTime(x * z));
            out.snapLines.push_back(minor);
        }
    }
}

void BuildMeasureGridLines(TempoMap& tempo, double z, int left, int right, int setting, const LabelWidth& labelWidth,
                           TRulerLines& out)
{
    if (z <= 0.0 || right <= 0)
        return;
    left = std::max(0, left - 100);
    const double t0 = tempo.GetRealTime(left * z);
    const double t1 = tempo.GetRealTime(right * z);
    if (t1 <= t0)
        return;
    const int filing = FilingSetting(setting);
    const bool triplets = snap::IsTriplet(setting);
    double origin = OriginBefore(tempo, t0);
    int lastLabelEnd = 0;
    bool labelKept = false;

    for (const Segment& seg : CutIntoSegments(tempo, t0, t1))
    {
        if (seg.startsWithTimeSignature && seg.start > t0)
            origin = seg.start;
        int n = 0, d = 0;
        tempo.GetTimeSignatureAtTime(seg.start, &n, &d);
        if (n <= 0 || d <= 0)
        {
            n = 4;
            d = 4;
        }
        double bpm = 120.0;
        if (!tempo.GetTempoAtTime(seg.start, &bpm) || bpm <= 0.0)
            bpm = 120.0;
        const double h = 2000.0 / d;
        const double l = 50.0 * z * bpm / 120.0 / h;
        const double m = 20.0 * z * bpm / 120.0 / h;
        const double measure = n * h;

        double majorStep, classStep, lineStep;
        bool measuresOnly = false, measureBeat = false;
        int subdivision = 1;
        if (m >= n)
        {
            measuresOnly = true;
            majorStep = SmallestPowerOfTwoNotBelow(std::max(1, static_cast<int>((l + 0.5) / n))) * measure;
            const int g = static_cast<int>((m + 0.5) / n);
            classStep = lineStep = (g < 2 ? 1 : SmallestPowerOfTwoNotBelow(g)) * measure;
        }
        else
        {
            int lines = 0, given = n;
            if (m >= 0.2)
            {
                measuresOnly = true;
                majorStep = SmallestPowerOfTwoNotBelow(std::max(1, static_cast<int>((l + 0.5) / n))) * measure;
                lines = static_cast<int>(n / m);
                int divisor = 1;
                for (int c = 1; c <= n; ++c)
                    if (n % c == 0 && c <= lines)
                        divisor = c;
                given = divisor;
                classStep = measure / divisor;
            }
            else if (m >= 0.092)
            {
                measureBeat = true;
                majorStep = classStep = h;
                lines = static_cast<int>(n / m);
            }
            else
            {
                subdivision = m > 0.061 ? 2 : (static_cast<int>(h) % 4 == 0 ? 4 : 2);
                majorStep = classStep = h / subdivision;
                lines = static_cast<int>(n / m) / subdivision;
            }
            lineStep = classStep;
            bool first = true;
            while (given < lines && lineStep > 2.0)
            {
                const double factor = first && triplets ? 2.0 / 3.0 : 0.5;
                lineStep *= factor;
                lines = static_cast<int>(lines * factor);
                first = false;
            }
        }

        double filingStep = 2000.0 / snap::NoteValue(filing);
        if (snap::MeasureGroup(filing) > 0)
            filingStep *= static_cast<double>(n) / d;
        const double snapShare = lineStep / filingStep * (triplets ? 2.0 / 3.0 : 1.0);

        const double q = (seg.start - origin) / lineStep;
        double index = std::floor(q);
        if (q - index > 0.01)
            index += 1.0;
        for (double time = origin + index * lineStep; time < seg.end; index += 1.0, time = origin + index * lineStep)
        {
            TGridLine line;
            line.time = time;
            line.x = static_cast<int>(tempo.GetTempoAdjustedTime(time) / z);
            const double rel = time - origin;
            if (NearWhole(rel / majorStep))
            {
                line.height = kMajorLine;
                if (line.x >= left && line.x <= right)
                {
                    int mm = 0, bb = 0, mn = 0, md = 0;
                    double frac = 0.0;
                    tempo.GetMeasureAndBeat(time + 0.00001, &mm, &bb, &frac, &mn, &md);
                    const bool startsMeasure = bb == 1 && frac <= 0.001;
                    if (startsMeasure)
                        line.height = kMeasureLine;
                    char text[40];
                    if (measuresOnly || startsMeasure)
                        std::snprintf(text, sizeof text, "%d", mm);
                    else if (measureBeat || frac <= 0.001)
                        std::snprintf(text, sizeof text, "%d.%d", mm, bb);
                    else
                    {
                        const double parts = std::floor(h / majorStep + 0.01);
                        std::snprintf(text, sizeof text, "%d.%d.%d", mm, bb,
                                      static_cast<int>(std::floor(parts * frac + 1e-6)) + 1);
                    }
                    const std::string label = text;
                    const int width = labelWidth ? labelWidth(label) : 0;
                    if (!labelKept || line.x >= lastLabelEnd + width - 1)
                    {
                        line.label = label;
                        lastLabelEnd = line.x + width - 1;
                        labelKept = true;
                    }
                }
            }
            else
                line.height = NearWhole(rel / classStep) ? kMajorLine : kMinorLine;
            const double filed = rel / filingStep + 0.00001;
            if (filed - std::floor(filed) < snapShare)
                out.snapLines.push_back(std::move(line));
            else
                out.otherLines.push_back(std::move(line));
        }
    }
}

int LineAtOrBefore(const std::vector<TGridLine>& lines, double time)
{
    auto after = std::upper_bound(lines.begin(), lines.end(), time,
                                  [](double t, const TGridLine& line) { return t < line.time; });
    return static_cast<int>(after - lines.begin()) - 1;
}
} // namespace ruler
