// The ruler's grid lines: clock lines (minutes and seconds) and measure lines
// (measures, beats and their subdivisions) for a range of pixels, and the
// granularity of the clock labels.
#pragma once

#include "SnapSettings.h"

#include <functional>
#include <string>
#include <vector>

class TempoMap;

namespace ruler
{
enum TTimeGridMode : int
{
    kModeMeasures = 0,
    kModeClock = 1,
};

// Clock label granularity: 0 hours, 1 minutes, 2 seconds, 3 milliseconds; 4 in measures mode.
int TimeLabelGranularity(double msPerPixel, int displayMode);

struct TRulerLines
{
    std::vector<TGridLine> snapLines;  // sorted by time
    std::vector<TGridLine> otherLines; // sorted by time
    void Clear()
    {
        snapLines.clear();
        otherLines.clear();
    }
};

// Width in pixels of a label in the ruler's font.
using LabelWidth = std::function<int(const std::string&)>;

void BuildClockGridLines(TempoMap& tempo, double msPerPixel, int left, int right, int granularity, TRulerLines& out);
// setting: the snap setting the lines are filed by (the saved one while snapping is suspended).
void BuildMeasureGridLines(TempoMap& tempo, double msPerPixel, int left, int right, int setting,
                           const LabelWidth& labelWidth, TRulerLines& out);

// Index of the last line at or before a real time (-1 when none).
int LineAtOrBefore(const std::vector<TGridLine>& lines, double time);
} // namespace ruler
