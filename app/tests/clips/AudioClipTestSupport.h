// Sound files for the audio clip tests: made by sox in a folder of the test's
// own, the clip buffer maker installed for the test's duration.
#pragma once

#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipTestSupport.h"

#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/sounds/IClipAudioBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace clipstest
{
inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::filesystem::path FixtureScript()
{
    const char* data = std::getenv("PV_TESTDATA");
    std::filesystem::path root = data != nullptr ? std::filesystem::path(data).parent_path()
                                                 : std::filesystem::current_path().parent_path();
    return root / "app" / "tests" / "clips" / "clip_fixtures.py";
}

// The test's own reference on a clip, released at the end of the scope.
template <class T>
class Held
{
public:
    explicit Held(T* clip = nullptr) : object(clip)
    {
        if (object != nullptr)
            object->IncrementRefCount();
    }
    Held(Held&& other) noexcept : object(other.object) { other.object = nullptr; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { DeleteMyObject(object); }
    T* operator->() const { return object; }
    T* get() const { return object; }
    T& operator*() const { return *object; }

private:
    T* object;
};

struct AudioFixture : ScopedClipEnvironment
{
    AudioFixture()
    {
        previous = GetClipAudioBufferFactory();
        SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
        folder = std::filesystem::temp_directory_path() /
                 ("clips-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(folder);
    }
    ~AudioFixture()
    {
        SetClipAudioBufferFactory(previous);
        AudioClips() = AudioClipEnvironment();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A mono 44.1 kHz 16-bit sine of that many seconds.
    std::string MakeWave(const std::string& name, double seconds, int channels = 1)
    {
        const std::string path = (folder / name).string();
        const std::string command = "sox -n -r 44100 -b 16 -c " + std::to_string(channels) + " " + Quote(path) +
                                    " synth " + std::to_string(seconds) + " sine 440 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    std::string RunFixture(const std::string& arguments)
    {
        const std::string command = "/usr/bin/python3 " + Quote(FixtureScript().string()) + " " + arguments;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return command;
    }
    ClipAudioBufferFactory previous = nullptr;
    std::filesystem::path folder;
    static inline int counter = 0;
};
}
