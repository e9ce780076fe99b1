#include "EditCaretPlacement.h"

#include "CCaret.h"

#include <algorithm>
#include <cmath>

namespace transport
{
CaretRecord MakeStepCaretRecord(double timeAdj, double msPerPixel, int caretTakeLane)
{
    CaretRecord record;
    record.x = msPerPixel > 0.0 ? static_cast<std::int32_t>(std::max(timeAdj, 0.0) / msPerPixel) : 0;
    record.takeLane = caretTakeLane;
    record.automationLane = -1;
    record.strip = -1;
    // The time rides along, so a step is not rounded to a whole pixel.
    record.timeGiven = 1;
    record.time = std::max(timeAdj, 0.0);
    return record;
}

double CaretRecordTime(const CaretRecord& record, double msPerPixel)
{
    const double time = record.timeGiven ? record.time : record.x * std::max(msPerPixel, 0.0);
    return std::isfinite(time) ? std::max(time, 0.0) : 0.0;
}

bool PlaceEditCaret(CCaret& caret, const CaretRecord& record, int trackIndex, double msPerPixel, bool recording)
{
    caret.MoveToTrack(CaretRecordTime(record, msPerPixel), trackIndex, record.takeLane, record.caretNoSnap != 0,
                      record.automationLane, record.strip);
    return !record.noTransport && !recording;
}
} // namespace transport
