// The master effect chain in the project file, read into and written from the
// engine's chain: effects with their settings, a plug-in that is missing or
// disabled here kept byte for byte in its place, the crash record around each
// plug-in load.
#include "CProject.h"
#include "PluginLoadCrash.h"
#include "ProjectEffectChain.h"
#include "ProjectFileIO.h"
#include "ProjectTestSupport.h"

#include "fileutil/CRegKey.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

using namespace projtest;

namespace
{
// The test modules the engine's own tests build: a gain effect with presets.
const GUID kGain = {0x6a3c1f20, 0x1b2c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6}};
const GUID kGainLoud = {0x6a3c1f21, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kGone = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

template <typename T>
void Put(std::vector<BYTE>& b, size_t at, const T& v)
{
    std::memcpy(b.data() + at, &v, sizeof(T));
}

// The record of an effect whose plug-in is not installed here, with one envelope.
std::vector<BYTE> ForeignRecord()
{
    std::vector<BYTE> r(464 + 6, 0);
    Put<double>(r, 0, 10.0);
    Put<GUID>(r, 8, kGone);
    Put<std::int32_t>(r, 24, 1);
    Put<std::int32_t>(r, 72, 1);
    std::memcpy(&r[88], "Gone Reverb", 11);
    Put<std::int32_t>(r, 460, 6);
    std::memcpy(&r[464], "abcdef", 6);
    return r;
}

class Plugins : public IPluginAvailability
{
public:
    bool gainEnabled = true;
    bool safeMode = false;
    bool IsEnabled(const GUID& id) override { return !(id == kGain) || gainEnabled; }
    std::string NameOf(const GUID& id) override { return id == kGain ? "Test Gain" : ""; }
    bool IsCrashRecordExempt(const GUID&) override { return false; }
    bool RunsInSafeMode(const GUID&) override { return safeMode; }
};

class Missing : public Observer
{
public:
    std::vector<std::string> names;
    void Notify(int message, void* data, Observable*) override
    {
        if (message == kNotifyEffectMissing)
            names.push_back(data != nullptr ? static_cast<const char*>(data) : "(none)");
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, kNotifyEffectMissing, -1); }
};

struct ChainFixture : public ::testing::Test
{
    ChainFixture()
    {
        EffectsFactory::DestroyInstance();
        effects = dir / "effects";
        std::filesystem::create_directories(effects);
        std::filesystem::copy_file(std::string(PV_TEST_FX_DIR) + "/tonehubtestgain.fx", effects + "/gain.fx");
        CRegKey user(HKEY_CURRENT_USER);
        CRegKey* sub = user.CreateSubKey("SOFTWARE\\Orvendale");
        sub->SetKeyString("Effects Location", effects.c_str());
        DeleteRegKey(&sub);
        EffectsFactory::GetInstance()->ScanAvailableEffects(0, nullptr, false);
    }
    ~ChainFixture() override { EffectsFactory::DestroyInstance(); }

    CAudioEffect* Gain() { return EffectsFactory::GetInstance()->LoadEffect(kGain, false); }

    TempDir dir;
    std::string effects;
};

std::vector<DWORD> Ids(const std::vector<CRawChunk>& chunks)
{
    std::vector<DWORD> ids;
    for (const CRawChunk& c : chunks)
        ids.push_back(c.id);
    return ids;
}
} // namespace

TEST_F(ChainFixture, MissingPluginIsKeptInItsPlaceAcrossLoadAndSave)
{
    // A file whose master chain holds gain (loud), a foreign effect with its envelope, gain (off).
    CEffectChain source(0);
    CAudioEffect* loud = Gain();
    ASSERT_NE(loud, nullptr);
    loud->LoadPreset(kGainLoud);
    CAudioEffect* off = Gain();
    off->setActive(false);
    source.Insert(loud);
    source.Insert(off);
    std::vector<CRawChunk> children;
    ASSERT_TRUE(EffectChainToChunks(&source, nullptr, nullptr, FOURCC_EFFECT_LIST, nullptr, children));
    ASSERT_EQ(Ids(children), (std::vector<DWORD>{FOURCC_EFFECT_INFO, FOURCC_EFFECT_DATA, FOURCC_EFFECT_DATA}));
    EXPECT_EQ(children[1].data.size(), 464u + children[1].data[460]);
    const CRawChunk foreign{FOURCC_EFFECT_DATA, ForeignRecord()};
    const CRawChunk envelope{FOURCC_ENVELOPE, std::vector<BYTE>(80, 7)};
    children.insert(children.begin() + 2, {foreign, envelope});
    CProjectFileData file;
    file.masterChain = children;
    const std::string first = dir / "first.plv10";
    std::string error;
    ASSERT_TRUE(SaveProjectFile(first, file, error)) << error;

    CEffectChain master(0);
    Plugins plugins;
    Missing missing;
    CProject project;
    project.AddObserver(&missing);
    project.SetMasterEffectChain(&master);
    project.SetPluginAvailability(&plugins);
    ASSERT_TRUE(project.LoadProject(first, error)) << error;
    project.RemoveObserver(&missing);
    ASSERT_EQ(master.NumEffects(), 2);
    EXPECT_TRUE(master.GetEffect(0)->isActive());
    EXPECT_TRUE(master.GetEffect(0)->GetLastPreset() == kGainLoud);
    EXPECT_FALSE(master.GetEffect(1)->isActive());
    EXPECT_EQ(missing.names, std::vector<std::string>{"Gone Reverb"});
    struct stat st = {};
    EXPECT_NE(stat(PluginLoadCrashFilePath().c_str(), &st), 0) << "no crash record after the load";

    // Saved again: the foreign record and its envelope come back unchanged, between the two gains.
    const std::string second = dir / "second.plv10";
    ASSERT_TRUE(project.SaveProject(second, error)) << error;
    CProjectFileData reread;
    ASSERT_TRUE(LoadProjectFile(second, nullptr, reread, error)) << error;
    ASSERT_EQ(Ids(reread.masterChain), (std::vector<DWORD>{FOURCC_EFFECT_INFO, FOURCC_EFFECT_DATA, FOURCC_EFFECT_DATA,
                                                           FOURCC_ENVELOPE, FOURCC_EFFECT_DATA}));
    EXPECT_EQ(reread.masterChain[2].data, foreign.data);
    EXPECT_EQ(reread.masterChain[3].data, envelope.data);
}

TEST_F(ChainFixture, DisabledPluginIsLeftOutAndReportedOnce)
{
    CEffectChain source(0);
    source.Insert(Gain());
    source.Insert(Gain());
    std::vector<CRawChunk> children;
    ASSERT_TRUE(EffectChainToChunks(&source, nullptr, nullptr, FOURCC_EFFECT_LIST, nullptr, children));

    Plugins plugins;
    plugins.gainEnabled = false;
    CEffectChain chain(0);
    std::vector<std::string> log;
    std::vector<int> ids;
    CKeptEffects kept;
    EffectChainLoad load;
    load.plugins = &plugins;
    load.errorLog = &log;
    load.effectIds = &ids;
    load.kept = &kept;
    ASSERT_TRUE(LoadEffectChainChunks(FOURCC_EFFECT_LIST, children, &chain, load));
    EXPECT_EQ(chain.NumEffects(), 0);
    EXPECT_EQ(ids, (std::vector<int>{-1, -1}));
    ASSERT_EQ(log.size(), 1u) << "each text once";
    EXPECT_NE(log[0].find("Test Gain"), std::string::npos) << log[0];
    ASSERT_EQ(kept.records.size(), 2u);
    EXPECT_EQ(kept.records[1].chunks[0].data, children[2].data);
}

TEST_F(ChainFixture, EmptyAndOldChainHeaders)
{
    // An empty chain is a LIST holding only its header, and reads back empty and switched on.
    CEffectChain empty(0);
    empty.SetIsActive(false);
    std::vector<CRawChunk> children;
    ASSERT_TRUE(EffectChainToChunks(&empty, nullptr, nullptr, FOURCC_EFFECT_LIST, nullptr, children));
    ASSERT_EQ(Ids(children), std::vector<DWORD>{FOURCC_EFFECT_INFO});
    EXPECT_EQ(children[0].data.size(), 32u);
    EXPECT_EQ(children[0].data[8], 1) << "switched off";

    CEffectChain chain(0);
    chain.SetLastSelectedChain(kGone);
    EffectChainLoad load;
    // A version 1.0 header of 16 bytes: no chain preset; byte 8 switches the chain.
    std::vector<BYTE> old(16, 0);
    Put<double>(old, 0, 1.0);
    ASSERT_TRUE(LoadEffectChainChunks(FOURCC_EFFECT_LIST, {{FOURCC_EFFECT_INFO, old}}, &chain, load));
    EXPECT_TRUE(chain.IsActive());
    EXPECT_TRUE(chain.GetLastSelectedChain() == GUID{});
    // A record shorter than its version field ends the list; what was read stays.
    CEffectChain withGain(0);
    withGain.Insert(Gain());
    std::vector<CRawChunk> one;
    ASSERT_TRUE(EffectChainToChunks(&withGain, nullptr, nullptr, FOURCC_EFFECT_LIST, nullptr, one));
    one.push_back({FOURCC_EFFECT_DATA, std::vector<BYTE>(4, 0)});
    one.push_back(one[1]);
    ASSERT_TRUE(LoadEffectChainChunks(FOURCC_EFFECT_LIST, one, &chain, load));
    EXPECT_EQ(chain.NumEffects(), 1);
}

TEST(PluginLoadCrash, RecordIsTwoLinesAndReadOnce)
{
    TempDir dir;
    Plugins plugins;
    GUID id{};
    std::string name;
    EXPECT_FALSE(GetLoadingProjectPluginCrashInfo(id, name)) << "no record";

    ASSERT_TRUE(WritePluginLoadCrashInfo(kGain, &plugins));
    const std::vector<BYTE> bytes = ReadBytes(PluginLoadCrashFilePath());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "201f3c6a-2c1b-5e4d-8f90-a1b2c3d4e5f6\r\nTest Gain\r\n")
        << "the 16 bytes as stored, in order; CR LF; no byte-order mark";
    int status = -1;
    const std::string parsed = RunCommand("python3 -c \"import uuid,sys; print(uuid.UUID(open(sys.argv[1]).readline().strip()).bytes.hex())\" '" +
                                              PluginLoadCrashFilePath() + "'",
                                          &status);
    if (status == 0)
    {
        EXPECT_EQ(parsed, "201f3c6a2c1b5e4d8f90a1b2c3d4e5f6\n") << "a UUID text of the id's bytes";
    }
    ASSERT_TRUE(GetLoadingProjectPluginCrashInfo(id, name));
    EXPECT_TRUE(id == kGain);
    EXPECT_EQ(name, "Test Gain");
    EXPECT_FALSE(GetLoadingProjectPluginCrashInfo(id, name)) << "read once";

    plugins.safeMode = true;
    EXPECT_FALSE(WritePluginLoadCrashInfo(kGain, &plugins)) << "safe mode writes nothing";
    plugins.safeMode = false;
    EXPECT_FALSE(WritePluginLoadCrashInfo(GUID{}, &plugins)) << "null id";
    struct stat st = {};
    EXPECT_NE(stat(PluginLoadCrashFilePath().c_str(), &st), 0);

    struct Case
    {
        const char* text;
        bool answer;
        const char* name;
    };
    const Case cases[] = {
        {"201f3c6a-2c1b-5e4d-8f90-a1b2c3d4e5f6\r\n", false, ""},
        {"201f3c6a-2c1b-5e4d-8f90-a1b2c3d4e5f6\r\n\r\n", true, ""},
        {"\r\nName\r\n", false, ""},
        {"not an id\r\nName\r\n", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        WriteBytes(PluginLoadCrashFilePath(), std::vector<BYTE>(text.begin(), text.end()));
        name = "x";
        EXPECT_EQ(GetLoadingProjectPluginCrashInfo(id, name), c.answer);
        if (c.answer)
        {
            EXPECT_EQ(name, c.name);
        }
        EXPECT_NE(stat(PluginLoadCrashFilePath().c_str(), &st), 0) << "always deleted";
    }
}
