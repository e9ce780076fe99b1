#include "tonehub/effects/CEffect.h"

CEffect::~CEffect() = default;

CEffect* CEffect::Copy()
{
    return new CEffect();
}

int CEffect::Work(_bufferType*, _bufferType*, int)
{
    return 1;
}

void CEffect::Flush()
{
}

long CEffect::LengthChange(long length)
{
    return length;
}

long CEffect::NumSamplesChanged(long count)
{
    return count;
}
