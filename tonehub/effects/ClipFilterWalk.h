// The frame walk shared by the clip-level resonant filters: every frame of a
// buffer set with the cutoff and resonance envelope values at its time.
#pragma once

#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/tempo/CEnvelope.h"

#include <vector>

namespace clipfilter
{
// Audio thread. Envelopes are read with their slope per frame and re-read
// only when the walk reaches the time of their next point.
template <typename FrameFn>
void Walk(std::vector<_tabuffer*>& buffers, double t0, double dt, CEnvelope& cutoff, CEnvelope& resonance,
          FrameFn&& frame)
{
    int remaining = 0;
    for (const _tabuffer* b : buffers)
        if (b && b->data && b->frames > 0)
            remaining += b->frames;
    if (remaining == 0)
        return;

    struct Track
    {
        CEnvelope* env;
        float value = 0.0f;
        double slope = 0.0;
        double next = 0.0;
        bool fresh = true;
    };
    Track tracks[2] = {{&cutoff}, {&resonance}};

    long n = 0;
    for (_tabuffer* b : buffers)
    {
        if (b == nullptr || b->data == nullptr)
            continue;
        float* p = b->data;
        for (int i = 0; i < b->frames; ++i, p += 2, --remaining, ++n)
        {
            const double t = t0 + static_cast<double>(n) * dt;
            for (Track& tr : tracks)
            {
                if (tr.fresh || t >= tr.next)
                {
                    tr.value = tr.env->GetValueAndSlopeAtTimeOffset(t, dt, remaining, &tr.slope, &tr.next);
                    tr.fresh = false;
                }
                else
                {
                    tr.value = static_cast<float>(tr.value + tr.slope);
                }
            }
            frame(p, p + 1, tracks[0].value, tracks[1].value);
        }
    }
}
} // namespace clipfilter
