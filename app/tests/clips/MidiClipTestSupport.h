// Helpers of the MIDI clip tests: commands, temporary folders, the Python
// fixture writer beside these tests.
#pragma once

#include "CMIDIClip.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace miditest
{
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr)
        *status = rc;
    return out;
}

// The fixture script; PV_TESTDATA is the tree's testdata folder.
inline std::string FixtureScript()
{
    const char* data = std::getenv("PV_TESTDATA");
    const std::string root = data != nullptr ? std::string(data) + "/.." : std::string(".");
    return "/usr/bin/python3 '" + root + "/app/tests/clips/MidiClipFixtures.py'";
}

class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/pv-midiclip-XXXXXX";
        m_path = mkdtemp(pattern);
        setenv("PALAVEEN_HOME", m_path.c_str(), 1);
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A clip the test holds one reference on (undo records may hold more).
struct HeldClip
{
    HeldClip() : clip(new CMIDIClip()) { clip->IncrementRefCount(); }
    ~HeldClip() { DeleteMyObject(clip); }
    HeldClip(const HeldClip&) = delete;
    HeldClip& operator=(const HeldClip&) = delete;
    CMIDIClip* operator->() const { return clip; }
    CMIDIClip* clip;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace miditest
