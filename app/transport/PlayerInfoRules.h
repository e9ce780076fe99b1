// The position display's edit rules: tap tempo, tempo steps and the ranges an
// edited tempo or time signature must lie in.
#pragma once

#include <cstdint>

namespace transport
{
constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 400.0;

// A tap series: taps less than three seconds apart; the shown tempo is the
// mean of the last (up to) three intervals.
class TapTempo
{
public:
    static constexpr std::uint32_t kSeriesGapMs = 3000;

    // A tap at the millisecond counter now (unsigned differences, so a
    // wrapping counter is fine). True when a tempo results.
    bool Tap(std::uint32_t now, double& tempo);
    bool InSeries() const { return m_started; }
    void Reset();

private:
    double m_tempos[3] = {0.0, 0.0, 0.0}; // newest first
    std::uint32_t m_lastTap = 0;
    bool m_started = false;
};

// Tempo up or down by one BPM from the one in force: floor(t + 0.001) ± 1 within
// the range; the same value when the step would leave it.
double StepTempo(double tempo, bool up);

bool IsValidTempo(double tempo);
// 2 to 32.
bool IsValidNumerator(int numerator);
// 2 to 32 and a power of two.
bool IsValidDenominator(int denominator);
} // namespace transport
