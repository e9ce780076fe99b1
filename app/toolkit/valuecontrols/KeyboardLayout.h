// Geometry of the on-screen keyboard: key types, overlaps, key offsets and
// rectangles along a horizontal (left to right) or vertical (bottom to top)
// keyboard, the key under a point and the C labels.
#pragma once

#include <array>
#include <string>

struct KeyRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class KeyboardLayout
{
public:
    static constexpr int kKeyTypes = 5;
    static constexpr int kWholeWhiteKey = 4;
    static constexpr int kDefaultReferenceWidth = 30;

    struct ImageSize
    {
        int width = 0, height = 0;   // at image scale; 0 when the image is missing
    };

    // Key type of a note: 0 C/F, 1 black, 2 D/G/A, 3 E/B, 4 every key of a drum
    // map and the highest key when it is a C or an F.
    int KeyType(int note) const;
    static int OverlapAtImageScale(int note, bool drumMap);
    static bool IsBlackKey(int note);
    // "C4" for 60, "C-1" for 0; empty for other keys.
    static std::string CLabel(int note);

    // Lays the notes low..high out. images: the state-0 image of each type at
    // image scale; reference width: the width of type 0 (30 when missing);
    // keyLength -1 keeps the proportions.
    void Layout(bool horizontal, int keyWidth, int lowNote, int highNote, int keyLength, bool drumMap,
                const std::array<ImageSize, kKeyTypes>& images, int referenceWidth);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int LowNote() const { return mLow; }
    int HighNote() const { return mHigh; }
    int Offset(int note) const;
    KeyRect GetKeyRect(int note) const;
    // The note under the point, a black key winning where it overlaps its
    // white neighbour; -1 for none.
    int GetKeyAtPoint(int x, int y) const;

private:
    ImageSize Scaled(int type) const;

    bool mHorizontal = true;
    bool mDrumMap = false;
    int mLow = 0, mHigh = 127;
    double mScaleX = 1.0, mScaleY = 1.0;
    std::array<ImageSize, kKeyTypes> mImages{};
    std::array<int, 128> mOffsets{};
    int mWidth = 0, mHeight = 0;
};
