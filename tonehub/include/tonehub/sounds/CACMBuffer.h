// The sample buffer of a sound that has a decoder: reads source bytes from
// the sound's stream and converts them through the decoder, hands out exactly
// the PCM bytes asked for and keeps the rest, and seeks by estimating (or
// looking up in a seek map) the source position of a PCM position and then
// decoding forward to it.
#pragma once

#include "tonehub/sounds/CPCMBuffer.h"

#include <cstdint>

class ACMObject;
class CSeekMap;

class CACMBuffer : public CPCMBuffer
{
public:
    explicit CACMBuffer(CSeekMap* seekMap = nullptr);
    // The sample-buffer part of other and its seek map; no decoder yet.
    CACMBuffer(CACMBuffer& other);

    ~CACMBuffer() override;
    CPCMBuffer* Copy() override;
    ACMObject* GetACMObject() override;
    int FillShareBuffer(int bytes) override;
    void LowActivityMode() override;
    bool WarningFileTooLarge() override;
    int Seek(std::uint64_t position) override;
    BYTE* ReadAudioData(int wanted, int& given) override;
    // A source request that yields at least wanted PCM bytes (at most about
    // 600000 per request); returns the PCM bytes it yields.
    virtual DWORD BufferSanityAdjust(DWORD wanted, DWORD& source);

    void SetACMObject(ACMObject* decoder) { mDecoder = decoder; }
    CSeekMap* GetSeekMap() const { return mSeekMap; }
    void SetSeekMap(CSeekMap* seekMap);
    // Decoded bytes converted but not yet handed out.
    int LeftoverCount() const { return mLeftoverCount; }

protected:
    ACMObject* mDecoder = nullptr;
    DWORD mDecodedPosition = 0;
    BYTE* mSourceBuffer = nullptr;
    DWORD mSourceCapacity = 0;
    std::int32_t mStreamStarted = 0;
    CSeekMap* mSeekMap = nullptr;
    BYTE* mLeftover = nullptr;
    std::int32_t mLeftoverCount = 0;

private:
    bool EnsureSourceBuffer(DWORD bytes);
};
