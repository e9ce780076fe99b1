// The world of the track-kind tests: a mixer on no device, the project as
// the tracks see it, an undo manager, RIFF streams in memory and the
// independent Python writer and reader of the track chunks.
#pragma once

#include "../tracks/AudioTrackTestSupport.h"

#include "FXSendTrackRecord.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "text/GuiUtilities.h"

#include <juce_core/juce_core.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace mixkinds
{
using audiotest::EngineStrip;

struct MixWorld : audiotest::World
{
    // A track of a kind made by the test, listed at the end, with a strip.
    template <typename T, typename... Args>
    T& Make(Args&&... args)
    {
        auto track = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *track;
        ref.SetMixerTrack(std::make_unique<EngineStrip>(ref));
        project.list.AddTrack(&ref, false);
        owned.push_back(std::move(track));
        return ref;
    }
    ~MixWorld()
    {
        owned.clear();
    }
    std::vector<std::unique_ptr<CPCMAudTrack>> owned;
};

// A RIFF form "TEST" in memory: written by a function, or read from bytes.
class MemoryRiff
{
public:
    template <typename Writer>
    static std::vector<std::uint8_t> Write(Writer write)
    {
        CMemObj* stream = new CMemObj();
        stream->Create();
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        write(writer);
        writer.Close();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->Size()));
        stream->Seek(0, 0);
        stream->Read(bytes.data(), static_cast<int>(bytes.size()));
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
        return bytes;
    }

    explicit MemoryRiff(const std::vector<std::uint8_t>& bytes)
    {
        stream = new CMemObj();
        stream->Create();
        if (!bytes.empty())
            stream->Write(bytes.data(), static_cast<int>(bytes.size()));
        stream->Seek(0, 0);
        _chunkInfo header;
        opened = reader.Open(stream, &header) == 1;
    }
    ~MemoryRiff()
    {
        reader.Close();
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
    }
    CMemObj* stream;
    CRIFF reader;
    bool opened = false;
};

// The writer beside this file: found from the test data folder (the tests may
// run in any folder, and __FILE__ may be relative to the build folder).
inline std::string ScriptPath()
{
    if (const char* data = std::getenv("PV_TESTDATA"))
        return (std::filesystem::path(data).parent_path() / "app/tests/trackkinds/trackkind_fixtures.py").string();
    return std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "trackkind_fixtures.py").string();
}

// Runs the Python writer or reader with an argument vector (no shell); its output.
inline std::string RunScript(const std::string& mode, const std::string& path, int& exitCode)
{
    juce::ChildProcess child;
    juce::StringArray args{"python3", juce::String(ScriptPath()), juce::String(mode), juce::String(path)};
    exitCode = -1;
    if (!child.start(args))
        return {};
    const juce::String out = child.readAllProcessOutput();
    child.waitForProcessToFinish(30000);
    exitCode = static_cast<int>(child.getExitCode());
    return out.toStdString();
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fixtures of the Python writer, made once per test program.
inline std::filesystem::path Fixtures()
{
    static std::filesystem::path folder = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("trackkinds-fixtures-" + std::to_string(static_cast<long long>(::getpid())));
        int code = -1;
        RunScript("write", dir.string(), code);
        return dir;
    }();
    return folder;
}

// The first track record of a file as the Python reader sees it.
inline juce::var ReadWithPython(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    const auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".riff");
    WriteFile(path, bytes);
    int code = -1;
    const std::string json = RunScript("read", path.string(), code);
    std::filesystem::remove(path);
    return juce::JSON::parse(juce::String(json));
}

// A palette of a few colours, so that snapping can be seen.
struct PaletteScope
{
    PaletteScope()
    {
        saved = TrackColourPalette();
        TrackColourPalette() = {juce::Colour(0xFF000000), juce::Colour(0xFFFF0000), juce::Colour(0xFF00FF00),
                                juce::Colour(0xFF0000FF), juce::Colour(0xFFFFFFFF)};
    }
    ~PaletteScope() { TrackColourPalette() = saved; }
    std::vector<juce::Colour> saved;
};
} // namespace mixkinds
