// The sound of a video file rendered to a WAV file, as the program does when
// a video is added to the project; the WAV file written is read back.
#include "FuzzSupport.h"

#include "VideoSound.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    const std::string video = fuzz::WriteInput("input.video", data, size);
    const std::string wav = fuzz::Scratch() + "/files/sound.wav";
    std::remove(wav.c_str());
    int calls = 0;
    const int rc = RenderVideoSoundToWav(video, wav, [&calls](int percent) {
        if (percent < 0 || percent > 100)
            std::abort();
        return ++calls < 10000;
    });
    std::ifstream in(wav, std::ios::binary);
    if (rc == 0)
    {
        // A rendered file is a whole 16-bit PCM WAV file of at most two channels.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            std::abort();
        const unsigned channels = static_cast<unsigned char>(bytes[22]);
        const std::uint32_t dataBytes = static_cast<unsigned char>(bytes[40]) |
                                        (static_cast<unsigned char>(bytes[41]) << 8) |
                                        (static_cast<unsigned char>(bytes[42]) << 16) |
                                        (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[43])) << 24);
        if (channels < 1 || channels > 2 || dataBytes != bytes.size() - 44)
            std::abort();
    }
    else if (in)
        std::abort(); // a failed render leaves no file behind
    return 0;
}
