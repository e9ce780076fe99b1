// The master effect chain in the project file, read into and written from the
// engine's chain: effects with their settings, a plug-in that is missing or
// disabled here kept byte for byte in its place, the crash record around each
// plug-in load.
#include "CProject.h"
#include "EffectMappingUndo.h"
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

TEST(PluginLoadCrash, AFailedWriteLeavesThePreviousRecordWhole)
{
    TempDir dir;
    Plugins plugins;
    ASSERT_TRUE(WritePluginLoadCrashInfo(kGain, &plugins));
    const std::vector<BYTE> before = ReadBytes(PluginLoadCrashFilePath());
    for (SafeWriteStep failing : {SafeWriteStep::Open, SafeWriteStep::Write, SafeWriteStep::Flush, SafeWriteStep::Rename})
    {
        SCOPED_TRACE(static_cast<int>(failing));
        SetSafeWriteFaultHook([failing](SafeWriteStep step) { return step == failing; });
        EXPECT_FALSE(WritePluginLoadCrashInfo(kGainLoud, &plugins)) << "the failure is reported";
        SetSafeWriteFaultHook(nullptr);
        EXPECT_EQ(ReadBytes(PluginLoadCrashFilePath()), before) << "the old record stays as it was";
        std::size_t others = 0;
        for (const auto& e : std::filesystem::directory_iterator(FolderOfPath(PluginLoadCrashFilePath())))
            others += e.path().filename().string().find("pluginLoadCrash") != std::string::npos ? 1 : 0;
        EXPECT_EQ(others, 1u) << "no temporary file is left beside it";
    }
}

namespace
{
// Takes the bindings the loader hands over.
class MappingSink : public IEffectMappingManager
{
public:
    struct Added
    {
        void* effect;
        int trackId;
        TEffectMappingState state;
        juce::Uuid id;
    };
    std::vector<Added> added;
    int locks = 0;
    void* FindEffect(int) override { return nullptr; }
    void Lock() override { ++locks; }
    void Unlock() override { --locks; }
    void RemoveParamControl(void*, int, int) override {}
    void RemoveControlWithID(void*, int, const juce::Uuid&) override {}
    void* AddParamControl(void* effect, int trackId, const TEffectMappingState& state, const juce::Uuid& id) override
    {
        added.push_back({effect, trackId, state, id});
        return this;
    }
};

// An effect record of version 3.1 (below 7): the inline binding count at 152.
std::vector<BYTE> OldRecord(const GUID& id, std::int32_t inlineBindings)
{
    std::vector<BYTE> r(204, 0);
    Put<double>(r, 0, 3.1);
    Put<GUID>(r, 8, id);
    Put<std::int32_t>(r, 24, 1);
    Put<std::int32_t>(r, 152, inlineBindings);
    Put<std::int32_t>(r, 200, 0);
    return r;
}

std::vector<BYTE> Binding(double version, std::int32_t parameter, std::int32_t controller, std::int32_t mode)
{
    std::vector<BYTE> b(64, 0);
    Put<double>(b, 0, version);
    Put<std::int32_t>(b, 8, parameter);
    Put<std::int32_t>(b, 12, controller);
    Put<std::int32_t>(b, 20, mode);
    Put<double>(b, 24, 0.25);
    Put<double>(b, 32, 0.75);
    b[40] = 0;
    for (int i = 0; i < 16; ++i)
        b[41 + static_cast<size_t>(i)] = static_cast<BYTE>(0xA0 + i);
    Put<std::int32_t>(b, 60, 4);
    return b;
}
} // namespace

TEST(ParamMappingChunk, VersionsReadAsTheirLayoutSays)
{
    struct Case
    {
        const char* situation;
        double version;
        bool read;
        std::int32_t mode;
        double minimum, maximum;
        std::int32_t active, order;
        bool storedId;
    };
    const Case cases[] = {
        {"1.0: default range, active, no order, new id, mode 0", 1.0, true, 0, 0.0, 1.0, 1, -1, false},
        {"1.1: the mode, still the defaults", 1.1, true, 2, 0.0, 1.0, 1, -1, false},
        {"1.2: everything stored", 1.2, true, 2, 0.25, 0.75, 0, 4, true},
        {"1.3: refused", 1.3, false, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.situation);
        TEffectMappingState state;
        juce::Uuid id;
        ASSERT_EQ(ReadParamMappingChunk(Binding(c.version, 7, 21, 2), state, id), c.read);
        if (!c.read)
            continue;
        EXPECT_EQ(state.messageType, 3);
        EXPECT_EQ(state.deviceIndex, -1) << "every device";
        EXPECT_EQ(state.channel, -1) << "every channel";
        EXPECT_EQ(state.parameterIndex, 7);
        EXPECT_EQ(state.controller, 21);
        EXPECT_EQ(state.mapType, c.mode);
        EXPECT_EQ(state.minimum, c.minimum);
        EXPECT_EQ(state.maximum, c.maximum);
        EXPECT_EQ(state.active, c.active);
        EXPECT_EQ(state.displayOrder, c.order);
        EXPECT_EQ(id.getRawData()[0] == 0xA0 && id.getRawData()[15] == 0xAF, c.storedId);
    }
    TEffectMappingState state;
    juce::Uuid id;
    EXPECT_TRUE(ReadParamMappingChunk(std::vector<BYTE>(8, 0), state, id)) << "a short chunk reads as zero past its end";
    EXPECT_EQ(state.controller, 0);
}

TEST_F(ChainFixture, OldRecordsHandTheirInlineBindingsToTheMappingManager)
{
    // gain (3 bindings inline, one of a version too new), then a missing effect with one binding, then gain again.
    const std::vector<CRawChunk> children = {
        {FOURCC_EFFECT_INFO, std::vector<BYTE>(32, 0)},
        {FOURCC_EFFECT_DATA, OldRecord(kGain, 3)},
        {FOURCC_PARAM_MAPPING, Binding(1.2, 0, 10, 0)},
        {FOURCC_PARAM_MAPPING, Binding(1.3, 1, 11, 0)},
        {FOURCC_PARAM_MAPPING, Binding(1.0, 2, 12, 0)},
        {FOURCC_EFFECT_DATA, OldRecord(kGone, 1)},
        {FOURCC_PARAM_MAPPING, Binding(1.2, 5, 50, 0)},
        {FOURCC_EFFECT_DATA, OldRecord(kGain, 0)},
        // Not announced by the record before it: passed over.
        {FOURCC_PARAM_MAPPING, Binding(1.2, 9, 90, 0)},
    };
    CEffectChain chain(0);
    MappingSink sink;
    CKeptEffects kept;
    Plugins plugins;
    EffectChainLoad load;
    load.plugins = &plugins;
    load.mappings = &sink;
    load.mappingTrackId = 1000000;
    load.kept = &kept;
    ASSERT_TRUE(LoadEffectChainChunks(FOURCC_EFFECT_LIST, children, &chain, load));
    ASSERT_EQ(chain.NumEffects(), 2);
    ASSERT_EQ(sink.added.size(), 2u) << "the binding of a version this build does not know is left out";
    EXPECT_EQ(sink.added[0].effect, chain.GetEffect(0));
    EXPECT_EQ(sink.added[0].trackId, 1000000);
    EXPECT_EQ(sink.added[0].state.controller, 10);
    EXPECT_EQ(sink.added[1].state.controller, 12);
    EXPECT_EQ(sink.locks, 0) << "every lock is released";
    ASSERT_EQ(kept.records.size(), 1u);
    EXPECT_EQ(kept.records[0].position, 1);
    EXPECT_EQ(Ids(kept.records[0].chunks), (std::vector<DWORD>{FOURCC_EFFECT_DATA, FOURCC_PARAM_MAPPING}))
        << "a missing effect keeps its bindings with its record";

    // Written back: the loaded effects as current records, the missing one as it was read.
    std::vector<CRawChunk> saved;
    ASSERT_TRUE(EffectChainToChunks(&chain, nullptr, nullptr, FOURCC_EFFECT_LIST, &kept, saved));
    ASSERT_EQ(Ids(saved), (std::vector<DWORD>{FOURCC_EFFECT_INFO, FOURCC_EFFECT_DATA, FOURCC_EFFECT_DATA,
                                              FOURCC_PARAM_MAPPING, FOURCC_EFFECT_DATA}));
    EXPECT_EQ(saved[2].data, children[5].data);
    EXPECT_EQ(saved[3].data, children[6].data);
    std::int32_t inlineCount = -1;
    std::memcpy(&inlineCount, saved[1].data.data() + 152, 4);
    EXPECT_EQ(inlineCount, 0) << "current records carry no inline bindings";

    // Without a mapping manager the effect still loads.
    CEffectChain again(0);
    EffectChainLoad plain;
    plain.plugins = &plugins;
    ASSERT_TRUE(LoadEffectChainChunks(FOURCC_EFFECT_LIST, children, &again, plain));
    EXPECT_EQ(again.NumEffects(), 2);
}

namespace
{
class WindowCollector : public Observer
{
public:
    std::vector<CAudioEffect*> asked;
    void Notify(int message, void* data, Observable*) override
    {
        if (message != kNotifyCollectEffectWindow)
            return;
        auto* query = static_cast<TEffectWindowQuery*>(data);
        asked.push_back(query->effect);
        EXPECT_NE(query->windows, nullptr);
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kNotifyCollectEffectWindow, -1);
    }
};
} // namespace

TEST_F(ChainFixture, SavingTheMasterChainAsksEachEffectForItsOpenWindow)
{
    CEffectChain master(0);
    master.Insert(Gain());
    master.Insert(Gain());
    WindowCollector windows;
    CProject project;
    project.AddObserver(&windows);
    project.SetMasterEffectChain(&master);
    std::string error;
    ASSERT_TRUE(project.SaveProject(dir / "Song.plv10", error)) << error;
    project.RemoveObserver(&windows);
    EXPECT_EQ(windows.asked, (std::vector<CAudioEffect*>{master.GetEffect(0), master.GetEffect(1)}));
}

TEST_F(ChainFixture, ALoadThatMetProblemsShowsItsErrorLogOnce)
{
    // A master chain whose only effect is disabled here: one entry in the error log.
    CEffectChain source(0);
    source.Insert(Gain());
    CProjectFileData file;
    ASSERT_TRUE(EffectChainToChunks(&source, nullptr, nullptr, FOURCC_EFFECT_LIST, nullptr, file.masterChain));
    const std::string path = dir / "Song.plv10";
    std::string error;
    ASSERT_TRUE(SaveProjectFile(path, file, error)) << error;
    CProjectFileData clean;
    ASSERT_TRUE(SaveProjectFile(dir / "Clean.plv10", clean, error)) << error;

    struct Case
    {
        const char* situation;
        const char* file;
        bool loadPlugins;
        bool leftTicked;
        const char* body;       // null: nothing shown
        bool checkbox;
        bool loadPluginsAfter;
    };
    const Case cases[] = {
        {"no problems: nothing shown", "Clean.plv10", false, false, nullptr, false, false},
        {"plug-ins scanned: the plain log", "Song.plv10", true, false, "ErrorLog_ProjectLoad_Body", false, true},
        {"scanning off: offered, accepted", "Song.plv10", false, true, "ErrorLog_ProjectLoad_BodyScan", true, true},
        {"scanning off: offered, declined", "Song.plv10", false, false, "ErrorLog_ProjectLoad_BodyScan", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.situation);
        CEffectChain master(0);
        Plugins plugins;
        plugins.gainEnabled = false;
        CProject project;
        project.SetMasterEffectChain(&master);
        project.SetPluginAvailability(&plugins);
        project.FilePreferences().bLoadVST7 = c.loadPlugins;
        std::vector<std::string> shown;
        bool hadCheckbox = false;
        ProjectLifecycleHooks hooks;
        hooks.showErrorLog = [&](const char* title, const char* body, const std::vector<std::string>& entries,
                                 const char* checkbox) {
            EXPECT_STREQ(title, "ErrorLog_ProjectLoad_Title");
            EXPECT_FALSE(entries.empty());
            shown.push_back(body);
            hadCheckbox = checkbox != nullptr;
            return c.leftTicked;
        };
        project.SetLifecycleHooks(hooks);
        ASSERT_TRUE(project.LoadProject(dir / c.file, error)) << error;
        EXPECT_EQ(shown.size(), c.body != nullptr ? 1u : 0u);
        if (c.body != nullptr && !shown.empty())
            EXPECT_EQ(shown.front(), c.body);
        EXPECT_EQ(hadCheckbox, c.checkbox);
        EXPECT_EQ(project.FilePreferences().bLoadVST7, c.loadPluginsAfter);
        EXPECT_EQ(project.IsModified(), c.body != nullptr) << "dirty exactly when the log was shown";
    }
}
