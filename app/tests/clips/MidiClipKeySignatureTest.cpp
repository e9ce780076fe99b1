#include "MidiClipKeySignature.h"
#include "MidiClipTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// The spelling our table uses for each pitch class: C# major (7 sharps) for
// key 1, so its relative minor is A# minor.
const char* const kMajorNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
const char* const kMinorNames[12] = {"Cm", "C#m", "Dm", "D#m", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "A#m", "Bm"};
} // namespace

TEST(MidiClipKeySignature, AllTwentyFourKeysMatchMido)
{
    std::string names;
    for (int i = 0; i < 12; ++i)
        names += std::string(kMajorNames[i]) + " " + kMinorNames[i] + " ";
    int status = 0;
    const std::string out = miditest::RunCommand(
        "/usr/bin/python3 -c \"import sys, mido\n"
        "for k in sys.argv[1:]: print(k, mido.MetaMessage('key_signature', key=k).bytes()[3])\" " + names, &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    int checked = 0;
    std::string name;
    int sf = 0;
    while (lines >> name >> sf)
    {
        const bool minor = name.back() == 'm';
        int key = -1;
        for (int i = 0; i < 12; ++i)
            if (name == (minor ? kMinorNames[i] : kMajorNames[i]))
                key = i;
        ASSERT_GE(key, 0) << name;
        const int signedCount = sf > 127 ? sf - 256 : sf;
        const TKeySignatureAccidentals got = KeySignatureAccidentals(key, minor);
        EXPECT_EQ(got.sharps, signedCount > 0 ? signedCount : 0) << name;
        EXPECT_EQ(got.flats, signedCount < 0 ? -signedCount : 0) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 24);
}

TEST(MidiClipKeySignature, NamedCases)
{
    struct Case
    {
        int key;
        bool minor;
        int sharps;
        int flats;
    };
    const Case cases[] = {
        {2, false, 2, 0}, {3, false, 0, 3}, {9, true, 0, 0}, {4, true, 1, 0},
        {2, true, 0, 1},  {0, true, 0, 3},  {12, false, 0, 0}, {-3, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TKeySignatureAccidentals got = KeySignatureAccidentals(c.key, c.minor);
        EXPECT_EQ(got.sharps, c.sharps) << c.key << (c.minor ? " minor" : " major");
        EXPECT_EQ(got.flats, c.flats) << c.key << (c.minor ? " minor" : " major");
    }
}
