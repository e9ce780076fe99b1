// The value of one envelope point as the point dialog shows and takes it:
// decibels for volume values (when the decibel display is on), percent of 1
// at scale 1000 (or the plain value when raw), whole numbers at other scales;
// typed values are clamped into the range.
#pragma once

#include <string>

struct TEnvPointValueFormat
{
    int kind = 1; // 0: a volume value
    double minValue = 0.0;
    double maxValue = 1.0;
    double scale = 1000.0;
    bool raw = false;
    bool decibels = false; // the decibel display preference
};

std::string FormatEnvPointValue(const TEnvPointValueFormat& format, double value);
// Reads typed text into value (clamped); false, value unchanged, when the text
// holds no number. rewrite tells that clamping changed the typed value.
bool ParseEnvPointValue(const TEnvPointValueFormat& format, const std::string& text, double& value, bool& rewrite);
// The slider's position (0..1) of a value and the value of a position.
double EnvPointSliderPosition(const TEnvPointValueFormat& format, double value);
double EnvPointValueFromSlider(const TEnvPointValueFormat& format, double position);
// The localised text of minus infinity decibels ("Neg_InfDB").
std::string NegativeInfinityText();

// How the change of a raise or lower drag reads.
enum TRelativeChangeKind : int
{
    kRelativeVolume = 0, // percent
    kRelativePan = 1,    // percent to the right or left
    kRelativeTempo = 2,  // beats per minute
    kRelativeSemitones = 3,
    kRelativeDecimal = 4, // a share of the value range, with decimals
    kRelativeWhole = 5,   // a share of the value range, whole numbers
};
// The change of a drag by f (a fraction of the height, upward positive) over a
// value range; " (Relative)" follows with the English texts.
std::string FormatRelativeChange(int kind, double f, double range);
