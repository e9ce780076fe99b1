#include "tonehub/mixer/RawBitDepthConverter.h"

#include "tonehub/mixer/FormatConversion.h"

#include <cstdlib>

namespace
{
bool isStereoFloat(const WAVEFORMATEX& format, double ratio)
{
    return ratio == 1.0 && format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
}

// Makes the block hold at least `bytes`; false when memory runs out.
bool ensureBlock(BYTE*& block, int& size, int bytes)
{
    if (size >= bytes && block != nullptr)
        return true;
    std::free(block);
    block = static_cast<BYTE*>(std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1)));
    size = block != nullptr ? bytes : 0;
    return block != nullptr;
}
} // namespace

RawBitDepthConverter::RawBitDepthConverter(const WAVEFORMATEX* input, const WAVEFORMATEX* output)
    : mInput(ResolvedWaveFormat(input)), mOutput(ResolvedWaveFormat(output))
{
    mInputRatio = mInput.nBlockAlign != 0 ? 8.0 / mInput.nBlockAlign : 0.0;
    mOutputRatio = mOutput.nBlockAlign * 0.125;
}

RawBitDepthConverter::~RawBitDepthConverter()
{
    std::free(mFloatBlock);
    std::free(mOutputBlock);
}

BYTE* RawBitDepthConverter::Resample(BYTE* data, int bytes, int* outBytes)
{
    if (outBytes == nullptr)
        return nullptr;
    if (!CanConvertFormat(&mInput) || !CanConvertFormat(&mOutput) || mInput.nBlockAlign == 0 ||
        mOutput.nBlockAlign == 0)
        return nullptr;
    if (data == nullptr || bytes <= 0)
    {
        *outBytes = 0;
        return data;
    }
    const int frames = bytes / mInput.nBlockAlign;
    int floatBytes = bytes;
    BYTE* floats = data;
    if (!isStereoFloat(mInput, mInputRatio))
    {
        floatBytes = static_cast<int>(bytes * mInputRatio);
        if (!ensureBlock(mFloatBlock, mFloatBlockSize, floatBytes))
            return nullptr;
        ConvertFormatToFloats(data, frames, &mInput, reinterpret_cast<float*>(mFloatBlock));
        floats = mFloatBlock;
    }
    if (isStereoFloat(mOutput, mOutputRatio))
    {
        *outBytes = floatBytes;
        return floats;
    }
    const int converted = static_cast<int>(floatBytes * mOutputRatio);
    if (!ensureBlock(mOutputBlock, mOutputBlockSize, converted))
        return nullptr;
    ConvertFloatsToFormat(reinterpret_cast<const float*>(floats), frames, &mOutput, mOutputBlock);
    *outBytes = converted;
    return mOutputBlock;
}
