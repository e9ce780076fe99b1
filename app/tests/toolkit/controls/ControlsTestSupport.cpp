#include "ControlsTestSupport.h"

#include "display/DisplayHelpers.h"
#include "imagetools/CImageManager.h"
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
        loaded = InitGuiToolkitFromSkinFile(path, &images, nullptr, nullptr);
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
