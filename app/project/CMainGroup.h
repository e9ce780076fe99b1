// The project's root sound group: the engine group that holds all of the
// project's sounds. Its length is cached (the engine asks for it every mix
// pass) and never below the minimum the project sets (a video's length).
#pragma once

#include "tonehub/sounds/CSoundGroup.h"

#include <atomic>

class CMainGroup : public CSoundGroup
{
public:
    CMainGroup();
    ~CMainGroup() override;

    double Length(int first, double from, int skipSilent) override;
    CAudioAtom* Resize(CAudioAtom* item) override;

    void SetMinimumLength(double ms);
    double GetMinimumLength() const;
    // The project's length may have changed: compute it again at the next query.
    void InvalidateLengthCache();
    int LengthComputations() const { return m_computations; }

protected:
    // The plain group's length (tests replace it).
    virtual double ComputeLength(int first, double from, int skipSilent);

private:
    // Guards the cache: the engine and the message thread both query it.
    class SpinGuard
    {
    public:
        explicit SpinGuard(std::atomic_flag& f) : m_flag(f)
        {
            while (m_flag.test_and_set(std::memory_order_acquire))
            {
            }
        }
        ~SpinGuard() { m_flag.clear(std::memory_order_release); }

    private:
        std::atomic_flag& m_flag;
    };

    mutable std::atomic_flag m_cacheLock = ATOMIC_FLAG_INIT;
    bool m_cacheInvalid = true;
    int m_cachedArgA = 0;
    double m_cachedArgTime = 0.0;
    int m_cachedArgB = 0;
    double m_cachedLength = 0.0;
    double m_minimumLength = 0.0;
    int m_computations = 0;
};
