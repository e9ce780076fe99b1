#include "valuecontrols/KeyboardLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kTypeOfPitchClass[12] = {0, 1, 2, 1, 3, 0, 1, 2, 1, 2, 1, 3};
constexpr int kOverlapPixels = 15;
} // namespace

int KeyboardLayout::KeyType(int note) const
{
    if (mDrumMap)
        return kWholeWhiteKey;
    const int pc = ((note % 12) + 12) % 12;
    if (note == mHigh && (pc == 0 || pc == 5))
        return kWholeWhiteKey;
    return kTypeOfPitchClass[pc];
}

int KeyboardLayout::OverlapAtImageScale(int note, bool drumMap)
{
    const int pc = ((note % 12) + 12) % 12;
    return drumMap || pc == 4 || pc == 11 ? 0 : kOverlapPixels;
}

bool KeyboardLayout::IsBlackKey(int note)
{
    return kTypeOfPitchClass[((note % 12) + 12) % 12] == 1;
}

std::string KeyboardLayout::CLabel(int note)
{
    if (note < 0 || note > 127 || note % 12 != 0)
        return {};
    return "C" + std::to_string(note / 12 - 1);
}

KeyboardLayout::ImageSize KeyboardLayout::Scaled(int type) const
{
    const ImageSize& s = mImages[static_cast<size_t>(type)];
    ImageSize scaled{static_cast<int>(std::lround(s.width * mScaleX)), static_cast<int>(std::lround(s.height * mScaleY))};
    if (!mHorizontal)
        std::swap(scaled.width, scaled.height);   // turned a quarter to run bottom to top
    return scaled;
}

void KeyboardLayout::Layout(bool horizontal, int keyWidth, int lowNote, int highNote, int keyLength, bool drumMap,
                            const std::array<ImageSize, kKeyTypes>& images, int referenceWidth)
{
    mHorizontal = horizontal;
    mDrumMap = drumMap;
    mLow = std::max(lowNote, 0);
    mHigh = std::min(highNote, 127);
    mImages = images;
    mOffsets.fill(0);
    const double reference = referenceWidth > 0 ? referenceWidth : kDefaultReferenceWidth;
    mScaleX = keyWidth / reference;
    mScaleY = keyLength == -1 ? mScaleX : keyLength / reference;

    const double alongScale = horizontal ? mScaleX : mScaleY;
    int d = 0;
    for (int n = mLow; n <= mHigh; ++n)
    {
        mOffsets[static_cast<size_t>(n)] = d;
        const ImageSize s = Scaled(KeyType(n));
        d += horizontal ? s.width : s.height;
        if (n != mHigh)
            d -= static_cast<int>(OverlapAtImageScale(n, drumMap) * alongScale);
    }
    const ImageSize first = Scaled(0);
    int across = horizontal ? first.height : first.width;
    if (drumMap)
    {
        const ImageSize whole = Scaled(kWholeWhiteKey);
        d += whole.height / 2;
    }
    mWidth = horizontal ? d : across;
    mHeight = horizontal ? across : d;
}

int KeyboardLayout::Offset(int note) const
{
    return mOffsets[static_cast<size_t>(std::clamp(note, mLow, mHigh))];
}

KeyRect KeyboardLayout::GetKeyRect(int note) const
{
    note = std::clamp(note, mLow, mHigh);
    const ImageSize s = Scaled(KeyType(note));
    if (s.width <= 0 || s.height <= 0)
        return KeyRect{0, 0, mWidth, mHeight};
    const int offset = Offset(note);
    if (mHorizontal)
        return KeyRect{offset, 0, offset + s.width, s.height};
    return KeyRect{0, mHeight - offset - s.height, mWidth, mHeight - offset};
}

int KeyboardLayout::GetKeyAtPoint(int x, int y) const
{
    for (int n = mLow; n <= mHigh; ++n)
    {
        if (!GetKeyRect(n).Contains(x, y))
            continue;
        const int pc = n % 12;
        const bool blackFollows = pc == 0 || pc == 2 || pc == 5 || pc == 7 || pc == 9;
        if (!mDrumMap && blackFollows && n != mHigh && GetKeyRect(n + 1).Contains(x, y))
            return n + 1;
        return n;
    }
    return -1;
}
