#include "MidiClipKeySignature.h"

namespace
{
// One row per major key: the accidental of C, D, E, F, G, A and B
// (+1 sharp, -1 flat, 0 natural). Db major is written as C# major.
constexpr signed char kMajorKeyRows[12][7] = {
    {0, 0, 0, 0, 0, 0, 0},     {1, 1, 1, 1, 1, 1, 1},   {1, 0, 0, 1, 0, 0, 0},   {0, 0, -1, 0, 0, -1, -1},
    {1, 1, 0, 1, 1, 0, 0},     {0, 0, 0, 0, 0, 0, -1},  {1, 1, 1, 1, 1, 1, 0},   {0, 0, 0, 1, 0, 0, 0},
    {0, -1, -1, 0, 0, -1, -1}, {1, 0, 0, 1, 1, 0, 0},   {0, 0, -1, 0, 0, 0, -1}, {1, 1, 0, 1, 1, 1, 0},
};
} // namespace

TKeySignatureAccidentals KeySignatureAccidentals(int key, bool minor)
{
    key %= 12;
    if (key < 0)
        key += 12;
    const int row = minor ? (key + 3) % 12 : key;
    TKeySignatureAccidentals result;
    for (const signed char accidental : kMajorKeyRows[row])
    {
        if (accidental > 0)
            ++result.sharps;
        else if (accidental < 0)
            ++result.flats;
    }
    return result;
}
