// Placing the edit caret through the project's caret record (notification
// 1029): the record the transport bar's steps and the editors' clicks send,
// and how the record moves the caret and says whether the play position
// follows. Message thread only.
#pragma once

#include <cstdint>

class CCaret;

namespace transport
{
constexpr int kPlaceCaretMessage = 1029;

// The data of notification 1029, field by field.
struct CaretRecord
{
    std::int32_t x = 0;              // pixels
    std::int32_t takeLane = -1;      // -1 none
    std::int32_t automationLane = -1;
    std::int32_t strip = -1;
    std::uint8_t noTransport = 0;    // the play position stays where it is
    std::uint8_t caretNoSnap = 0;    // handed on to the caret
    std::uint8_t timeGiven = 0;      // time is used instead of x
    double time = 0.0;               // tempo-adjusted milliseconds
};

// The record of a step of the transport bar: x = time / zoom on the caret's
// take lane, no automation lane and no row, snapping on.
CaretRecord MakeStepCaretRecord(double timeAdj, double msPerPixel, int caretTakeLane);

// The caret's time a record stands for (x × zoom unless the time is given; never below 0).
double CaretRecordTime(const CaretRecord& record, double msPerPixel);

// Moves the caret as the record says on the track at trackIndex. Returns true
// when the play position should follow to the caret's time (not when the
// record says so or while recording).
bool PlaceEditCaret(CCaret& caret, const CaretRecord& record, int trackIndex, double msPerPixel, bool recording);
} // namespace transport
