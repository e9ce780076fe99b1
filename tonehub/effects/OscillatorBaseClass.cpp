#include "tonehub/effects/OscillatorBaseClass.h"

#include <juce_core/juce_core.h>

#include <cmath>

int OscillatorBaseClass::oscillatorCount = 0;
int OscillatorBaseClass::sampleRate = 0;
double* OscillatorBaseClass::sineTable = nullptr;

namespace
{
juce::ReadWriteLock& sineTableLock()
{
    static juce::ReadWriteLock lock;
    return lock;
}
} // namespace

OscillatorBaseClass::OscillatorBaseClass()
{
    {
        const juce::ScopedWriteLock guard(sineTableLock());
        ++oscillatorCount;
    }
    CreateSineTables(44100);
}

OscillatorBaseClass::~OscillatorBaseClass()
{
    const juce::ScopedWriteLock guard(sineTableLock());
    if (--oscillatorCount <= 0)
    {
        oscillatorCount = 0;
        delete[] sineTable;
        sineTable = nullptr;
    }
}

bool OscillatorBaseClass::CreateSineTables(int rate)
{
    if (rate < 1)
        return false;
    const juce::ScopedWriteLock guard(sineTableLock());
    if (sineTable == nullptr || rate != sampleRate)
    {
        sampleRate = rate;
        delete[] sineTable;
        sineTable = new double[static_cast<size_t>(rate)];
        for (int i = 0; i < rate; ++i)
            sineTable[i] = (std::sin(2.0 * M_PI * i / rate) + 1.0) * 0.5;
    }
    return true;
}

void OscillatorBaseClass::SetSampleRate(int rate)
{
    CreateSineTables(rate);
    SetFrequency(mFrequency);
}

int OscillatorBaseClass::GetSharedSampleRate()
{
    const juce::ScopedReadLock guard(sineTableLock());
    return sampleRate;
}

int OscillatorBaseClass::GetOscillatorCount()
{
    const juce::ScopedReadLock guard(sineTableLock());
    return oscillatorCount;
}

bool OscillatorBaseClass::HasSineTable()
{
    const juce::ScopedReadLock guard(sineTableLock());
    return sineTable != nullptr;
}

void OscillatorBaseClass::ResetCycle()
{
    mCycle = 0.0;
}

void OscillatorBaseClass::SetCycle(double cycle)
{
    mCycle = cycle - std::trunc(cycle);
}

double OscillatorBaseClass::GetPureSineValue() const
{
    return (std::sin(2.0 * M_PI * mCycle) + 1.0) * 0.5;
}

void OscillatorBaseClass::SetPulseWidth(double width)
{
    if (width >= 0.0 && width <= 1.0)
        mPulseWidth = width;
}

bool OscillatorBaseClass::LookUpSine(double cycle, double* value)
{
    const juce::ScopedReadLock guard(sineTableLock());
    if (sineTable == nullptr)
        return false;
    // A cycle outside 0..1 (a negative SetCycle not yet folded) has no entry.
    const double position = static_cast<double>(sampleRate) * cycle;
    if (!(position >= 0.0 && position < static_cast<double>(sampleRate)))
        return false;
    *value = sineTable[static_cast<int>(position)];
    return true;
}
