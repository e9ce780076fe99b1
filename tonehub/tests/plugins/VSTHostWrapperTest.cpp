// The VST 2 host wrapper over the test plug-in: settings blobs, banks,
// processing, MIDI, presets and the generic parameter dialog.
#include "PluginTestSupport.h"

#include "fixtures/FakeVstConfig.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "../../plugins/VSTHostEditor.h"
#include "utilities/CMyList.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>

using namespace plugintest;

namespace
{
class VSTHostWrapperTest : public PluginTest
{
protected:
    void TearDown() override
    {
        delete mWrapper;
        mWrapper = nullptr;
        if (mModule)
            dlclose(mModule);
        PluginTest::TearDown();
    }
    VSTHostWrapper& Make()
    {
        mModule = dlopen(FixturePath("fakevst.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(mModule, "VSTPluginMain"));
        mEffect = entry(&CVstPlugInInventory::audioMaster);
        mWrapper = new VSTHostWrapper(mEffect, "Fake", false);
        return *mWrapper;
    }
    static std::vector<unsigned char> Blob(double version, int chunk, int program, std::vector<float> values)
    {
        std::vector<unsigned char> b;
        auto put = [&](const void* p, size_t n) { b.insert(b.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n); };
        const std::int32_t n = static_cast<std::int32_t>(values.size() * 4);
        if (version == 1.1)
        {
            put(&version, 8);
            b.push_back(static_cast<unsigned char>(chunk));
            b.insert(b.end(), 3, 0);
            put(&program, 4);
            put(&n, 4);
        }
        else if (version == 1.0)
        {
            put(&version, 8);
            b.push_back(static_cast<unsigned char>(chunk));
            b.insert(b.end(), 3, 0);
            put(&n, 4);
        }
        else
            put(&n, 4);
        put(values.data(), values.size() * 4);
        b.insert(b.end(), 4, 0);
        return b;
    }
    vst2::AEffect* mEffect = nullptr;
    VSTHostWrapper* mWrapper = nullptr;
    void* mModule = nullptr;
};
} // namespace

TEST_F(VSTHostWrapperTest, IdentityAndParameters)
{
    auto& w = Make();
    EXPECT_EQ(w.GetEffectGUID().Data1, static_cast<DWORD>(vst2::FourCC('F', 'k', 'V', '1')));
    EXPECT_STREQ(w.GetEffectName(), "Fake");
    EXPECT_EQ(w.GetNumAutoParameters(), 3);
    EXPECT_STREQ(w.GetAutoParameterName(0), "Gain");
    EXPECT_STREQ(w.GetAutoParameterName(1), "1") << "an empty name is the index";
    EXPECT_EQ(w.GetAutoParameterName(3), nullptr);
    w.SetAutoParameter(2, 0.125f);
    EXPECT_FLOAT_EQ(w.GetAutoParameterValue(2), 0.125f);
    EXPECT_EQ(w.GetParameter(7), nullptr);
    EXPECT_TRUE(w.GetWantMIDI());
}

TEST_F(VSTHostWrapperTest, SettingsBlobVersions)
{
    auto& w = Make();
    struct Case
    {
        const char* form;
        std::vector<unsigned char> blob;
        bool result;
        float gain;
        int program;
    };
    const std::vector<Case> cases = {
        {"1.1 parameters", Blob(1.1, 0, 2, {0.1f, 0.2f, 0.3f}), true, 0.1f, 2},
        {"1.0 parameters (program 0)", Blob(1.0, 0, 0, {0.4f, 0.2f, 0.3f}), true, 0.4f, 0},
        {"unversioned parameters", Blob(0.0, 0, 0, {0.6f, 0.2f, 0.3f}), true, 0.6f, 0},
        {"1.1 other parameter count: ignored, program still selected", Blob(1.1, 0, 3, {0.9f}), true, 0.6f, 3},
        {"1.1 chunk data for a parameter plug-in", Blob(1.1, 1, 1, {0.9f, 0.9f, 0.9f}), false, 0.6f, 1},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> blob = c.blob;
        EXPECT_EQ(w.RestoreSaveData(blob.data(), static_cast<int>(blob.size())), c.result) << c.form;
        EXPECT_FLOAT_EQ(w.GetAutoParameterValue(0), c.gain) << c.form;
        EXPECT_EQ(FakeConfig().currentProgram, c.program) << c.form;
    }
    // Short blobs and sizes beyond the blob are refused without touching the plug-in.
    w.SetAutoParameter(0, 0.5f);
    for (int cut : {3, 12, 19, 27})
    {
        std::vector<unsigned char> blob = Blob(1.1, 0, 0, {0.8f, 0.8f, 0.8f});
        EXPECT_FALSE(w.RestoreSaveData(blob.data(), cut)) << "blob cut to " << cut;
    }
    std::vector<unsigned char> lying = Blob(1.1, 0, 0, {0.8f});
    const std::int32_t huge = 1 << 30;
    std::memcpy(lying.data() + 16, &huge, 4);
    EXPECT_FALSE(w.RestoreSaveData(lying.data(), static_cast<int>(lying.size())));
    EXPECT_FLOAT_EQ(w.GetAutoParameterValue(0), 0.5f);

    // The current settings, as the project stores them: version 1.1, N + 24 bytes.
    int length = 0;
    auto* data = static_cast<unsigned char*>(w.RetrieveCurrentSettings(length));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 12 + 24);
    double version = 0.0;
    std::memcpy(&version, data, 8);
    EXPECT_EQ(version, 1.1);
    EXPECT_TRUE(w.RestoreSettings(data, length));
}

TEST_F(VSTHostWrapperTest, ChunkPluginRoundTrip)
{
    FakeConfig().flags = vst2::effFlagsProgramChunks;
    auto& w = Make();
    w.SetAutoParameter(0, 0.33f);
    int length = 0;
    auto* data = static_cast<unsigned char*>(w.RetrieveCurrentSettings(length));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[8], 1) << "chunk flag";
    std::vector<unsigned char> saved(data, data + length);
    w.SetAutoParameter(0, 0.9f);
    EXPECT_TRUE(w.RestoreSettings(saved.data(), length));
    EXPECT_FLOAT_EQ(w.GetAutoParameterValue(0), 0.33f);
    std::vector<unsigned char> params = Blob(1.1, 0, 0, {0.1f, 0.1f, 0.1f});
    EXPECT_FALSE(w.RestoreSaveData(params.data(), static_cast<int>(params.size())))
        << "parameter data for a chunk plug-in";
}

namespace
{
void Put(std::vector<unsigned char>& b, std::int32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

std::vector<unsigned char> Bank(std::int32_t id, int programs, int params)
{
    std::vector<unsigned char> b;
    Put(b, vst2::cMagic);
    Put(b, 0);
    Put(b, vst2::bankMagic);
    Put(b, 1);
    Put(b, id);
    Put(b, 1);
    Put(b, programs);
    b.insert(b.end(), 128, 0);
    for (int p = 0; p < programs; ++p)
    {
        Put(b, vst2::cMagic);
        Put(b, 0);
        Put(b, vst2::fMagic);
        Put(b, 1);
        Put(b, id);
        Put(b, 1);
        Put(b, params);
        char name[28] = {};
        std::snprintf(name, sizeof(name), "Bank %d", p);
        b.insert(b.end(), name, name + 28);
        for (int k = 0; k < params; ++k)
        {
            float v = 0.1f * static_cast<float>(p + 1);
            std::uint32_t bits;
            std::memcpy(&bits, &v, 4);
            Put(b, static_cast<std::int32_t>(bits));
        }
    }
    return b;
}
} // namespace

TEST_F(VSTHostWrapperTest, BankFilesAreBoundsChecked)
{
    auto& w = Make();
    const std::int32_t id = vst2::FourCC('F', 'k', 'V', '1');
    const juce::File file = root.getChildFile("bank.fxb");
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        bool loads;
    };
    std::vector<unsigned char> exact = Bank(id, 2, 3);
    std::vector<unsigned char> badProgramMagic = exact;
    badProgramMagic[156 + 8] = 'X';
    std::vector<unsigned char> chunkBank = exact;
    std::memcpy(chunkBank.data() + 8, "FBCh", 4);
    const std::vector<Case> cases = {
        {"2 programs of 3 parameters, 292 bytes", exact, true},
        {"one byte short", std::vector<unsigned char>(exact.begin(), exact.end() - 1), false},
        {"header only", std::vector<unsigned char>(exact.begin(), exact.begin() + 156), false},
        {"program without its magic", badProgramMagic, false},
        {"another plug-in's bank", Bank(id + 1, 2, 3), false},
        {"opaque bank for a plug-in without chunks", chunkBank, false},
        {"too short for a header", std::vector<unsigned char>(exact.begin(), exact.begin() + 40), false},
    };
    EXPECT_EQ(exact.size(), 292u);
    for (const auto& c : cases)
    {
        w.SetAutoParameter(0, 0.5f);
        file.replaceWithData(c.bytes.data(), c.bytes.size());
        std::string path = file.getFullPathName().toStdString();
        EXPECT_EQ(w.LoadEffectsBank(path.data()), c.loads) << c.what;
        if (!c.loads)
            EXPECT_FLOAT_EQ(w.GetAutoParameterValue(0), 0.5f) << c.what << ": plug-in unchanged";
    }
    EXPECT_STREQ(FakeConfig().programNames[1], "Bank 1");
}

TEST_F(VSTHostWrapperTest, LatencyIsTrimmedAcrossBlocks)
{
    FakeConfig().initialDelay = 1000;
    auto& w = Make();
    w.SetAutoParameter(0, 0.5f); // gain 1
    std::vector<float> ramp(2 * 1536);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i / 2) * 0.001f;
    const std::vector<float> out = RunProcessV2(&w, ramp, 512);
    // 1000 frames dropped: block 1 gives nothing, block 2 gives 24, block 3 all 512.
    ASSERT_EQ(out.size(), 2u * (1536 - 1000));
    EXPECT_FLOAT_EQ(out[0], 1000 * 0.001f);
}

TEST_F(VSTHostWrapperTest, LongerBlocksThanAllocatedAreProcessedInParts)
{
    auto& w = Make();
    w.SetAutoParameter(0, 0.25f); // gain 0.5
    const int frames = w.GetAllocatedFrames() * 2 + 100;
    std::vector<float> in(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i % 1000) * 0.001f;
    const std::vector<float> out = RunProcessV2(&w, in, frames);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); i += 997)
        EXPECT_FLOAT_EQ(out[i], in[i] * 0.5f) << i;
    EXPECT_EQ(w.GetAllocatedFrames(), frames / 2 - 50) << "buffers are not grown on the audio path";
}

TEST_F(VSTHostWrapperTest, MidiOffsetsAreClampedAndNotesTransposed)
{
    auto& w = Make();
    VirtualInstrumentSettings s;
    s.transposition = 12;
    s.highNote = 120;
    w.SetInstrumentSettings(s);
    CMyList events;
    events.AddSorted(reinterpret_cast<void*>(0x7F3C90u), -3, true); // note 60 at -3
    events.AddSorted(reinterpret_cast<void*>(0x7F7990u), 10, true); // note 121: outside the range
    events.AddSorted(reinterpret_cast<void*>(0x7F7690u), 20, true); // note 118 -> 127
    events.AddSorted(reinterpret_cast<void*>(0x0107B0u), 512, true); // controller at the block's end
    ASSERT_TRUE(w.SetMidiEvents(&events));
    EXPECT_EQ(w.NumPendingMidi(), 3);
    std::vector<float> block(2 * 512, 0.0f);
    RunProcessV2(&w, block, 512);
    ASSERT_EQ(FakeConfig().eventsReceived, 3);
    EXPECT_EQ(FakeConfig().lastDeltaFrames[0], 0);
    EXPECT_EQ(FakeConfig().lastDeltaFrames[1], 20);
    EXPECT_EQ(FakeConfig().lastDeltaFrames[2], 511);
    EXPECT_EQ(w.NumPendingMidi(), 0);
}

TEST_F(VSTHostWrapperTest, NaNOutputSilencesAndSwitchesOff)
{
    FakeConfig().nanAtFirstSample = 1;
    auto& w = Make();
    std::vector<float> block(2 * 256, 0.5f);
    const std::vector<float> out = RunProcessV2(&w, block, 256);
    ASSERT_EQ(out.size(), block.size());
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(w.isActive());
}

TEST_F(VSTHostWrapperTest, SideChainPinsFromUndescribedPins)
{
    struct Case
    {
        int inputs;
        int described;
        bool accepts;
        int pin;
    };
    for (const Case& c : {Case{4, 0, true, 2}, Case{3, 0, false, -1}, Case{3, 3, true, 1}, Case{2, 0, false, -1}})
    {
        ResetFakeConfig();
        FakeConfig().numInputs = c.inputs;
        FakeConfig().describedInputPins = c.described;
        FakeConfig().stereoInputPins = 0;
        auto& w = Make();
        EXPECT_EQ(w.AcceptsSideChainAudio(), c.accepts) << c.inputs << " pins, " << c.described << " described";
        EXPECT_EQ(w.GetSideChainPin(), c.pin) << c.inputs << " pins, " << c.described << " described";
        delete mWrapper;
        mWrapper = nullptr;
        dlclose(mModule);
        mModule = nullptr;
    }
}

TEST_F(VSTHostWrapperTest, FactoryProgramsAndUserPresets)
{
    auto& w = Make();
    int count = 0;
    PresetDescription* list = w.GetPresetList(count);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(list[2].name, "Third");
    int program = -1;
    EXPECT_TRUE(VSTHostWrapper::IsFactoryPresetGUID(list[2].guid, &program));
    EXPECT_EQ(program, 2);
    w.DeletePresetList(list);
    EXPECT_TRUE(w.LoadPreset(VSTHostWrapper::FactoryPresetGUID(3)));
    EXPECT_EQ(FakeConfig().currentProgram, 3);

    w.SetAutoParameter(0, 0.2f);
    const GUID saved = w.SavePreset("My Lead");
    ASSERT_NE(saved, GUID{});
    juce::Array<juce::File> files;
    root.findChildFiles(files, juce::File::findFiles, true, "*.presetv2");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].getFileName().startsWith("My Lead_"));
    EXPECT_EQ(files[0].getFileNameWithoutExtension().length(), juce::String("My Lead_").length() + 32);
    list = w.GetPresetList(count);
    ASSERT_EQ(count, 5);
    EXPECT_STREQ(list[4].name, "My Lead") << "user presets come after the programs";
    w.DeletePresetList(list);
    w.SetAutoParameter(0, 0.7f);
    EXPECT_TRUE(w.LoadPreset(saved));
    EXPECT_FLOAT_EQ(w.GetAutoParameterValue(0), 0.2f);
    EXPECT_FALSE(w.DeletePreset(VSTHostWrapper::FactoryPresetGUID(1)));
    EXPECT_TRUE(w.DeletePreset(saved));
    EXPECT_FALSE(w.DeletePreset(saved)) << "nothing left to delete";
}

TEST_F(VSTHostWrapperTest, GenericDialogHasOneRowPerParameter)
{
    auto& w = Make();
    VSTHostDialog dialog(w);
    juce::Component* window = dialog.GetWindow();
    EXPECT_EQ(window->getWidth(), 452);
    EXPECT_EQ(window->getHeight(), 90);
    ASSERT_EQ(dialog.RowCount(), 3);
    dialog.SliderOfRow(1)->setValue(500.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(w.GetAutoParameterValue(1), 0.5f);
    EXPECT_EQ(dialog.LastRepaintArea(), juce::Rectangle<int>(0, 30, 452, 29)) << "only that row is repainted";
    EXPECT_EQ(dialog.NameOfRow(0), "Gain");
    EXPECT_EQ(dialog.ValueTextOfRow(1), "0.50x");
}

TEST_F(VSTHostWrapperTest, MaximumSampleRateResamplesAndMovesMidi)
{
    // The engine runs at 44100 here; the plug-in may run at 22050 at most.
    CMyArrayList table;
    table.AddSorted(reinterpret_cast<void*>(static_cast<std::intptr_t>(22050)), vst2::FourCC('F', 'k', 'V', '1'));
    EffectsFactory::GetInstance()->SetMaxSampleRatesArray(table);
    auto& w = Make();
    EXPECT_TRUE(w.IsResampling());
    EXPECT_EQ(FakeConfig().sampleRate, 22050.0f);
    CMyList events;
    events.AddSorted(reinterpret_cast<void*>(0x7F3C90u), 100, true);
    w.SetMidiEvents(&events);
    std::vector<float> tone(2 * 512);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(static_cast<float>(i / 2) * 0.01f);
    const std::vector<float> out = RunProcessV2(&w, tone, 512);
    EXPECT_EQ(FakeConfig().lastFrames, 256) << "512 frames reach the plug-in as 256";
    ASSERT_EQ(FakeConfig().eventsReceived, 1);
    EXPECT_EQ(FakeConfig().lastDeltaFrames[0], 50);
    EXPECT_EQ(out.size(), tone.size()) << "and come back as 512";
}

TEST_F(VSTHostWrapperTest, OlderInterleavedPathProcessesBothRunsInPlace)
{
    FakeConfig().initialDelay = 10;
    auto& w = Make();
    w.SetAutoParameter(0, 0.25f); // gain 0.5
    std::vector<float> a(2 * 100, 0.5f), b(2 * 50, 0.25f);
    _tabuffer runA{a.data(), 100}, runB{b.data(), 50};
    std::vector<_tabuffer*> runs{&runA, &runB};
    w.Process(runs);
    EXPECT_EQ(a[0], 0.0f) << "latency frames are zeroed";
    EXPECT_EQ(a[2 * 9 + 1], 0.0f);
    EXPECT_FLOAT_EQ(a[2 * 10], 0.25f);
    EXPECT_FLOAT_EQ(b[0], 0.125f);
    EXPECT_FALSE(w.IsDone());
}
