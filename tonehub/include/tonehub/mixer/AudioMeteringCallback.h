// A receiver of the peak levels that an AudioMetering object measures.
#pragma once

class AudioMetering;

class AudioMeteringCallback
{
public:
    AudioMeteringCallback() = default;
    AudioMeteringCallback(const AudioMeteringCallback&) = default;
    AudioMeteringCallback& operator=(const AudioMeteringCallback&) = default;

    // The peaks of the last interval; called on the audio thread: store and return.
    virtual void UpdateMeter(float leftPeak, float rightPeak) = 0;
    // The metering object goes away or drops its subscribers: forget it.
    virtual void AboutToDestroyMeterDeleteYourPointers(AudioMetering* meter);

protected:
    ~AudioMeteringCallback() = default;
};
