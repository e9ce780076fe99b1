// MIDI test helpers: a port of the test's own that records what is sent to
// it, the reference bytes of python's mido for a list of messages, and a mixer
// whose transport state a test can set.
#pragma once

#include "platform/midiout.h"
#include "tonehub/mixer/CPCMMixer.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace miditest
{
using Bytes = std::vector<unsigned char>;

// A MIDI output port that keeps every message sent to it.
class RecordingPort final : public pv::MidiOutSink
{
public:
    explicit RecordingPort(const char* name) { pv::AddMidiOutSink(name, this); }
    ~RecordingPort() { pv::RemoveMidiOutSink(this); }

    void MidiOutBytes(const unsigned char* bytes, size_t size) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mMessages.emplace_back(bytes, bytes + size);
        mChanged.notify_all();
    }
    std::vector<Bytes> messages()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mMessages;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mMessages.clear();
    }
    // Waits until count messages arrived; the bound only ends a broken run.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(mLock);
        return mChanged.wait_for(guard, std::chrono::seconds(20), [&] { return mMessages.size() >= count; });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Bytes> mMessages;
};

// mido's bytes of each message, written as python expressions such as
// "mido.Message('note_on', channel=2, note=60, velocity=100)".
inline std::vector<Bytes> mido(const pvtest::TempDir& dir, const std::vector<std::string>& messages)
{
    std::string script = "import mido\n";
    for (const std::string& m : messages)
        script += "print(' '.join(str(b) for b in " + m + ".bytes()))\n";
    pvtest::writeFile(dir.file("reference.py"), script);
    const std::string printed = pvtest::capture("/usr/bin/python3 '" + dir.file("reference.py") + "'");
    std::vector<Bytes> out;
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line))
    {
        Bytes bytes;
        std::istringstream values(line);
        int v = 0;
        while (values >> v)
            bytes.push_back(static_cast<unsigned char>(v));
        out.push_back(bytes);
    }
    return out;
}

// The device index of a port by its name, -1 when it is not listed.
inline int deviceIndexOf(const char* name)
{
    const UINT count = midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i)
    {
        MIDIOUTCAPSA caps{};
        if (midiOutGetDevCapsA(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR && std::string(caps.szPname) == name)
            return static_cast<int>(i);
    }
    return -1;
}

inline bool haveMido()
{
    return pvtest::run("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") == 0;
}

class TestMixer : public CPCMMixer
{
public:
    using CPCMMixer::CPCMMixer;
    // Playing stands for playing the project's group.
    void SetPlaying(int playing)
    {
        mPlaying = playing;
        mPlayingGroup = playing;
    }
    // What the transport plays (the project's group), without starting it.
    void SetPlayedAtom(CAudioAtom* atom) { mPlayedAtom = atom; }
};

inline std::unique_ptr<TestMixer> makeMixer(DWORD rate = 48000, int frames = 480)
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = rate;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = rate * 4;
    setup.bufferSize = static_cast<DWORD>(frames * 4);
    return std::make_unique<TestMixer>(&setup);
}
} // namespace miditest
