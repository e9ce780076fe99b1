#include "tonehub/tempo/CTrackEnvelope.h"

#include "support/RiffFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr DWORD kEnvelopeChunk = MakeChunkID('T', 'E', 'n', 'v');
constexpr DWORD kEnvelopeForm = MakeChunkID('T', 'E', 'S', 'T');

void addPoint(std::vector<unsigned char>& chunk, double time, double value, int lineType, double pivotY,
              double pivotX, int recordSize)
{
    std::vector<unsigned char> p(static_cast<size_t>(recordSize), 0);
    std::memcpy(p.data(), &time, 8);
    std::memcpy(p.data() + 8, &value, 8);
    if (recordSize == 56)
    {
        std::memcpy(p.data() + 16, &lineType, 4);
        std::memcpy(p.data() + 24, &pivotY, 8);
        std::memcpy(p.data() + 32, &pivotX, 8);
    }
    chunk.insert(chunk.end(), p.begin(), p.end());
}

std::vector<unsigned char> header(double version, int value, int count, bool custom, bool edited)
{
    std::vector<unsigned char> h(80, 0);
    std::memcpy(h.data(), &version, 8);
    std::memcpy(h.data() + 8, &value, 4);
    std::memcpy(h.data() + 12, &count, 4);
    h[16] = custom;
    h[17] = edited;
    return h;
}

std::vector<double> times(const CTrackEnvelope& env)
{
    std::vector<double> t;
    for (int i = 0; i < env.GetNumPoints(); ++i)
        t.push_back(env.GetPointAtIndex(i)->Time);
    return t;
}

CTrackEnvelope loadChunk(const pvtest::TempDir& dir, const std::vector<unsigned char>& chunk, unsigned& value,
                         bool& ok)
{
    const std::string path = dir.file("env.riff");
    enginetest::writeRiff(path, kEnvelopeForm, [&](CRIFF& riff) {
        ASSERT_NE(riff.WriteSubChunk(kEnvelopeChunk, chunk.data(), static_cast<DWORD>(chunk.size())), 0);
    });
    CTrackEnvelope env(0, 10, 3);
    enginetest::readRiff(path, [&](CRIFF& riff) { ok = env.Load(&riff, value, kEnvelopeChunk, 0); });
    return env;
}
} // namespace

TEST(CTrackEnvelope, DefaultValuesAndEditedFlag)
{
    CTrackEnvelope env(0, 2, 1);
    ASSERT_EQ(env.GetNumPoints(), 1);
    EXPECT_TRUE(env.IsDefault());
    EXPECT_FALSE(env.HasBeenEdited());
    EXPECT_EQ(env.GetValueAtRealTimeOffset(12345), 1.0);
    env.Insert(0, 1, TrackEnvLineLinear, 0.5, 0.5, -1);
    EXPECT_FALSE(env.IsDefault()); // two points
    CTrackEnvelope edited(0, 2, 1);
    edited.RemoveAll();
    edited.Insert(0, 1, TrackEnvLineLinear, 0.5, 0.5, -1);
    EXPECT_TRUE(edited.IsDefault());
    EXPECT_FALSE(edited.HasBeenEdited()); // a point at 0 keeps the flag
    edited.Insert(10, 1, TrackEnvLineLinear, 0.5, 0.5, -1);
    EXPECT_TRUE(edited.HasBeenEdited());

    CTrackEnvelope line(0, 1, 0);
    line.RemoveAll();
    line.Insert(0, 0, TrackEnvLineLinear, 0.5, 0.5, -1);
    line.Insert(1000, 1, TrackEnvLineLinear, 0.5, 0.5, -1);
    struct Case
    {
        double t, value;
    };
    for (const Case c : {Case{500, 0.5}, Case{2000, 1.0}, Case{-5, 0.0}, Case{250, 0.25}, Case{750, 0.75}})
        EXPECT_DOUBLE_EQ(line.GetValueAtRealTimeOffset(c.t), c.value) << c.t;
    line.GetPointAtIndex(0)->LineType = TrackEnvLineCurve;
    line.UpdateValues();
    EXPECT_NEAR(line.GetValueAtRealTimeOffset(500), 0.5, 1e-5);

    std::vector<float> out(6, -1.0f);
    line.GetValuesAtRealTimeOffset(0, 100, 3, out.data());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float f) { return f >= 0.0f && f <= 1.0f; }));
}

TEST(CTrackEnvelope, DiscreteStepsAndThinning)
{
    CTrackEnvelope env(0, 10, 0);
    env.SetNumDiscreteValues(2);
    struct Case
    {
        double in, stored;
    };
    for (const Case c : {Case{3.2, 5}, Case{2.5, 0}, Case{7.6, 10}, Case{-4, 0}, Case{42, 10}})
        EXPECT_EQ(env.TranslateValueToDiscreteValue(c.in), c.stored) << c.in;
    EXPECT_EQ(env.InvertValue(0), 10);
    EXPECT_EQ(env.InvertValue(3.2), 5); // 6.8 -> 5

    // Steps 0 | 5 5 5 | 10 10: thinning keeps every change of value in place.
    env.RemoveAll();
    const double values[] = {0, 5, 5, 5, 10, 10};
    for (int i = 0; i < 6; ++i)
        env.Insert(i * 100.0, values[i], TrackEnvLineLinear, 0.5, 0.5, -1);
    std::vector<double> before;
    for (int t = 0; t < 700; t += 25)
        before.push_back(env.GetValueAtRealTimeOffset(t));
    int reported = 0;
    const int deleted = env.DeleteRedundantPoints(
        0, 1000, 0.0, [](CTrackEnvelopePoint, void* n) { ++*static_cast<int*>(n); }, &reported);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(reported, 3);
    EXPECT_EQ(times(env), (std::vector<double>{0, 100, 400}));
    for (int t = 0, i = 0; t < 700; t += 25, ++i)
        EXPECT_EQ(env.GetValueAtRealTimeOffset(t), before[static_cast<size_t>(i)]) << t;
    EXPECT_EQ(env.GetValueAtRealTimeOffset(-1), 0); // before the first point: the minimum
}

TEST(CTrackEnvelope, RamerDouglasPeuckerThinning)
{
    CTrackEnvelope env(0, 100, 0);
    env.RemoveAll();
    for (int i = 0; i <= 10; ++i)
        env.Insert(i * 10.0, i * 5.0, TrackEnvLineLinear, 0.5, 0.5, -1); // collinear
    EXPECT_EQ(env.DeleteRedundantPoints(0, 1000, 0.01, nullptr, nullptr), 9);
    EXPECT_EQ(times(env), (std::vector<double>{0, 100}));

    env.RemoveAll();
    const double v[] = {0, 0, 0, 0, 50, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        env.Insert(i * 10.0, v[i], TrackEnvLineLinear, 0.5, 0.5, -1);
    EXPECT_EQ(env.DeleteRedundantPoints(0, 1000, 1.0, nullptr, nullptr), 3);
    EXPECT_EQ(times(env), (std::vector<double>{0, 30, 40, 50, 70}));
}

TEST(CTrackEnvelope, SavedChunkLayoutAndRoundTrip)
{
    pvtest::TempDir dir;
    CTrackEnvelope env(0, 10, 2);
    env.RemoveAll();
    env.Insert(0, 2, TrackEnvLineLinear, 0.5, 0.5, -1);
    env.Insert(250.5, 7.5, TrackEnvLineCurve, 0.25, 0.75, -1);
    env.Insert(1000, 1, TrackEnvLineLinear, 0.5, 0.5, -1);
    env.SetCustomFlag(true);
    const std::string path = dir.file("saved.riff");
    enginetest::writeRiff(path, kEnvelopeForm, [&](CRIFF& riff) { EXPECT_TRUE(env.Save(&riff, 17, kEnvelopeChunk)); });

    // The bytes as an independent reader sees them.
    if (pvtest::haveTool("python3"))
    {
        const std::string script =
            "import struct,sys\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "assert d[:4]==b'RIFF' and d[8:12]==b'TEST'\n"
            "cid,size=struct.unpack('<4sI',d[12:20]); c=d[20:20+size]\n"
            "v,val,n,cf,ed=struct.unpack('<diiBB',c[:18])\n"
            "assert cid==b'TEnv' and size==80+56*n and n==3, (cid,size,n)\n"
            "assert v==struct.unpack('<f',struct.pack('<f',1.1))[0] and val==17 and cf==1 and ed==1\n"
            "assert c[18:80]==bytes(62)\n"
            "t,x,lt,py,px=struct.unpack('<ddi4xdd',c[80+56:80+56+40])\n"
            "assert (t,x,lt,py,px)==(250.5,7.5,1,0.25,0.75), (t,x,lt,py,px)\n"
            "assert c[80+56+40:80+112]==bytes(16)\n"
            "print('ok')\n";
        const std::string scriptPath = dir.file("check.py");
        pvtest::writeFile(scriptPath, script);
        EXPECT_EQ(pvtest::capture("python3 '" + scriptPath + "' '" + path + "' 2>&1"), "ok\n");
    }

    CTrackEnvelope back(0, 10, 2);
    unsigned value = 0;
    enginetest::readRiff(path, [&](CRIFF& riff) { EXPECT_TRUE(back.Load(&riff, value, kEnvelopeChunk, 0)); });
    EXPECT_EQ(value, 17u);
    EXPECT_TRUE(back.GetCustomFlag());
    ASSERT_EQ(back.GetNumPoints(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const CTrackEnvelopePoint* a = env.GetPointAtIndex(i);
        const CTrackEnvelopePoint* b = back.GetPointAtIndex(i);
        EXPECT_EQ(a->Time, b->Time);
        EXPECT_EQ(a->Value, b->Value);
        EXPECT_EQ(a->LineType, b->LineType);
        EXPECT_EQ(a->PivotY, b->PivotY);
        EXPECT_EQ(a->PivotX, b->PivotX);
    }
}

TEST(CTrackEnvelope, LoadingRepairsRatherThanRejects)
{
    pvtest::TempDir dir;
    struct Case
    {
        const char* name;
        double version;
        int recordSize;
        std::vector<double> stored;
        int declared;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"equal times are moved apart", kTrackEnvelopeVersion, 56, {0, 0, 5}, 3, {0, 1, 5}},
        {"a first point after 0 gets a point at 0", kTrackEnvelopeVersion, 56, {100, 200}, 2, {0, 100, 200}},
        {"version 1.0 records of 32 bytes", 1.0, 32, {0, 40, 40}, 3, {0, 40, 41}},
        {"a count beyond the chunk reads what is there", kTrackEnvelopeVersion, 56, {0, 10}, 1000, {0, 10}},
        {"a negative count reads nothing", kTrackEnvelopeVersion, 56, {0, 10}, -7, {0}},
        {"an unknown version loads no points", 2.0, 56, {0, 10}, 2, {0}},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> chunk = header(c.version, 9, c.declared, false, true);
        for (size_t i = 0; i < c.stored.size(); ++i)
            addPoint(chunk, c.stored[i], 4.0 + static_cast<double>(i), 0, 0.5, 0.5, c.recordSize);
        unsigned value = 0;
        bool ok = false;
        CTrackEnvelope env = loadChunk(dir, chunk, value, ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(times(env), c.expected) << c.name;
    }

    // The inserted point at 0 copies the first stored point's value.
    std::vector<unsigned char> chunk = header(kTrackEnvelopeVersion, 0, 1, false, false);
    addPoint(chunk, 100, 6.5, 0, 0.5, 0.5, 56);
    unsigned value = 0;
    bool ok = false;
    CTrackEnvelope env = loadChunk(dir, chunk, value, ok);
    ASSERT_EQ(env.GetNumPoints(), 2);
    EXPECT_EQ(env.GetPointAtIndex(0)->Value, 6.5);

    // A missing chunk is a failure, not an empty envelope.
    const std::string empty = dir.file("empty.riff");
    enginetest::writeRiff(empty, kEnvelopeForm, [](CRIFF& riff) { riff.WriteSubChunk(MakeChunkID('n', 'o', 'n', 'e'), "x", 1); });
    CTrackEnvelope none(0, 1, 0);
    enginetest::readRiff(empty, [&](CRIFF& riff) { EXPECT_FALSE(none.Load(&riff, value, kEnvelopeChunk, 0)); });
}

TEST(CTrackEnvelope, BlocksStayFiniteWithPointsCloserThanOneStep)
{
    // Curves are followed along their first step's slope until the next
    // point, so only straight lanes are held to their range here.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> time(0, 20), value(0, 1);
    for (int round = 0; round < 400; ++round)
    {
        const bool curves = round % 2 == 1;
        CTrackEnvelope env(0, 1, 0.5);
        for (int i = 0; i < 8; ++i)
            env.Insert(time(random), value(random), curves && i % 3 == 0 ? TrackEnvLineCurve : TrackEnvLineLinear,
                       value(random), value(random), -1);
        if (round % 5 == 0)
            env.Insert(env.GetPointAtIndex(1)->Time, value(random), TrackEnvLineLinear, 0.5, 0.5, -1); // equal times
        std::vector<float> out(2 * 256);
        env.GetValuesAtRealTimeOffset(time(random) - 2, 1000.0 / 44100, 256, out.data());
        for (float f : out)
        {
            ASSERT_TRUE(std::isfinite(f)) << "round " << round;
            if (!curves)
            {
                ASSERT_TRUE(f > -1e-4f && f < 1.0001f) << "round " << round << ": " << f;
            }
        }
    }
}

TEST(CTrackEnvelope, SplittingACurveKeepsItsShape)
{
    CTrackEnvelope env(0, 1, 0);
    env.RemoveAll();
    env.Insert(0, 0, TrackEnvLineCurve, 0.85, 0.3, -1);
    env.Insert(1000, 1, TrackEnvLineLinear, 0.5, 0.5, -1);
    std::vector<double> before;
    for (int t = 0; t <= 1000; t += 50)
        before.push_back(env.GetValueAtRealTimeOffset(t));

    CTrackEnvelopePoint split, left;
    ASSERT_TRUE(env.FillPointValuesAtTime(400, &split, &left));
    EXPECT_EQ(split.LineType, TrackEnvLineCurve);
    env.GetPointAtIndex(0)->PivotX = left.PivotX;
    env.GetPointAtIndex(0)->PivotY = left.PivotY;
    env.Insert(split);
    for (int t = 0, i = 0; t <= 1000; t += 50, ++i)
        EXPECT_NEAR(env.GetValueAtRealTimeOffset(t), before[static_cast<size_t>(i)], 2e-3) << t;
}
