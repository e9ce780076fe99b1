// Clips with envelopes of their own, RIFF streams in memory and the Python
// fixture writer for the automation tests.
#pragma once

#include "IClipEnvelopeHost.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/tempo/CEnvelope.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace automationtest
{
// A clip with the seven envelopes of an audio clip (six for a MIDI clip),
// each 1000 ms long, values 0..2 starting and ending at 1.
class FakeClip : public IClipEnvelopeHost
{
public:
    explicit FakeClip(std::int32_t id, int envelopeCount = kClipEnvelopeCount) : clipID(id)
    {
        for (int i = 0; i < envelopeCount; ++i)
            envelopes[static_cast<size_t>(i)] = std::make_unique<CEnvelope>(1000.0, 0.0, 2.0, 1.0, 1.0);
    }

    std::int32_t GetClipID() const override { return clipID; }
    CEnvelope* GetClipEnvelope(int n) override
    {
        return n >= 0 && n < kClipEnvelopeCount ? envelopes[static_cast<size_t>(n)].get() : nullptr;
    }
    void OnClipEnvelopeChanged(int n) override { changed.push_back(n); }
    bool ShowsEnvelopes() const override { return shows; }
    void RefreshEnvelopeEditor() override { ++refreshes; }
    double GetEnvelopeReferenceStart() const override { return referenceStart; }

    // The points of envelope n as (time, value) pairs.
    std::vector<std::pair<double, double>> Points(int n)
    {
        std::vector<std::pair<double, double>> out;
        CEnvelope* e = GetClipEnvelope(n);
        for (int i = 0; e != nullptr && i < e->GetNumPoints(); ++i)
            out.emplace_back(e->GetPointAtIndex(i)->Time, e->GetPointAtIndex(i)->Value);
        return out;
    }

    std::int32_t clipID;
    std::array<std::unique_ptr<CEnvelope>, kClipEnvelopeCount> envelopes;
    std::vector<int> changed;
    bool shows = true;
    int refreshes = 0;
    double referenceStart = 0.0;
};

// Clips by id for the undo records; registered for the test's lifetime.
class FakeClipDirectory : public IClipEnvelopeDirectory
{
public:
    FakeClipDirectory() { ClipEnvelopeDirectory() = this; }
    ~FakeClipDirectory() { ClipEnvelopeDirectory() = nullptr; }
    IClipEnvelopeHost* FindClipEnvelopeHost(std::int32_t id) override
    {
        for (FakeClip* c : clips)
            if (c->GetClipID() == id)
                return c;
        return nullptr;
    }
    std::vector<FakeClip*> clips;
};

// A RIFF stream in memory over given bytes, opened for reading at its first chunk.
class RiffReader
{
public:
    explicit RiffReader(const juce::MemoryBlock& bytes)
    {
        stream = new CMemObj();
        stream->Create();
        stream->Write(bytes.getData(), static_cast<int>(bytes.getSize()));
        stream->Seek(0, 0);
        _chunkInfo header;
        opened = reader.Open(stream, &header) == 1;
    }
    ~RiffReader()
    {
        reader.Close();
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
    }
    CMemObj* stream;
    CRIFF reader;
    bool opened = false;
};

// Writes a tree in memory and hands back its bytes.
template <typename Writer>
juce::MemoryBlock WriteRiff(Writer write)
{
    auto* stream = new CMemObj();
    stream->Create();
    CRIFF writer;
    writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
    write(writer);
    writer.Close();
    juce::MemoryBlock bytes(static_cast<size_t>(stream->Size()));
    stream->Seek(0, 0);
    stream->Read(bytes.getData(), static_cast<int>(bytes.getSize()));
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
    return bytes;
}

inline juce::File FixtureScript()
{
    const char* data = std::getenv("PV_TESTDATA");
    juce::File root = data != nullptr ? juce::File(data).getParentDirectory()
                                      : juce::File(__FILE__).getParentDirectory().getParentDirectory()
                                            .getParentDirectory().getParentDirectory();
    return root.getChildFile("app/tests/automation/automation_chunks.py");
}

// Runs the fixture script with arguments; its standard output, or empty on failure.
inline std::string RunFixtureScript(const juce::StringArray& arguments, bool& ok)
{
    juce::StringArray command{"python3", FixtureScript().getFullPathName()};
    command.addArray(arguments);
    juce::ChildProcess process;
    ok = process.start(command);
    if (!ok)
        return {};
    const juce::String out = process.readAllProcessOutput();
    ok = process.waitForProcessToFinish(30000) && process.getExitCode() == 0;
    return out.toStdString();
}

// The fixtures written into a temporary folder that goes with the object.
class Fixtures
{
public:
    Fixtures()
    {
        folder = juce::File::createTempFile("automation-fixtures");
        folder.createDirectory();
        RunFixtureScript({"make", folder.getFullPathName()}, ok);
    }
    ~Fixtures() { folder.deleteRecursively(); }
    juce::MemoryBlock Load(const char* name) const
    {
        juce::MemoryBlock bytes;
        folder.getChildFile(name).loadFileAsData(bytes);
        return bytes;
    }
    // The script's JSON reading of a tree.
    juce::var Read(const juce::MemoryBlock& bytes) const
    {
        const juce::File file = folder.getChildFile("ours.riff");
        file.replaceWithData(bytes.getData(), bytes.getSize());
        bool readOk = false;
        const std::string json = RunFixtureScript({"read", file.getFullPathName()}, readOk);
        return readOk ? juce::JSON::parse(juce::String(json)) : juce::var();
    }
    juce::File folder;
    bool ok = false;
};
} // namespace automationtest
