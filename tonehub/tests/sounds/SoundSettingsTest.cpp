// Processing settings of an audio-file sound: the normalisation factor from its
// peaks, the "pcmc" playback-settings chunk of older projects, the "envc"
// envelope chunk, the envelopes of older projects and the track-detection
// entry on the sound.
#include "sounds/SoundTestSupport.h"
#include "support/EngineTestSupport.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CMap.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/TrackDetection.h"
#include "tonehub/tempo/CEnvelope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace soundtest;

namespace
{
constexpr DWORD kPcmc = MakeChunkID('p', 'c', 'm', 'c');
constexpr DWORD kNext = MakeChunkID('n', 'e', 'x', 't');

std::string Pcmc(double version, double rate, bool correct, double pitch, size_t size = 32)
{
    std::string s(32, '\0');
    std::memcpy(&s[0], &version, 8);
    std::memcpy(&s[8], &rate, 8);
    s[16] = correct ? 1 : 0;
    s[17] = 0x55; // reserved bytes are not read
    std::memcpy(&s[24], &pitch, 8);
    s.resize(size, '\0');
    return s;
}

// A tree holding one chunk and a following "next" chunk; the reader stands on the first.
struct Tree
{
    explicit Tree(DWORD id, const std::string& bytes)
    {
        stream = new CMemObj();
        stream->Create();
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        writer.WriteSubChunk(id, bytes.data(), static_cast<DWORD>(bytes.size()));
        writer.WriteSubChunk(kNext, "ab", 2);
        writer.Close();
        stream->Seek(0, 0);
        _chunkInfo header;
        EXPECT_EQ(reader.Open(stream, &header), 1);
    }
    ~Tree()
    {
        reader.Close();
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
    }
    DWORD current() const
    {
        _subChunk c{};
        reader.GetCurrentChunkInfo(nullptr, &c);
        return c.chunkID;
    }
    CMemObj* stream;
    CRIFF reader;
};

class EnvelopeWriter : public CPCMSound
{
public:
    using CPCMSound::WriteSingleEnvelope;
};

class SoundSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pvtest::haveTool("sox"))
            GTEST_SKIP() << "sox is not installed";
    }

    // A stereo 16-bit sine whose samples reach the given level.
    std::string sine(const std::string& name, double level)
    {
        const std::string path = engine.file(name);
        MustRun("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 1 sine 440 vol " + std::to_string(level));
        return path;
    }

    SoundEngineFixture engine;
};
} // namespace

TEST_F(SoundSettings, NormalisationFactorFromThePeaks)
{
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(sine("s.wav", 0.45).c_str(), 0, 0), 1);
    ASSERT_NE(sound.GetNewPeaks(), nullptr);
    EXPECT_NEAR(sound.CalculateNormalizedVolume(0.9), 2.0, 0.01);
    EXPECT_NEAR(sound.CalculateNormalizedVolume(0.45), 1.0, 0.005);

    // Silence has peaks of 0; a quick load has none.
    CPCMSound silent;
    const std::string quiet = engine.file("q.wav");
    {
        const std::string bytes = WaveFile(PcmFmt(1, 2, 44100, 16), {{"data", std::string(44100 * 2, '\0')}});
        FILE* f = std::fopen(quiet.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(silent.EasyLoad(quiet.c_str(), 0, 0), 1);
    EXPECT_EQ(silent.CalculateNormalizedVolume(0.9), 1.0);
    CPCMSound quick;
    ASSERT_EQ(quick.EasyLoad(sine("k.wav", 0.45).c_str(), 1, 0), 1);
    if (quick.GetNewPeaks() == nullptr)
    {
        EXPECT_EQ(quick.CalculateNormalizedVolume(0.9), 1.0);
    }
    EXPECT_EQ(CPCMSound().CalculateNormalizedVolume(0.9), 1.0);
}

TEST_F(SoundSettings, PlaybackSettingsChunk)
{
    struct Case
    {
        const char* name;
        DWORD id;
        std::string bytes;
        int result;
        double rate;
        bool correct;
        double pitch;
        DWORD after; // chunk the reader then stands on
    };
    const Case cases[] = {
        {"version 1.0 sets the rate only", kPcmc, Pcmc(1.0, 0.5, false, 3.0), 1, 0.5, true, 0.0, kNext},
        {"version 1.1 sets all three", kPcmc, Pcmc(1.1, 1.5, false, -2.0), 1, 1.5, false, -2.0, kNext},
        {"version 1.2 changes nothing", kPcmc, Pcmc(1.2, 1.5, false, -2.0), 1, 1.0, true, 0.0, kNext},
        {"version 1.0 in its first 16 bytes", kPcmc, Pcmc(1.0, 0.75, false, 0.0, 16), 1, 0.75, true, 0.0, kNext},
        {"version 1.1 cut short", kPcmc, Pcmc(1.1, 1.5, false, -2.0, 20), 1, 1.0, true, 0.0, kNext},
        {"too short for a version", kPcmc, Pcmc(1.0, 1.5, false, 0.0, 8), 0, 1.0, true, 0.0, kNext},
        {"another chunk", MakeChunkID('e', 'n', 'v', 'c'), Pcmc(1.0, 0.5, false, 0.0), 0, 1.0, true, 0.0,
         MakeChunkID('e', 'n', 'v', 'c')},
    };
    const std::string path = sine("p.wav", 0.5);
    for (const Case& c : cases)
    {
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
        FakeClipBuffer* clip = ClipOf(sound);
        ASSERT_NE(clip, nullptr);
        clip->rate = 1.0;
        clip->ratePitchCorrect = true;
        clip->pitchShift = 0.0;
        Tree tree(c.id, c.bytes);
        EXPECT_EQ(sound.ReadOtherData(&tree.reader), c.result) << c.name;
        EXPECT_EQ(clip->rate, c.rate) << c.name;
        EXPECT_EQ(clip->ratePitchCorrect, c.correct) << c.name;
        EXPECT_EQ(clip->pitchShift, c.pitch) << c.name;
        EXPECT_EQ(tree.current(), c.after) << c.name;
    }

    // Without a clip buffer the chunk is passed over.
    CPCMSound empty;
    Tree tree(kPcmc, Pcmc(1.1, 2.0, false, 1.0));
    EXPECT_EQ(empty.ReadOtherData(&tree.reader), 1);
    EXPECT_EQ(tree.current(), kNext);
}

TEST(SoundEnvelopeChunk, PointsAndReservedSpace)
{
    CEnvelope envelope(10000.0, 0.0, 2.0, 1.0, 1.0);
    envelope.Insert(250.0, 0.25, 0, EnvLineLinear, 0.5, 0.5, true);
    envelope.Insert(4000.5, 1.75, 0, EnvLineLinear, 0.5, 0.5, true);
    const int n = envelope.GetNumPoints();
    ASSERT_GE(n, 2);

    auto* stream = new CMemObj();
    stream->Create();
    CRIFF writer;
    writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
    EnvelopeWriter sound;
    EXPECT_EQ(sound.WriteSingleEnvelope(&writer, 5, &envelope), 1);
    EXPECT_EQ(sound.WriteSingleEnvelope(&writer, 1, nullptr), 1); // nothing written
    writer.WriteSubChunk(kNext, "ab", 2);
    writer.Close();

    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    ASSERT_EQ(reader.Open(stream, &header), 1);
    _subChunk current{};
    reader.GetCurrentChunkInfo(nullptr, &current);
    ASSERT_EQ(current.chunkID, MakeChunkID('e', 'n', 'v', 'c'));
    ASSERT_EQ(current.chunkSize, 16u + 40u * static_cast<unsigned>(n));
    std::vector<BYTE> block(current.chunkSize);
    ASSERT_EQ(reader.ReadCurrentSubChunk(block.data(), static_cast<int>(block.size())),
              static_cast<int>(block.size()));
    double version = 0.0;
    std::int32_t type = 0;
    std::uint32_t count = 0;
    std::memcpy(&version, &block[0], 8);
    std::memcpy(&type, &block[8], 4);
    std::memcpy(&count, &block[12], 4);
    EXPECT_EQ(version, 1.0);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(count, static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; ++i)
    {
        double t = 0.0, v = 0.0;
        std::memcpy(&t, &block[16 + 16 * i], 8);
        std::memcpy(&v, &block[24 + 16 * i], 8);
        EXPECT_EQ(t, envelope.GetPointAtIndex(i)->Time) << i;
        EXPECT_EQ(v, envelope.GetPointAtIndex(i)->Value) << i;
    }
    for (size_t i = 16 + 16 * static_cast<size_t>(n); i < block.size(); ++i)
        ASSERT_EQ(block[i], 0) << "reserved byte " << i;
    ASSERT_EQ(reader.SeekToNextChunk(), 1);
    reader.GetCurrentChunkInfo(nullptr, &current);
    EXPECT_EQ(current.chunkID, kNext);
    reader.Close();
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
}

TEST_F(SoundSettings, TrackDetectionOnTheSound)
{
    // One second of tone, a second of silence, one second of tone.
    const std::string path = engine.file("t.wav");
    MustRun("sox -n -r 44100 -c 1 -b 16 '" + path + "' synth 1 sine 1000 pad 0 1 repeat 1");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1);
    ASSERT_NE(sound.GetNewPeaks(), nullptr);
    std::vector<TrackInfo>* tracks = sound.AutoCreateMarkersBasedOnSound(-1, -1, 10, 0.5 / 60, 500);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_EQ((*tracks)[0].startTime, 0);
    EXPECT_GT((*tracks)[0].stopTime, 1000);
    EXPECT_LT((*tracks)[1].startTime, 2000);
    EXPECT_GE((*tracks)[1].startTime, (*tracks)[0].stopTime);
    EXPECT_GT((*tracks)[1].stopTime, 2500);
}

namespace
{
// Envelopes need the mixer's clip buffers, which own the envelope objects.
class LegacyEnvelopes : public SoundSettings
{
protected:
    void SetUp() override
    {
        SoundSettings::SetUp();
        if (IsSkipped())
            return;
        mixer = enginetest::makeMixer(44100);
        SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
        const std::string path = engine.file("two.wav");
        MustRun("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 2 sine 440 vol 0.5");
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
        clip = dynamic_cast<CClipAudioBuffer*>(sound.GetClipBuffer());
        ASSERT_NE(clip, nullptr);
    }

    static std::vector<std::pair<double, double>> Points(CEnvelope* e)
    {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < e->GetNumPoints(); ++i)
            out.emplace_back(e->GetPointAtIndex(i)->Time, e->GetPointAtIndex(i)->Value);
        return out;
    }

    static std::string Envc(std::uint32_t type, const std::vector<std::pair<double, double>>& points,
                            std::uint32_t count)
    {
        std::string s(16 + 40 * points.size(), '\0');
        const double version = 1.0;
        std::memcpy(&s[0], &version, 8);
        std::memcpy(&s[8], &type, 4);
        std::memcpy(&s[12], &count, 4);
        for (size_t i = 0; i < points.size(); ++i)
        {
            std::memcpy(&s[16 + 16 * i], &points[i].first, 8);
            std::memcpy(&s[24 + 16 * i], &points[i].second, 8);
        }
        return s;
    }

    std::unique_ptr<CPCMMixer> mixer;
    CPCMSound sound;
    CClipAudioBuffer* clip = nullptr;
};
} // namespace

TEST_F(LegacyEnvelopes, EnvelopeListChunks)
{
    const double end = sound.Length(0, 0.0, 0) + sound.GetVirtualTimeStart();
    ASSERT_NEAR(end, 2000.0, 1.0);
    auto* stream = new CMemObj();
    stream->Create();
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        writer.WriteSubChunk(MakeChunkID('s', 'r', 'e', 'f'), "x", 1);
        ASSERT_EQ(writer.WriteListChunkHeader(MakeChunkID('e', 'n', 'v', 'l')), 1);
        ASSERT_EQ(writer.Descend(), 1);
        const auto put = [&](const std::string& b) {
            writer.WriteSubChunk(MakeChunkID('e', 'n', 'v', 'c'), b.data(), static_cast<DWORD>(b.size()));
        };
        // The last volume point lies past the end; the pan chunk claims more points than it holds.
        put(Envc(0, {{0.0, 0.5}, {1000.0, 1.0}, {9000.0, 0.25}}, 3));
        put(Envc(1, {{250.0, -0.5}}, 10));
        put(Envc(2, {{10.0, 3.0}}, 1));
        put(std::string(8, '\0'));
        writer.Ascend();
        writer.WriteSubChunk(kNext, "ab", 2);
        writer.Close();
    }
    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    ASSERT_EQ(reader.Open(stream, &header), 1);
    EXPECT_EQ(sound.ReadEnvelopesNew(&reader), 1);
    EXPECT_EQ(Points(clip->GetVolumeEnv()),
              (std::vector<std::pair<double, double>>{{0.0, 0.5}, {1000.0, 1.0}, {end, 0.25}}));
    EXPECT_EQ(Points(clip->GetPanEnv()), (std::vector<std::pair<double, double>>{{250.0, -0.5}}));
    EXPECT_EQ(reader.LevelsDown(), 0);

    // The reader stands on the list again: "next" is no list, and then nothing follows.
    EXPECT_EQ(sound.ReadEnvelopesNew(&reader), 0);
    EXPECT_EQ(sound.ReadEnvelopesNew(&reader), 0);
    // An "envl" list that does not follow the current chunk is not looked for.
    reader.SeekToLevelBeginning();
    ASSERT_EQ(reader.SeekToNextChunk(), 1);
    EXPECT_EQ(sound.ReadEnvelopesNew(&reader), 0);
    reader.Close();
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
}

TEST_F(LegacyEnvelopes, EventMapChunk)
{
    sound.SetVirtualTimeStart(100.0, 1, 1);
    const double start = sound.GetVirtualTimeStart();
    CMap map;
    map.AddSimpleEvent(kMapVolume, 0, 0.8);
    map.AddSimpleEvent(kMapVolume, 500, 0.2);
    map.AddSimpleEvent(kMapPan, 300, 0.4);
    map.AddSimpleEvent(kMapRate, 0, 1.5);
    auto* stream = new CMemObj();
    stream->Create();
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        writer.WriteSubChunk(MakeChunkID('s', 'r', 'e', 'f'), "x", 1);
        ASSERT_EQ(map.WriteMap(&writer), 1);
        writer.Close();
    }
    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    ASSERT_EQ(reader.Open(stream, &header), 1);
    EXPECT_EQ(sound.ReadEnvelopes(&reader), 1);
    EXPECT_EQ(Points(clip->GetVolumeEnv()),
              (std::vector<std::pair<double, double>>{{start, 0.8}, {start + 500, 0.2}}));
    EXPECT_EQ(Points(clip->GetPanEnv()), (std::vector<std::pair<double, double>>{{start + 300, 0.4}}));
    EXPECT_EQ(clip->GetRate(), 1.5);
    reader.Close();
    CRefObj* holder = stream;
    DeleteRefObject(&holder);

    // A level without an event map reads nothing.
    Tree tree(kPcmc, Pcmc(1.0, 1.0, false, 0.0));
    EXPECT_EQ(sound.ReadEnvelopes(&tree.reader), 0);
}

namespace
{
// The "sndc" list an older project stored a sound in.
void WriteLegacyList(CRIFF& writer, const std::string& reference, bool withSettings)
{
    writer.WriteListChunkHeader(MakeChunkID('s', 'n', 'd', 'c'));
    writer.Descend();
    CAudioAtom atom;
    atom.Save(&writer, 0);
    std::string sref(260, '\0');
    std::memcpy(&sref[0], reference.data(), reference.size());
    writer.WriteSubChunk(MakeChunkID('s', 'r', 'e', 'f'), sref.data(), 260);
    writer.WriteListChunkHeader(MakeChunkID('e', 'n', 'v', 'l'));
    writer.Descend();
    std::string envc(16 + 40, '\0');
    const double version = 1.0, time = 500.0, value = 0.5;
    const std::uint32_t count = 1;
    std::memcpy(&envc[0], &version, 8);
    std::memcpy(&envc[12], &count, 4);
    std::memcpy(&envc[16], &time, 8);
    std::memcpy(&envc[24], &value, 8);
    writer.WriteSubChunk(MakeChunkID('e', 'n', 'v', 'c'), envc.data(), static_cast<DWORD>(envc.size()));
    writer.Ascend();
    if (withSettings)
    {
        const std::string pcmc = Pcmc(1.1, 1.25, false, 2.0);
        writer.WriteSubChunk(kPcmc, pcmc.data(), 32);
    }
    writer.Ascend();
}

// A project file holding one "sndc" list and a chunk after it.
std::string LegacyProject(const std::string& folder, const std::string& reference, bool withSettings)
{
    auto* stream = new CMemObj();
    stream->Create();
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        WriteLegacyList(writer, reference, withSettings);
        writer.WriteSubChunk(kNext, "ab", 2);
        writer.Close();
    }
    std::vector<char> bytes(static_cast<size_t>(stream->Size()));
    stream->Seek(0, 0);
    stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
    const std::string path = folder + "/project.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
} // namespace

TEST_F(LegacyEnvelopes, LegacySoundList)
{
    const std::string folder = engine.file("");
    const std::string wav = engine.file("two.wav");
    struct Case
    {
        const char* name;
        std::string reference;
        bool settings;
        int result;
    };
    const Case cases[] = {
        {"absolute path with settings", wav, true, 1},
        {"path relative to the project", "two.wav", false, 1},
        {"missing file", folder + "/gone.wav", true, 0},
        {"empty path", "", true, 0},
    };
    for (const Case& c : cases)
    {
        const std::string project = LegacyProject(folder, c.reference, c.settings);
        auto* file = new CFileObj();
        ASSERT_NE(file->Open(project.c_str(), 0, 0), 0);
        CRIFF reader;
        _chunkInfo header;
        ASSERT_EQ(reader.Open(file, &header), 1);
        CPCMSound loaded;
        EXPECT_EQ(loaded.Load(&reader, 0, 0, 0, 0, 0, nullptr, nullptr), c.result) << c.name;
        _subChunk current{};
        reader.GetCurrentChunkInfo(nullptr, &current);
        EXPECT_EQ(current.chunkID, kNext) << c.name;
        EXPECT_EQ(reader.LevelsDown(), 0) << c.name;
        if (c.result == 1)
        {
            auto* buffer = dynamic_cast<CClipAudioBuffer*>(loaded.GetClipBuffer());
            ASSERT_NE(buffer, nullptr) << c.name;
            EXPECT_EQ(Points(buffer->GetVolumeEnv()), (std::vector<std::pair<double, double>>{{500.0, 0.5}}))
                << c.name;
            EXPECT_EQ(buffer->GetRate(), c.settings ? 1.25 : 1.0) << c.name;
            EXPECT_EQ(buffer->GetPitchShift(), c.settings ? 2.0 : 0.0) << c.name;
            EXPECT_NEAR(loaded.Length(0, 0.0, 0), 2000.0, 1.0) << c.name;
        }
        else
        {
            EXPECT_FALSE(loaded.IsValid()) << c.name;
        }
        reader.Close();
        CRefObj* holder = file;
        DeleteRefObject(&holder);
    }
}

namespace
{
// Counts the blocks the noise print is taught.
class PrintCountingClip : public CClipAudioBuffer
{
public:
    using CClipAudioBuffer::CClipAudioBuffer;
    void AddToNoiseReductionNoisePrint(float* frames, int count) override
    {
        fed.push_back(count);
        CClipAudioBuffer::AddToNoiseReductionNoisePrint(frames, count);
    }
    std::vector<int> fed;
};

IClipAudioBuffer* MakeCountingClip(int frames, double span, int sizeType, bool withoutFilters)
{
    return new PrintCountingClip(frames, span, static_cast<BufferSizeType>(sizeType), withoutFilters);
}
} // namespace

TEST_F(LegacyEnvelopes, NoisePrintInWholeBlocks)
{
    SetClipAudioBufferFactory(&MakeCountingClip);
    CPCMSound noisy;
    const std::string path = engine.file("noise.wav");
    MustRun("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 2 whitenoise vol 0.1");
    ASSERT_EQ(noisy.EasyLoad(path.c_str(), 1, 0), 1);
    auto* counting = dynamic_cast<PrintCountingClip*>(noisy.GetClipBuffer());
    ASSERT_NE(counting, nullptr);

    // 44100 frames: five whole blocks of 8192, the rest unused.
    noisy.FeedNoisePrint(0, 1000);
    EXPECT_EQ(counting->fed, (std::vector<int>{8192, 8192, 8192, 8192, 8192}));
    // 4410 frames: less than one block.
    counting->fed.clear();
    noisy.FeedNoisePrint(500, 600);
    EXPECT_TRUE(counting->fed.empty());
}

namespace
{
// An item that stores itself as an older project's sound list.
class LegacyItem : public CAudioAtom
{
public:
    explicit LegacyItem(std::string reference) : mReference(std::move(reference)) {}
    int Save(CRIFF* riff, int) override
    {
        WriteLegacyList(*riff, mReference, true);
        return 1;
    }

private:
    std::string mReference;
};
} // namespace

TEST_F(LegacyEnvelopes, LegacySoundListsInAGroup)
{
    CSoundGroup root;
    const std::string references[] = {engine.file("two.wav"), engine.file("gone.wav"), engine.file("two.wav")};
    double offset = 1000.0;
    for (const std::string& reference : references)
    {
        auto* item = new LegacyItem(reference);
        root.AddSubAtom(item, offset, 0, 0);
        item->DecReference();
        offset += 5000.0;
    }
    auto* stream = new CMemObj();
    stream->Create();
    {
        CRIFF writer;
        ASSERT_EQ(writer.Create(stream, MakeChunkID('t', 'e', 's', 't')), 1);
        ASSERT_EQ(root.Save(&writer, 0), 1);
        writer.Close();
    }
    stream->Seek(0, 0);
    CRIFF reader;
    ASSERT_EQ(reader.Open(stream, nullptr), 1);
    CSoundGroup loaded;
    EXPECT_EQ(loaded.Load(&reader, 0, 0, 0, 0, 0, nullptr, nullptr), 1);
    // The sound whose file is missing is left out; the one after it still loads.
    ASSERT_EQ(loaded.NumAtoms(), 2);
    for (int i = 0; i < 2; ++i)
    {
        CAudioAtom* item = loaded.GetAtom(i, nullptr);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->Type(), kAtomTypePCMSound);
        auto* buffer = dynamic_cast<CClipAudioBuffer*>(static_cast<CPCMSound*>(item)->GetClipBuffer());
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetRate(), 1.25) << i;
    }
    reader.Close();
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
}

// Far starts from a damaged clip stop at the largest byte offset, keeping their sign.
TEST_F(LegacyEnvelopes, FarVirtualStartsStayInRange)
{
    const struct
    {
        double start;
        int sign;
    } cases[] = {{100.0, 1}, {7.13624e44, 1}, {2.70996e191, 1}, {-1.0e300, -1}};
    for (const auto& c : cases)
    {
        sound.SetVirtualTimeStart(c.start, 1, 1);
        const LONG at = sound.GetVirtualDataStart();
        EXPECT_EQ(at > 0 ? 1 : at < 0 ? -1 : 0, c.sign) << c.start;
    }
}
