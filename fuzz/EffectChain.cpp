// Effect chains as tracks and the project store them: kind 0 is a RIFF form
// whose LIST 'EfxL' is read into an engine chain (plug-ins that are not here
// kept as read), kind 1 an "AuMa" MIDI-learn binding, kind 2 the plug-in crash
// record the program reads at start-up.
#include "FuzzSupport.h"

#include "ByteStreams.h"
#include "EffectMappingUndo.h"
#include "PluginLoadCrash.h"
#include "ProjectEffectChain.h"

#include "fileutil/CRIFF.h"
#include "tonehub/effects/CEffectChain.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
class EveryPlugin : public IPluginAvailability
{
public:
    bool IsEnabled(const GUID& id) override { return id.Data1 % 2 == 0; }
    std::string NameOf(const GUID& id) override { return id.Data1 % 3 == 0 ? "Known" : ""; }
    bool IsCrashRecordExempt(const GUID&) override { return true; }
    bool RunsInSafeMode(const GUID&) override { return false; }
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Scratch();
    const int kind = fuzz::TakeKind(data, size, 3);
    if (kind == 0)
    {
        auto chain = std::make_unique<CEffectChain>(0);
        EveryPlugin plugins;
        CKeptEffects kept;
        std::vector<std::string> errors;
        std::vector<int> ids;
        EffectChainLoad load;
        load.plugins = &plugins;
        load.kept = &kept;
        load.errorLog = &errors;
        load.effectIds = &ids;
        auto* stream = new CByteViewStream(data, size);
        {
            CRIFF riff;
            _chunkInfo info{};
            if (riff.Open(stream, &info) != 0)
                LoadEffectChain(&riff, chain.get(), FOURCC_EFFECT_LIST, load);
            riff.Close();
        }
        DeleteRefObject(&stream);
    }
    else if (kind == 1)
    {
        TEffectMappingState state;
        juce::Uuid id;
        ReadParamMappingChunk(std::vector<BYTE>(data, data + size), state, id);
    }
    else if (kind == 2)
    {
        const std::string path = PluginLoadCrashFilePath();
        if (std::FILE* f = std::fopen(path.c_str(), "wb"))
        {
            if (size > 0)
                std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        GUID id{};
        std::string name;
        GetLoadingProjectPluginCrashInfo(id, name);
    }
    return 0;
}
