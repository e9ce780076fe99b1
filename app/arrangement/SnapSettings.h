// Snap settings of the timeline (0 off, 1 grid, 2 grid triplets, 4..7 groups
// of measures, 8..18 note values) and the snapping of a real time to them.
#pragma once

#include <string>
#include <vector>

class TempoMap;

// A line of the ruler's grid.
struct TGridLine
{
    int x = 0;         // pixel
    int height = 3;    // 10 measure line, 8 major line, 3 minor line
    double time = 0.0; // real time
    std::string label; // at most 32 bytes; empty for none
};

namespace snap
{
constexpr int kSnapOff = 0;
constexpr int kSnapGrid = 1;
constexpr int kSnapGridTriplets = 2;
constexpr int kSnapSettingCount = 19;
constexpr int kDefaultSnapSetting = 10;

enum SnapMode : int
{
    kSnapDown = 0,
    kSnapNearest = 1,
    kSnapUp = 2,
};

// Notes per whole note of a setting (0 for off and the grid settings).
double NoteValue(int setting);
// Measures per group of settings 4..7 (0 for the others).
int MeasureGroup(int setting);
bool IsTriplet(int setting);
// "SS%d": the key of a setting's display name.
std::string NameKey(int setting);

// The snap-menu command of a setting (17008..17025) and back; -1 when none.
int CommandForSetting(int setting);
int SettingForCommand(int command);

// Snaps real time x (see CTimeGrid::SnapTime); snapLines sorted by time. A
// time already on a grid line stays on it in every mode.
double SnapRealTime(TempoMap& tempo, double x, int setting, int mode, const std::vector<TGridLine>& snapLines,
                    bool haveExtraPoint, double extraPoint);
// One snap step in real time.
double SnapLength(int setting, const std::vector<TGridLine>& snapLines);
} // namespace snap
