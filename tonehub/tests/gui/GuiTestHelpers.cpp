#include "GuiTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace guitest
{
HWND MakeHostWindow(int width, int height)
{
    HWND host = CreateWindowExA(0, w32test::RecordingClass(), "Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(host, SW_SHOW);
    UpdateWindow(host);
    pv::win32::PumpMessages();
    return host;
}

long long SaveScreenshot(HWND window, const std::string& name)
{
    const juce::Image shot = pv::win32::SnapshotWindow(window);
    if (!shot.isValid())
        return 0;
    const juce::File file = juce::File(w32test::OutputFolder()).getChildFile(name + ".png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        if (!out.openedOk())
            return 0;
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    return file.getSize();
}

void Later(std::function<void()> action)
{
    juce::MessageManager::callAsync(std::move(action));
}

std::string TextOf(HWND window)
{
    char text[2048] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}
}
