// PalaveenVST3: runs one VST 3 plug-in outside the engine's process.
#include "Vst3HostApplication.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const vst3shell::CommandLine line = vst3shell::CommandLine::Parse(args);
    if (!line.valid)
    {
        std::fprintf(stderr, "This application is designed for internal use by Palaveen only.\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    int code = 0;
    {
        Vst3HostApplication app(line);
        if (!app.Start())
        {
            std::fprintf(stderr, "PalaveenVST3: the channels of the engine could not be used.\n");
            code = 3;
        }
        else
            app.Run();
    }
    std::fflush(nullptr);
    // Plug-ins may leave threads behind: end without waiting for them.
    ::_exit(code);
}
