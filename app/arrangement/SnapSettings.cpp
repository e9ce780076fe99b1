#include "SnapSettings.h"

#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace snap
{
namespace
{
// Notes per whole note, by setting; 0 where a setting has none.
constexpr double kNoteValues[kSnapSettingCount] = {0,   0,  0,  0,  0.125, 0.25, 0.5, 1,  2, 4,
                                                   8,   16, 32, 64, 6,     12,   24,  48, 96};
constexpr int kFirstCommand = 17008;
// Commands 17008..17025 in order.
constexpr int kCommandSettings[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr double kOnLine = 1e-7; // relative: a time this close to a step counts as on it

bool ValidSetting(int setting) { return setting >= 0 && setting < kSnapSettingCount; }

double SnapToMeasures(TempoMap& tempo, double x, int group, int mode)
{
    int n = 0, d = 0;
    tempo.GetTimeSignatureAtTime(x - 1.0, &n, &d);
    int m = 0, b = 0, mn = 0, md = 0;
    double f = 0.0;
    tempo.GetMeasureAndBeat(x, &m, &b, &f, &mn, &md);
    if (m <= 0)
        return x;
    if (n <= 0)
        n = mn > 0 ? mn : 4;
    int e = (m - 1) / group * group + 1;
    if (b == 1 && f == 0.0 && e == m)
        return x;
    if (mode == kSnapUp)
        e += group;
    else if (mode == kSnapNearest)
    {
        const double beatsIn = static_cast<double>(m - e) * n + (b - 1) + f;
        if (beatsIn > group * n / 2.0)
            e += group;
    }
    int rn = 0, rd = 0;
    return tempo.GetTimeAtMeasureAndBeat(e, 1, 0.0, &rn, &rd);
}

double SnapToGrid(double x, int mode, const std::vector<TGridLine>& lines, bool haveExtra, double extra)
{
    auto after = std::upper_bound(lines.begin(), lines.end(), x,
                                  [](double t, const TGridLine& line) { return t < line.time; });
    if (after == lines.begin())
        return x;
    const double r = std::prev(after)->time;
    double result;
    if (x == r)
        result = x; // on a line: stays there, rounding up included
    else
    {
        if (after == lines.end())
            return x;
        const double q = after->time;
        if (mode == kSnapNearest)
            result = x - r < q - x ? r : q;
        else if (mode == kSnapUp)
            result = q;
        else
            result = r;
    }
    if (haveExtra && std::fabs(x - result) > std::fabs(extra - x))
        result = extra;
    return result;
}

double SnapToNotes(double x, double v, int mode)
{
    const double step = 2000.0 / v;
    double steps = std::trunc(x / step);
    double remainder = x - step * steps;
    // A time on a step (within rounding) is on it, whichever side the division fell.
    if (step - remainder <= step * kOnLine)
    {
        steps += 1.0;
        remainder = 0.0;
    }
    else if (remainder <= step * kOnLine)
        remainder = 0.0;
    const double base = step * steps;
    if (mode == kSnapNearest)
        return remainder > step / 2.0 ? base + step : base;
    if (mode == kSnapUp)
        return remainder != 0.0 ? base + step : base;
    return base;
}
} // namespace

double NoteValue(int setting) { return ValidSetting(setting) ? kNoteValues[setting] : 0.0; }

int MeasureGroup(int setting)
{
    switch (setting)
    {
    case 4: return 8;
    case 5: return 4;
    case 6: return 2;
    case 7: return 1;
    default: return 0;
    }
}

bool IsTriplet(int setting) { return setting == kSnapGridTriplets || (setting >= 14 && setting <= 18); }

std::string NameKey(int setting)
{
    char key[24];
    std::snprintf(key, sizeof key, "SS%d", setting);
    return key;
}

int CommandForSetting(int setting)
{
    for (int i = 0; i < static_cast<int>(std::size(kCommandSettings)); ++i)
        if (kCommandSettings[i] == setting)
            return kFirstCommand + i;
    return -1;
}

int SettingForCommand(int command)
{
    const int i = command - kFirstCommand;
    return i >= 0 && i < static_cast<int>(std::size(kCommandSettings)) ? kCommandSettings[i] : -1;
}

double SnapRealTime(TempoMap& tempo, double x, int setting, int mode, const std::vector<TGridLine>& snapLines,
                    bool haveExtraPoint, double extraPoint)
{
    if (x <= 0.0)
        return 0.0;
    if (setting == kSnapOff || !ValidSetting(setting))
        return x;
    TempoEvent inForce{};
    if (!tempo.GetTempoEventAtTime(x, inForce, AnyTempoEvent))
        return x;
    if (mode != kSnapNearest && mode != kSnapUp)
        mode = kSnapDown;
    if (const int group = MeasureGroup(setting))
        return SnapToMeasures(tempo, x, group, mode);
    if (setting == kSnapGrid || setting == kSnapGridTriplets)
        return SnapToGrid(x, mode, snapLines, haveExtraPoint, extraPoint);
    // Setting 3 has no menu entry; it snaps like the 1/16 note.
    return SnapToNotes(x, setting == 3 ? 16.0 : kNoteValues[setting], mode);
}

double SnapLength(int setting, const std::vector<TGridLine>& snapLines)
{
    if (setting == kSnapOff)
        return 1.0;
    if (setting == kSnapGrid || setting == kSnapGridTriplets)
        return snapLines.size() < 2 ? 2000.0 / 64.0 : snapLines[1].time - snapLines[0].time;
    const double v = setting == 3 ? 16.0 : NoteValue(setting);
    return v > 0.0 ? 2000.0 / v : 1.0;
}
} // namespace snap
