#include "revmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace roomfx
{
void comb::mute()
{
    std::fill(buffer, buffer + length, 0.0f);
    lowpass = 0.0f;
}

float comb::getRMS() const
{
    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const float v = Flush(buffer[i]);
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(static_cast<double>(sum / static_cast<float>(length))));
}

void allpass::mute()
{
    std::fill(buffer, buffer + length, 0.0f);
}

float allpass::getRMS() const
{
    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
        sum += buffer[i] * buffer[i];
    return static_cast<float>(std::sqrt(static_cast<double>(sum / static_cast<float>(length))));
}

revmodel::revmodel()
{
    std::memset(memory, 0, sizeof(memory));
    float* p = memory;
    for (int i = 0; i < kCombs; ++i)
    {
        combleft[i].setbuffer(p, kCombLengths[i]);
        p += kCombLengths[i];
        combright[i].setbuffer(p, kCombLengths[i] + kSpread);
        p += kCombLengths[i] + kSpread;
    }
    for (int i = 0; i < kAllpasses; ++i)
    {
        allpassleft[i].setbuffer(p, kAllpassLengths[i]);
        p += kAllpassLengths[i];
        allpassright[i].setbuffer(p, kAllpassLengths[i] + kSpread);
        p += kAllpassLengths[i] + kSpread;
        allpassleft[i].setfeedback(0.5f);
        allpassright[i].setfeedback(0.5f);
    }
    setwet(1.0 / 3.0);
    setroomsize(0.5);
    setdry(0.5);
    setdamp(0.5);
    setwidth(1.0);
    setmode(0.0);
    mute();
}

void revmodel::mute()
{
    if (getmode() >= 0.5f)
        return;
    for (int i = 0; i < kCombs; ++i)
    {
        combleft[i].mute();
        combright[i].mute();
    }
    for (int i = 0; i < kAllpasses; ++i)
    {
        allpassleft[i].mute();
        allpassright[i].mute();
    }
}

template <bool Mix>
void revmodel::run(const float* inL, const float* inR, float* outL, float* outR, long frames, int skip)
{
    while (frames-- > 0)
    {
        const float l = *inL;
        const float r = *inR;
        const float input = static_cast<float>((l + r) * inputgain);
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int i = 0; i < kCombs; ++i)
        {
            sumL += combleft[i].process(input);
            sumR += combright[i].process(input);
        }
        for (int i = 0; i < kAllpasses; ++i)
        {
            sumL = allpassleft[i].process(sumL);
            sumR = allpassright[i].process(sumR);
        }
        const float left = static_cast<float>(sumL * wetdirect + sumR * wetcross + l * dry);
        const float right = static_cast<float>(sumR * wetdirect + sumL * wetcross + r * dry);
        if (Mix)
        {
            *outL += left;
            *outR += right;
        }
        else
        {
            *outL = left;
            *outR = right;
        }
        inL += skip;
        inR += skip;
        outL += skip;
        outR += skip;
    }
}

void revmodel::processreplace(const float* inL, const float* inR, float* outL, float* outR, long frames, int skip)
{
    run<false>(inL, inR, outL, outR, frames, skip);
}

void revmodel::processmix(const float* inL, const float* inR, float* outL, float* outR, long frames, int skip)
{
    run<true>(inL, inR, outL, outR, frames, skip);
}

void revmodel::update()
{
    wetdirect = wet * (width / 2 + 0.5);
    wetcross = wet * ((1 - width) / 2);
    if (mode >= 0.5)
    {
        feedbackinuse = 1.0;
        dampinuse = 0.0;
        inputgain = 0.0;
    }
    else
    {
        feedbackinuse = roomsize;
        dampinuse = damp;
        inputgain = 0.015;
    }
    for (int i = 0; i < kCombs; ++i)
    {
        combleft[i].setfeedback(static_cast<float>(feedbackinuse));
        combright[i].setfeedback(static_cast<float>(feedbackinuse));
        combleft[i].setdamp(static_cast<float>(dampinuse));
        combright[i].setdamp(static_cast<float>(dampinuse));
    }
}

void revmodel::setroomsize(double v)
{
    roomsize = 0.28 * v + 0.7;
    update();
}

void revmodel::setdamp(double v)
{
    damp = 0.4 * v;
    update();
}

void revmodel::setwet(double v)
{
    wet = 3.0 * v;
    update();
}

void revmodel::setwidth(double v)
{
    width = v;
    update();
}

void revmodel::setmode(double v)
{
    mode = v;
    update();
}

bool revmodel::isDone() const
{
    const comb* combs[2] = {combleft, combright};
    const allpass* allpasses[2] = {allpassleft, allpassright};
    for (int ch = 0; ch < 2; ++ch)
    {
        float m = 0.0f;
        for (int i = 0; i < kCombs; ++i)
            m = std::max(m, combs[ch][i].getRMS());
        for (int i = 0; i < kAllpasses; ++i)
            m = m + std::max(m, allpasses[ch][i].getRMS());
        if (!(m < 0.001f))
            return false;
    }
    return true;
}
} // namespace roomfx
