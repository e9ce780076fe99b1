// The outside tools the video tests check against: a command run quietly, a
// command's output, and a small test video made by ffmpeg (a test picture,
// with a sine tone when asked).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace videotest
{
inline bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string ToolOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// An MPEG-4 video of 64 x 48 pixels at 10 frames a second into file; false when ffmpeg failed.
inline bool MakeTestVideo(const std::string& file, bool withSound, double seconds = 1.5)
{
    const std::string length = std::to_string(seconds);
    std::string command = "ffmpeg -y -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=" + length;
    if (withSound)
        command += " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length + " -ac 2";
    command += " -c:v mpeg4 " + std::string(withSound ? "-c:a aac -shortest " : "") + "'" + file + "'";
    return RunTool(command);
}
} // namespace videotest
