#include "MidiClipTiming.h"

#include <algorithm>
#include <cmath>
#include <utility>

int BarLineAtOrAfter(double ms, int numerator, int denominator, double tempo)
{
    if (numerator < 1)
        numerator = 4;
    if (denominator < 1)
        denominator = 4;
    if (!(tempo > 0.0) || !std::isfinite(tempo))
        tempo = 120.0;
    if (!std::isfinite(ms))
        ms = 0.0;
    const double beat = (4.0 / denominator) * 60000.0 / tempo;
    const double beats = std::fabs(ms / beat);
    long long measure = static_cast<long long>(std::floor(beats / numerator));
    long long beatInMeasure = static_cast<long long>(beats - static_cast<double>(numerator * measure));
    double fraction = beats - static_cast<double>(numerator * measure) - static_cast<double>(beatInMeasure);
    if (ms < 0.0)
    {
        beatInMeasure = numerator - 1 - beatInMeasure;
        measure = -(measure + 1);
        fraction = 1.0 - fraction;
    }
    if (fraction >= 0.99)
    {
        fraction = 0.0;
        if (++beatInMeasure >= numerator)
        {
            beatInMeasure = 0;
            ++measure;
        }
    }
    else if (fraction < 0.001)
        fraction = 0.0;
    const long long bars = (beatInMeasure != 0 || fraction != 0.0) ? measure + 2 : measure + 1;
    return static_cast<int>(bars);
}

void WidenShortLoop(double& start, double& end, double mediaLength)
{
    if (end - start >= kMinMidiLoopMs)
        return;
    end = start + kMinMidiLoopMs;
    if (end > mediaLength)
    {
        end = mediaLength;
        start = std::max(0.0, end - kMinMidiLoopMs);
    }
}

double WrapIntoLoop(double offset, double loopStart, double loopEnd)
{
    const double loop = loopEnd - loopStart;
    if (!(loop > 0.0) || !std::isfinite(offset))
        return offset;
    if (offset >= loopStart && offset < loopEnd)
        return offset;
    double wrapped = std::fmod(offset - loopStart, loop);
    if (wrapped < 0.0)
        wrapped += loop;
    return loopStart + wrapped;
}

void LoopToTrim(double cropOffset, double length, double divisor, double loopEnd, double mediaLength,
                double& newStart, double& newEnd)
{
    if (!(divisor > 0.0))
        divisor = 1.0;
    newStart = cropOffset / divisor;
    newEnd = std::min((cropOffset + length) / divisor, loopEnd);
    if (mediaLength < 2147483647.0 && mediaLength >= 0.0)
    {
        const double modulus = std::floor(mediaLength) + 1.0;
        if (newStart > mediaLength + 1.0)
            newStart = std::fmod(std::floor(newStart), modulus);
        if (newEnd > mediaLength + 1.0)
            newEnd = std::fmod(std::floor(newEnd), modulus);
    }
    if (newStart > newEnd)
        std::swap(newStart, newEnd);
}
