#include "CMainGroup.h"

#include <algorithm>

CMainGroup::CMainGroup() = default;
CMainGroup::~CMainGroup() = default;

double CMainGroup::ComputeLength(int first, double from, int skipSilent)
{
    return CSoundGroup::Length(first, from, skipSilent);
}

double CMainGroup::Length(int first, double from, int skipSilent)
{
    double minimum;
    {
        SpinGuard guard(m_cacheLock);
        minimum = m_minimumLength;
        if (!m_cacheInvalid && m_cachedArgA == first && m_cachedArgTime == from && m_cachedArgB == skipSilent)
            return std::max(m_cachedLength, minimum);
    }
    // Computed outside the guard: the group's walk takes its own locks.
    const double length = ComputeLength(first, from, skipSilent);
    SpinGuard guard(m_cacheLock);
    m_cachedArgA = first;
    m_cachedArgTime = from;
    m_cachedArgB = skipSilent;
    m_cachedLength = length;
    m_cacheInvalid = false;
    ++m_computations;
    return std::max(length, m_minimumLength);
}

CAudioAtom* CMainGroup::Resize(CAudioAtom* item)
{
    InvalidateLengthCache();
    CSoundGroup::Resize(item);
    return item;
}

void CMainGroup::SetMinimumLength(double ms)
{
    SpinGuard guard(m_cacheLock);
    m_minimumLength = ms;
}

double CMainGroup::GetMinimumLength() const
{
    SpinGuard guard(m_cacheLock);
    return m_minimumLength;
}

void CMainGroup::InvalidateLengthCache()
{
    SpinGuard guard(m_cacheLock);
    m_cacheInvalid = true;
}
