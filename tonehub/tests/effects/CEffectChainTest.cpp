#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include "fileutil/CRegKey.h"
#include "support/EngineTestSupport.h"
#include "support/TestModules.h"
#include "support/RiffFiles.h"
#include "support/TestEffects.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr DWORD kForm = MakeChunkID('T', 'E', 'S', 'T');
constexpr DWORD kEfxL = MakeChunkID('E', 'f', 'x', 'L');
constexpr DWORD kEfxD = MakeChunkID('E', 'f', 'x', 'D');
constexpr DWORD kTEnv = MakeChunkID('T', 'E', 'n', 'v');

// An effect made in the test itself, with counters for what the chain tells it.
class Probe : public enginetest::TestEffectV3
{
public:
    Probe(const char* name, bool builtIn = false)
        : TestEffectV3(GUID{0x77777777, 0, 0, {0}}, name), mBuiltIn(builtIn)
    {
        ++alive;
    }
    ~Probe() override { --alive; }
    bool IsBuiltInEffect() override { return mBuiltIn; }
    bool IsDone() override { return done; }
    void Reset(bool hard) override { resets += hard ? 10 : 1; }
    void ResetDelayCompensation() override { ++delayResets; }
    void TurnAllNotesOff() override { ++notesOff; }
    void SkipBuffer(int frames, double) override { skipped += frames; }

    static int alive;
    int resets = 0, delayResets = 0, notesOff = 0, skipped = 0;
    bool done = true;

private:
    bool mBuiltIn;
};
int Probe::alive = 0;

template <typename T>
void put(std::vector<unsigned char>& b, size_t offset, const T& value)
{
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

// A current "EfxD" record (2.0, 3.0 or 3.1).
std::vector<unsigned char> record(double version, GUID guid, std::vector<unsigned char> settings, int envelopes = 0,
                                  double volume = 1.0, int declaredSize = -1)
{
    std::vector<unsigned char> r(208 + settings.size(), 0);
    put(r, 0, version);
    put(r, 8, guid);
    put<std::int32_t>(r, 24, 1);
    put(r, 48, volume);
    put<std::int32_t>(r, 72, envelopes);
    put<std::int32_t>(r, 80, -1);
    put<std::int32_t>(r, 84, -1);
    put<std::int32_t>(r, 200, declaredSize >= 0 ? declaredSize : static_cast<int>(settings.size()));
    if (!settings.empty())
        std::memcpy(r.data() + 204, settings.data(), settings.size());
    return r;
}

std::vector<unsigned char> floatBytes(float f)
{
    std::vector<unsigned char> b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

std::vector<unsigned char> envelopeChunk(int parameter, std::vector<std::pair<double, double>> points)
{
    std::vector<unsigned char> c(80 + 56 * points.size(), 0);
    put(c, 0, kTrackEnvelopeVersion);
    put<std::int32_t>(c, 8, parameter);
    put<std::int32_t>(c, 12, static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
    {
        put(c, 80 + 56 * i, points[i].first);
        put(c, 88 + 56 * i, points[i].second);
    }
    return c;
}

class ChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EffectsFactory::DestroyInstance();
        fs::copy_file(enginetest::testModule("tonehubtestgain.fx"), effects.file("gain.fx"));
        fs::copy_file(enginetest::testModule("tonehubtestinstrument.fx"),
                      effects.file("instrument.fx"));
        CRegKey user(HKEY_CURRENT_USER);
        CRegKey* sub = user.CreateSubKey("SOFTWARE\\Orvendale");
        ASSERT_NE(sub, nullptr);
        sub->SetKeyString("Effects Location", effects.path().c_str());
        DeleteRegKey(&sub);
        mixer = enginetest::makeMixer();
        mixer->AddObserver(&recorder);
        EffectsFactory::GetInstance()->ScanAvailableEffects(0, nullptr, false);
        recorder.received.clear();
    }
    void TearDown() override
    {
        mixer->RemoveObserver(&recorder);
        EffectsFactory::DestroyInstance();
    }

    void writeChain(const std::string& path, const std::vector<std::pair<DWORD, std::vector<unsigned char>>>& chunks)
    {
        enginetest::writeRiff(path, kForm, [&](CRIFF& riff) {
            ASSERT_NE(riff.WriteListChunkHeader(kEfxL), 0);
            ASSERT_NE(riff.Descend(), 0);
            for (const auto& [id, data] : chunks)
                ASSERT_NE(riff.WriteSubChunk(id, data.data(), static_cast<DWORD>(data.size())), 0);
            riff.Ascend();
        });
    }

    bool loadChain(const std::string& path, CEffectChain& chain, CMyArrayList* automation)
    {
        bool ok = false;
        enginetest::readRiff(path, [&](CRIFF& riff) {
            ok = chain.LoadInternal(&riff, automation, 0, nullptr, kEfxL, false, nullptr);
        });
        return ok;
    }

    pvtest::IsolatedHome home;
    pvtest::TempDir effects;
    pvtest::TempDir files;
    std::unique_ptr<CPCMMixer> mixer;
    enginetest::NotificationRecorder recorder{{8, 9, 10, 21, 22, 28}};
};

void freeAutomation(CMyArrayList& list)
{
    for (int i = 0; i < list.NumNodes(); ++i)
    {
        auto* a = static_cast<CAutomation*>(list.Index(i));
        delete a->envelope;
        delete a;
    }
    list.RemoveAll();
}
} // namespace

TEST_F(ChainTest, EditingTheChain)
{
    CEffectChain chain(0);
    auto* a = new Probe("A");
    auto* b = new Probe("B");
    auto* c = new Probe("C", true);
    EXPECT_TRUE(chain.Insert(a, 0)); // empty chain: appended
    EXPECT_TRUE(chain.Insert(c, -1));
    EXPECT_TRUE(chain.Insert(b, 1));
    EXPECT_EQ(chain.GetEffect(0), a);
    EXPECT_EQ(chain.GetEffect(1), b);
    EXPECT_EQ(b->GetEffectChain(), &chain);
    EXPECT_EQ(chain.GetEffectByID(c->ID()), c);
    EXPECT_EQ(chain.GetEffectIndexFromEffectID(b->ID()), 1);
    EXPECT_EQ(chain.GetEffectsIndex(nullptr), -1);

    char tip[64];
    chain.GetTooltipText(tip, sizeof(tip));
    EXPECT_STREQ(tip, "A\rB\rC");
    chain.GetTooltipText(tip, 1);
    EXPECT_STREQ(tip, "");
    chain.GetTooltipText(tip, 5); // "A\r" fits, "B\r" does not
    EXPECT_STREQ(tip, "A\r");

    EXPECT_FALSE(chain.Swap(0, 5));
    EXPECT_EQ(recorder.count(28), 0);
    EXPECT_TRUE(chain.Swap(0, 1));
    EXPECT_EQ(chain.GetEffect(0), b);
    ASSERT_EQ(recorder.count(28), 1);
    EXPECT_TRUE(chain.Swap(0, 0)); // nothing to exchange, still reported
    EXPECT_EQ(recorder.count(28), 2);
    EXPECT_EQ(chain.GetEffect(0), b);

    EXPECT_EQ(chain.Detach(7), nullptr);
    EXPECT_FALSE(chain.Remove(3, true, true));
    // A plug-in effect removed without deleting stays alive and sends nothing.
    EXPECT_TRUE(chain.Remove(0, false, false));
    EXPECT_EQ(b->GetEffectChain(), nullptr);
    EXPECT_EQ(recorder.count(21) + recorder.count(22), 0);
    delete b;
    // A built-in effect is always deleted.
    const int before = Probe::alive;
    EXPECT_TRUE(chain.Remove(1, true, false));
    EXPECT_EQ(Probe::alive, before - 1);
    EXPECT_EQ(recorder.count(21), 1);
    EXPECT_EQ(recorder.count(22), 0);
    CAudioEffect* detached = chain.Detach(0);
    EXPECT_EQ(detached, a);
    EXPECT_EQ(chain.NumEffects(), 0);
    delete detached;
}

TEST_F(ChainTest, StateAndMixerNotifications)
{
    const int aliveBefore = Probe::alive;
    auto* a = new Probe("A");
    auto* b = new Probe("B");
    {
        CEffectChain chain(0);
        chain.Insert(a);
        chain.Insert(b);
        b->done = false;
        EXPECT_EQ(chain.GetIsEffectChainDone(), 0);
        b->setActive(false);
        EXPECT_EQ(chain.GetIsEffectChainDone(), 1); // inactive effects do not count
        b->setActive(true);
        chain.SetIsActive(false);
        EXPECT_EQ(chain.GetIsEffectChainDone(), 1);
        EXPECT_FALSE(chain.IsAnythingActive());
        chain.SetIsActive(true);
        EXPECT_TRUE(chain.IsAnythingActive());
        EXPECT_FALSE(chain.ChainWantsMIDI());
        a->SetWantMIDI(true);
        EXPECT_TRUE(chain.ChainWantsMIDI());

        mixer->SendNotification(8, reinterpret_cast<void*>(1));
        mixer->SendNotification(8, nullptr);
        mixer->SendNotification(9, nullptr);
        mixer->SendNotification(10, nullptr);
        EXPECT_EQ(a->resets, 11);
        EXPECT_EQ(b->delayResets, 1);
        EXPECT_EQ(b->notesOff, 1);
        chain.SkipBuffer(128, 0.0, 0);
        EXPECT_EQ(a->skipped, 128);
    }
    // The chain deleted both effects with itself, and no longer listens.
    EXPECT_EQ(Probe::alive, aliveBefore);
    mixer->SendNotification(8, nullptr);
}

TEST_F(ChainTest, SavesAndLoadsItsRecordsWithEnvelopes)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    CEffectChain chain(1);
    auto* gain = dynamic_cast<CAudioEffectV3*>(factory->LoadEffect(enginetest::kTestGainGUID, false));
    auto* instrument = dynamic_cast<CAudioEffectV3*>(factory->LoadEffect(enginetest::kTestInstrumentGUID, false));
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(instrument, nullptr);
    gain->LoadPreset(enginetest::kTestGainLoud);
    gain->SetAutoParameter(0, 1.25f);
    gain->setActive(false);
    gain->SetWindowPosition(30, 40); // its editor is closed: the remembered position is stored
    VirtualInstrumentSettings settings;
    settings.volume = 0.8;
    settings.pan = -0.5;
    settings.lowNote = 36;
    settings.transposition = -12;
    instrument->SetInstrumentSettings(settings);
    chain.Insert(gain);
    chain.Insert(instrument);

    CMyArrayList automation(10);
    auto* lane = new CAutomation();
    lane->effect = gain;
    lane->parameter = 0;
    lane->envelope = new CTrackEnvelope(0, 2, 1);
    lane->envelope->Insert(500, 0.5, TrackEnvLineLinear, 0.5, 0.5, -1);
    automation.AppendToTail(lane, 0);

    const std::string path = files.file("chain.riff");
    enginetest::writeRiff(path, kForm, [&](CRIFF& riff) { EXPECT_TRUE(chain.SaveInternal(&riff, &automation, nullptr, kEfxL)); });

    // The record sizes as an independent reader sees them.
    if (pvtest::haveTool("python3"))
    {
        const std::string script =
            "import struct,sys\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "assert d[8:12]==b'TEST' and d[12:16]==b'LIST' and d[20:24]==b'EfxL'\n"
            "end=20+struct.unpack('<I',d[16:20])[0]; p=24; out=[]\n"
            "while p<end:\n"
            "  cid,size=struct.unpack('<4sI',d[p:p+8]); c=d[p+8:p+8+size]\n"
            "  if cid==b'EfxD':\n"
            "    v,=struct.unpack('<d',c[:8]); n,=struct.unpack('<i',c[200:204])\n"
            "    assert v==3.1 and size==208+n and c[204+n:]==bytes(4), (v,size,n)\n"
            "    out.append('EfxD%d/%s'%(n,c[88:152].split(b'\\0')[0].decode()))\n"
            "  else: out.append(cid.decode()+str(size))\n"
            "  p+=8+size+(size&1)\n"
            "print(' '.join(out))\n";
        pvtest::writeFile(files.file("walk.py"), script);
        EXPECT_EQ(pvtest::capture("python3 '" + files.file("walk.py") + "' '" + path + "' 2>&1"),
                  "EfxD4/Test Gain TEnv192 EfxD12/Test Instrument\n");
    }

    CEffectChain back(1);
    CMyArrayList loadedLanes(10);
    ASSERT_TRUE(loadChain(path, back, &loadedLanes));
    ASSERT_EQ(back.NumEffects(), 2);
    auto* gainBack = dynamic_cast<CAudioEffectV3*>(back.GetEffect(0));
    auto* instrumentBack = dynamic_cast<CAudioEffectV3*>(back.GetEffect(1));
    ASSERT_NE(gainBack, nullptr);
    ASSERT_NE(instrumentBack, nullptr);
    EXPECT_NE(gainBack, gain);
    EXPECT_EQ(gainBack->GetAutoParameterValue(0), 1.25f);
    EXPECT_FALSE(gainBack->isActive());
    EXPECT_EQ(gainBack->GetLastPreset(), enginetest::kTestGainLoud);
    EXPECT_EQ(gainBack->GetWindowX(), 30);
    EXPECT_EQ(gainBack->GetWindowY(), 40);
    EXPECT_EQ(instrumentBack->GetWindowX(), -1);
    const VirtualInstrumentSettings s = instrumentBack->GetInstrumentSettings();
    EXPECT_EQ(s.volume, 0.8); // a 3.1 record is taken as it is
    EXPECT_EQ(s.pan, -0.5);
    EXPECT_EQ(s.lowNote, 36);
    EXPECT_EQ(s.highNote, 127);
    EXPECT_EQ(s.transposition, -12);
    ASSERT_EQ(loadedLanes.NumNodes(), 1);
    auto* loaded = static_cast<CAutomation*>(loadedLanes.Index(0));
    EXPECT_EQ(loaded->effect, gainBack);
    EXPECT_EQ(loaded->parameter, 0u);
    EXPECT_EQ(loaded->envelope->GetNumPoints(), 2);
    EXPECT_EQ(loaded->envelope->GetMaxValue(), 2.0);
    EXPECT_EQ(loaded->envelope->GetStartValue(), 1.25); // the parameter's current value
    freeAutomation(automation);
    freeAutomation(loadedLanes);
}

TEST_F(ChainTest, OlderCorruptAndUnknownRecords)
{
    std::vector<unsigned char> v1(52 + 4, 0);
    put(v1, 0, 1.0);
    put(v1, 12, enginetest::kTestGainGUID);
    put<std::int32_t>(v1, 28, 0);
    put<std::int32_t>(v1, 48, 4);
    const auto g = floatBytes(0.5f);
    std::memcpy(v1.data() + 52, g.data(), 4);

    const std::string path = files.file("old.riff");
    writeChain(path, {
                         {kEfxD, v1},
                         {kEfxD, record(3.0, enginetest::kTestInstrumentGUID, std::vector<unsigned char>(12, 0), 0, 0.8)},
                         {kEfxD, record(2.5, enginetest::kTestGainGUID, floatBytes(1.5f))},
                         {kEfxD, record(3.1, enginetest::kTestGainGUID, floatBytes(1.5f), 0, 1.0, 5000)},
                         {kEfxD, record(3.1, GUID{5, 5, 5, {5}}, {})},
                         // Three envelopes announced, one present: the next record still loads.
                         {kEfxD, record(3.1, enginetest::kTestGainGUID, floatBytes(0.75f), 3)},
                         {kTEnv, envelopeChunk(0, {{0, 1}, {100, 2}})},
                         {kEfxD, record(3.1, enginetest::kTestGainGUID, floatBytes(1.75f))},
                         {MakeChunkID('J', 'U', 'N', 'K'), {1, 2, 3}},
                         {kEfxD, record(2.0, enginetest::kTestInstrumentGUID, std::vector<unsigned char>(12, 0), 0, 0.8)},
                     });
    CEffectChain chain(0);
    CMyArrayList lanes(10);
    ASSERT_TRUE(loadChain(path, chain, &lanes));
    ASSERT_EQ(chain.NumEffects(), 5);
    auto value = [&](int i) { return dynamic_cast<CAudioEffectV2*>(chain.GetEffect(i))->GetAutoParameterValue(0); };
    EXPECT_EQ(value(0), 0.5f);
    EXPECT_FALSE(chain.GetEffect(0)->isActive());
    auto* old = dynamic_cast<CAudioEffectV2*>(chain.GetEffect(1));
    EXPECT_EQ(old->GetInstrumentSettings().volume, 0.4); // 3.0 record of this instrument: halved
    EXPECT_EQ(value(2), 0.75f);
    EXPECT_EQ(value(3), 1.75f);
    auto* older = dynamic_cast<CAudioEffectV2*>(chain.GetEffect(4));
    EXPECT_EQ(older->GetInstrumentSettings().volume, 0.4);
    ASSERT_EQ(lanes.NumNodes(), 1);
    EXPECT_EQ(static_cast<CAutomation*>(lanes.Index(0))->effect, chain.GetEffect(2));
    freeAutomation(lanes);

    // A record cut short ends the walk; what loaded before stays.
    const std::string cut = files.file("cut.riff");
    std::vector<unsigned char> tooShort = record(3.1, enginetest::kTestGainGUID, floatBytes(1.0f));
    writeChain(cut, {{kEfxD, record(3.1, enginetest::kTestGainGUID, floatBytes(0.5f))}, {kEfxD, tooShort}});
    std::string bytes = pvtest::readFile(cut);
    bytes.resize(bytes.size() - 100); // the second record loses its tail
    pvtest::writeFile(cut, bytes);
    CEffectChain partial(0);
    EXPECT_TRUE(loadChain(cut, partial, nullptr));
    EXPECT_EQ(partial.NumEffects(), 1);

    // A chain of another form type is refused.
    CEffectChain other(0);
    bool ok = true;
    enginetest::readRiff(path, [&](CRIFF& riff) {
        ok = other.LoadInternal(&riff, nullptr, 0, nullptr, MakeChunkID('X', 'X', 'X', 'X'), false, nullptr);
    });
    EXPECT_FALSE(ok);
}

TEST_F(ChainTest, CopyChainMakesNewInstances)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    CEffectChain source(0), target(0);
    auto* gain = dynamic_cast<CAudioEffectV2*>(factory->LoadEffect(enginetest::kTestGainGUID, false));
    ASSERT_NE(gain, nullptr);
    gain->SetAutoParameter(0, 0.3f);
    gain->setActive(false);
    source.Insert(gain);
    source.SetLastSelectedChain(enginetest::kTestGainLoud);
    target.Insert(new Probe("old"));
    EXPECT_FALSE(target.CopyChain(nullptr));
    EXPECT_TRUE(target.CopyChain(&source));
    ASSERT_EQ(target.NumEffects(), 1);
    auto* copy = dynamic_cast<CAudioEffectV2*>(target.GetEffect(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, gain);
    EXPECT_EQ(copy->GetAutoParameterValue(0), 0.3f);
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->GetEffectChain(), &target);
    EXPECT_EQ(target.GetLastSelectedChain(), enginetest::kTestGainLoud);
}

// A chain the fuzzer found: its "EfxD" record claims 4 GB in a 136-byte file
// (testdata/tonehub/). The load stops at that record, keeps what came before
// (here nothing) and takes no memory for it.
TEST_F(ChainTest, RecordLargerThanTheFileEndsTheLoad)
{
    CEffectChain chain(0);
    EXPECT_TRUE(loadChain(pvtest::testDataDir() + "/tonehub/huge-record.efx", chain, nullptr));
    EXPECT_EQ(chain.NumEffects(), 0);
}
