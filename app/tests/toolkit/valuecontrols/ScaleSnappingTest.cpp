#include "valuecontrols/ScaleSnapping.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
// Keys count from A: C is 3, D is 5, G sharp is 11.
constexpr int kC = 3, kD = 5, kCSharp = 4, kGSharp = 11;

TMidiSndNoteData Note(int pitch, double start = 0.0)
{
    return TMidiSndNoteData{0, start, start + 100.0, pitch, 100, 64, 0};
}

class FakeClip : public IScaleSnapClip
{
public:
    FakeClip(_pal_Scales scale, int root, std::vector<TMidiSndNoteData> notes)
        : scale(scale), root(root), notes(std::move(notes))
    {
    }
    _pal_Scales GetScaleSnapScale() const override { return scale; }
    int GetScaleSnapKeyRoot() const override { return root; }
    double GetScaleSnapOrigin() const override { return origin; }
    int GetScaleSnapNoteCount() const override { return static_cast<int>(notes.size()); }
    TMidiSndNoteData GetScaleSnapNote(int i) const override { return notes[static_cast<size_t>(i)]; }
    bool SetScaleSnapNote(int i, const TMidiSndNoteData& d) override
    {
        notes[static_cast<size_t>(i)] = d;
        ++writes;
        return true;
    }
    std::vector<int> Pitches() const
    {
        std::vector<int> p;
        for (const auto& n : notes)
            p.push_back(n.noteValue);
        return p;
    }

    _pal_Scales scale;
    int root;
    std::vector<TMidiSndNoteData> notes;
    double origin = 0.0;
    int writes = 0;
};

std::vector<int> Pitches(const std::vector<TMidiSndNoteData>& notes)
{
    std::vector<int> p;
    for (const auto& n : notes)
        p.push_back(n.noteValue);
    return p;
}
} // namespace

TEST(ScaleSnapping, NearestNoteInScaleTable)
{
    struct Case
    {
        _pal_Scales scale;
        int root, pitch;
        double start;
        int direction;
        bool preferLower;
        int expected;
    };
    // C major holds C D E F G A B; D major D E F# G A B C#; C# major C# D# F F# G# A# C.
    const Case cases[] = {
        {palScaleMajor, kC, 60, 0.0, 0, true, 60},       // on the scale
        {palScaleMajor, kC, 61, 0.0, 0, true, 60},       // C#: tie, lower preferred
        {palScaleMajor, kC, 61, 0.0, 0, false, 62},      // tie goes up without the preference
        {palScaleMajor, kC, 61, -5.0, 0, true, 62},      // starts before the clip: up
        {palScaleMajor, kC, 61, 0.0, -1, false, 60},
        {palScaleMajor, kC, 61, 0.0, 1, true, 62},
        {palScaleMinor, kC, 64, 0.0, 0, true, 63},       // E in C minor: Eb and F tie
        {palScalePentatonicMajor, kC, 65, 0.0, 0, false, 64},  // F: E is 1 away, G 2
        {palScaleChromatic, kC, 61, 0.0, 1, true, 61},
        {palScaleDrums, kC, 61, 0.0, 1, true, 61},
        {palScaleMajor, kCSharp, 127, 0.0, 0, false, 126},  // 128 would be the upper neighbour
        {palScaleMajor, kCSharp, 127, 0.0, 1, false, 126},
        {palScaleMajor, kD, 0, 0.0, 0, true, 1},            // -1 would be the lower neighbour
        {palScaleMajor, kD, 0, 0.0, -1, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestNoteInScale(c.scale, c.root, Note(c.pitch, c.start), c.direction, c.preferLower), c.expected)
            << "scale " << c.scale << " root " << c.root << " pitch " << c.pitch << " dir " << c.direction;
}

TEST(ScaleSnapping, TransposeByScaleDegrees)
{
    FakeClip clip(palScaleMajor, kC, {});
    const std::vector<TMidiSndNoteData> ce = {Note(60), Note(64)};   // C4 E4
    EXPECT_TRUE(TransposeNotesInScale(clip, {}, 3).empty());
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, ce, 0)), (std::vector<int>{60, 64}));
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, ce, 1)), (std::vector<int>{62, 65}));   // D F: 2 and 1 semitones
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, ce, 2)), (std::vector<int>{62, 65}));   // C+2 is D: one degree
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, ce, 4)), (std::vector<int>{64, 67}));
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, ce, -1)), (std::vector<int>{59, 62}));
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, ce, 12)), (std::vector<int>{72, 76}));
    // The input stays as it was.
    EXPECT_EQ(Pitches(ce), (std::vector<int>{60, 64}));
}

TEST(ScaleSnapping, TransposeSnapsFirstUpLaterDownAndKeepsRange)
{
    FakeClip clip(palScaleMajor, kC, {});
    // C# and F#: ties; the first note goes up, a later one down unless it starts before the clip.
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, {Note(61), Note(66), Note(66, -1.0)}, 0)),
              (std::vector<int>{62, 65, 67}));
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, {Note(127)}, 2)), (std::vector<int>{127}));
    EXPECT_EQ(Pitches(TransposeNotesInScale(clip, {Note(0)}, -1)), (std::vector<int>{0}));
    // G# major: pitch 0 lies 8 semitones below the root's first octave and keeps its octave.
    FakeClip gSharp(palScaleMajor, kGSharp, {});
    EXPECT_EQ(Pitches(TransposeNotesInScale(gSharp, {Note(0), Note(5)}, 1)), (std::vector<int>{1, 7}));
}

TEST(ScaleSnapping, SnapNotesToKeyUsesClipScaleAndKeyEvents)
{
    FakeClip plain(palScaleChromatic, kC, {Note(61), Note(66)});
    EXPECT_EQ(SnapNotesToKey(plain, nullptr), 0);
    EXPECT_EQ(plain.Pitches(), (std::vector<int>{61, 66}));

    FakeClip major(palScaleMajor, kC, {Note(61), Note(64), Note(70), Note(66, 50.0)});
    EXPECT_EQ(SnapNotesToKey(major, nullptr), 3);
    EXPECT_EQ(major.Pitches(), (std::vector<int>{62, 64, 71, 67}));   // ties go up
    EXPECT_EQ(major.writes, 3);

    // The map's own first key event (chromatic, at 0) rules before 1000 ms,
    // D major from then on; the clip starts at 400 ms.
    TempoMap map;
    map.AddTempoEvent(1000.0, false, 120.0, true, kD, false, 4, 4, 0, true, 0, palScaleMajor);
    FakeClip moving(palScaleMajor, kC, {Note(61, 100.0), Note(65, 700.0), Note(61, 900.0), Note(63, 950.0)});
    moving.origin = 400.0;
    EXPECT_EQ(SnapNotesToKey(moving, &map), 2);
    // F ties between E and F# and goes up; C# is in D major; D# goes to E.
    EXPECT_EQ(moving.Pitches(), (std::vector<int>{61, 66, 61, 64}));
}

// Every scale, every root and every pitch against scales built here from their
// textbook step patterns (semitones between degrees) and a brute-force search.
TEST(ScaleSnapping, NearestNoteMatchesScalesBuiltFromStepPatterns)
{
    const std::pair<_pal_Scales, std::vector<int>> patterns[] = {
        {palScaleMajor, {2, 2, 1, 2, 2, 2, 1}},          {palScaleMinor, {2, 1, 2, 2, 1, 2, 2}},
        {palScalePentatonicMajor, {2, 2, 3, 2, 3}},      {palScalePentatonicMinor, {3, 2, 2, 3, 2}},
        {palScaleDorian, {2, 1, 2, 2, 2, 1, 2}},         {palScaleMixolydian, {2, 2, 1, 2, 2, 1, 2}},
        {palScaleHarmonicMinor, {2, 1, 2, 2, 1, 3, 1}},  {palScaleBlues, {3, 2, 1, 1, 3, 2}},
    };
    for (const auto& [scale, steps] : patterns)
        for (int root = 0; root < 12; ++root)
        {
            bool member[12] = {};
            int pc = (root + 9) % 12;   // the root counts from A
            for (int step : steps)
            {
                member[pc] = true;
                pc = (pc + step) % 12;
            }
            ASSERT_EQ(pc, (root + 9) % 12) << "pattern of scale " << scale << " spans an octave";
            for (int pitch = 0; pitch < 128; ++pitch)
            {
                int up = -1, down = -1;
                for (int p = pitch + 1; p < 128 && up < 0; ++p)
                    up = member[p % 12] ? p : -1;
                for (int p = pitch - 1; p >= 0 && down < 0; --p)
                    down = member[p % 12] ? p : -1;
                int nearest = pitch, below = pitch, above = pitch;
                if (!member[pitch % 12])
                {
                    below = down >= 0 ? down : up;
                    above = up >= 0 ? up : down;
                    nearest = up < 0 ? down : down < 0 ? up : (pitch - down < up - pitch ? down : up);
                }
                const TMidiSndNoteData n = Note(pitch);
                ASSERT_EQ(NearestNoteInScale(scale, root, n, 0, false), nearest) << scale << " " << root << " " << pitch;
                ASSERT_EQ(NearestNoteInScale(scale, root, n, -1, false), below) << scale << " " << root << " " << pitch;
                ASSERT_EQ(NearestNoteInScale(scale, root, n, 1, false), above) << scale << " " << root << " " << pitch;
            }
        }
}
