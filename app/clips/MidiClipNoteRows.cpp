#include "MidiClipNoteRows.h"

#include <algorithm>
#include <cmath>

TMidiNoteRows MidiNoteRows(int lowest, int highest, int bodyHeight)
{
    TMidiNoteRows rows;
    lowest = std::clamp(lowest, 0, 127);
    highest = std::clamp(highest, 0, 127);
    if (highest < lowest)
        highest = lowest;
    rows.lowest = lowest;
    rows.range = highest - lowest + 1;
    const int half = bodyHeight / 2;
    if (rows.range <= half)
    {
        rows.scale = 1.0;
        rows.offset = half - rows.range;
    }
    else
    {
        rows.scale = std::max(0.0, (bodyHeight - 2) * 0.5 / rows.range);
        rows.offset = 0;
    }
    return rows;
}

int MidiNoteRowY(const TMidiNoteRows& rows, int pitch, int baseLine)
{
    return baseLine - static_cast<int>(std::floor(2.0 * (pitch - rows.lowest) * rows.scale)) - rows.offset;
}
