// The reverberation model: eight damped feedback combs in parallel and four
// all-passes in series per channel, with fixed delay lengths. All delay memory
// is part of the object.
#pragma once

namespace roomfx
{
// Values inside (-1e-5, 1e-5) become 0 so that the tails never go denormal.
inline float Flush(float x)
{
    return (x > -1e-5f && x < 1e-5f) ? 0.0f : x;
}

class comb
{
public:
    void setbuffer(float* buffer, int length)
    {
        this->buffer = buffer;
        this->length = length;
    }
    inline float process(float input)
    {
        const float output = Flush(buffer[index]);
        lowpass = Flush(output * undamp + lowpass * damp);
        buffer[index] = input + lowpass * feedback;
        if (++index >= length)
            index = 0;
        return output;
    }
    void mute();
    void setdamp(float v)
    {
        damp = v;
        undamp = 1.0f - v;
    }
    float getdamp() const { return damp; }
    void setfeedback(float v) { feedback = v; }
    float getfeedback() const { return feedback; }
    float getRMS() const;

private:
    float feedback = 0.0f;
    float lowpass = 0.0f;
    float damp = 0.0f;
    float undamp = 1.0f;
    float* buffer = nullptr;
    int length = 0;
    int index = 0;
};

class allpass
{
public:
    void setbuffer(float* buffer, int length)
    {
        this->buffer = buffer;
        this->length = length;
    }
    inline float process(float input)
    {
        const float b = Flush(buffer[index]);
        buffer[index] = input + b * feedback;
        if (++index >= length)
            index = 0;
        return b - input;
    }
    void mute();
    void setfeedback(float v) { feedback = v; }
    float getfeedback() const { return feedback; }
    float getRMS() const;

private:
    float feedback = 0.0f;
    float* buffer = nullptr;
    int length = 0;
    int index = 0;
};

class revmodel
{
public:
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;
    static constexpr int kSpread = 23;
    static constexpr int kCombLengths[kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpassLengths[kAllpasses] = {556, 441, 341, 225};
    static constexpr int kMemory = 25450;

    revmodel();
    revmodel(const revmodel&) = delete;
    revmodel& operator=(const revmodel&) = delete;

    // Audio thread: skip is the step between two samples of one channel.
    void processreplace(const float* inL, const float* inR, float* outL, float* outR, long frames, int skip);
    void processmix(const float* inL, const float* inR, float* outL, float* outR, long frames, int skip);
    void mute();

    void setroomsize(double v);
    float getroomsize() const { return static_cast<float>((roomsize - 0.7) / 0.28); }
    void setdamp(double v);
    float getdamp() const { return static_cast<float>(damp / 0.4); }
    void setwet(double v);
    float getwet() const { return static_cast<float>(wet / 3.0); }
    void setdry(double v) { dry = v; }
    float getdry() const { return static_cast<float>(dry); }
    void setwidth(double v);
    float getwidth() const { return static_cast<float>(width); }
    void setmode(double v);
    float getmode() const { return mode >= 0.5 ? 1.0f : 0.0f; }
    double getfeedbackinuse() const { return feedbackinuse; }
    bool isDone() const;

private:
    void update();
    template <bool Mix>
    void run(const float* inL, const float* inR, float* outL, float* outR, long frames, int skip);

    double inputgain = 0.015;
    double roomsize = 0.0;
    double feedbackinuse = 0.0;
    double damp = 0.0;
    double dampinuse = 0.0;
    double wet = 0.0;
    double wetdirect = 0.0;
    double wetcross = 0.0;
    double dry = 0.0;
    double width = 0.0;
    double mode = 0.0;
    comb combleft[kCombs];
    comb combright[kCombs];
    allpass allpassleft[kAllpasses];
    allpass allpassright[kAllpasses];
    float memory[kMemory];
};
} // namespace roomfx
