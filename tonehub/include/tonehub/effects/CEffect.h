// The first-generation effect API: integer PCM blocks processed in place or
// into a second block.
#pragma once

#include <cstdint>

struct _bufferType;

enum TEffectType : std::int32_t
{
    kEffectTypeNone = 0,
    kEffectTypeLowPass = 3,
    kEffectTypeFilter = 6,
};

class CEffect
{
public:
    CEffect() = default;
    virtual ~CEffect();
    virtual CEffect* Copy();
    virtual int Work(_bufferType* in, _bufferType* out, int flags);
    virtual void Flush();
    virtual long LengthChange(long length);
    virtual long NumSamplesChanged(long count);

    TEffectType Type() const { return kEffectTypeNone; }
};
