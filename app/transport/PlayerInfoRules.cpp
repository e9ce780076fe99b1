#include "PlayerInfoRules.h"

#include <algorithm>
#include <cmath>

namespace transport
{
void TapTempo::Reset()
{
    m_tempos[0] = m_tempos[1] = m_tempos[2] = 0.0;
    m_started = false;
}

bool TapTempo::Tap(std::uint32_t now, double& tempo)
{
    const std::uint32_t interval = now - m_lastTap;
    if (!m_started || interval >= kSeriesGapMs)
    {
        m_tempos[0] = m_tempos[1] = m_tempos[2] = 0.0;
        m_lastTap = now;
        m_started = true;
        return false;
    }
    // Two taps within the same millisecond carry no interval.
    if (interval == 0)
        return false;
    m_tempos[2] = m_tempos[1];
    m_tempos[1] = m_tempos[0];
    m_tempos[0] = std::clamp(60000.0 / interval, kMinTempo, kMaxTempo);
    m_lastTap = now;
    double sum = 0.0;
    int count = 0;
    for (double t : m_tempos)
        if (t != 0.0)
        {
            sum += t;
            ++count;
        }
    tempo = std::clamp(sum / count, kMinTempo, kMaxTempo);
    return true;
}

double StepTempo(double tempo, bool up)
{
    const double n = std::floor(tempo + 0.001) + (up ? 1.0 : -1.0);
    return std::clamp(n, kMinTempo, kMaxTempo);
}

bool IsValidTempo(double tempo) { return tempo >= kMinTempo && tempo <= kMaxTempo; }

bool IsValidNumerator(int numerator) { return numerator >= 2 && numerator <= 32; }

bool IsValidDenominator(int denominator)
{
    return denominator >= 2 && denominator <= 32 && (denominator & (denominator - 1)) == 0;
}
} // namespace transport
