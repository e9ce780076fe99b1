#include "ControlsTestSupport.h"

#include "display/DisplayHelpers.h"
#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"

#include <cstdlib>

namespace ctltest
{
bool UseDefaultSkin()
{
    static CImageManager images;
    static bool loaded = false;
    if (!loaded)
    {
        const auto path = DataFolder().getChildFile("palrez/skins/dark/palskin.ini");
        CSkin& skin = GetGlobalSkin();
        loaded = skin.LoadSkin(path.getFullPathName().toRawUTF8(), nullptr);
        juce::Colour text, editText, editBackground;
        ReadToolkitColoursFromSkin(skin, text, editText, editBackground);
        InitGuiToolkit(nullptr, &images, &skin, nullptr, nullptr, nullptr, juce::Font(13.0f), juce::Font(13.0f), text,
                       editText, editBackground, nullptr);
    }
    return loaded;
}

juce::MouseEvent MouseAt(juce::Component& component, int x, int y)
{
    return MakeMouseEvent(component, x, y, 0);
}

ManualClock::ManualClock(std::uint64_t start) : now(start)
{
    SetControlTickSource([this] { return now; });
}

ManualClock::~ManualClock()
{
    SetControlTickSource({});
}
}
