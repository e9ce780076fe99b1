#include "skin/ToolkitUtilities.h"

#include "imagetools/CImageManager.h"
#include "object/KYRGuiObject.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "utilities/TextHelpers.h"
#include "windows/KYRGuiWindowBase.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct TimestampField
{
    int start;
    int length;
};

constexpr TimestampField kTimestampFields[7] = {{0, 5}, {6, 2}, {9, 2}, {12, 2}, {15, 2}, {18, 2}, {21, 3}};
}

bool ParseTimestamp(SYSTEMTIME* time, const char* text)
{
    if (time == nullptr || text == nullptr || std::strlen(text) != 24)
        return false;
    int values[7] = {};
    for (int i = 0; i < 7; ++i)
    {
        char field[8] = {};
        std::memcpy(field, text + kTimestampFields[i].start, static_cast<unsigned>(kTimestampFields[i].length));
        // The year may be led by a blank.
        const char* digits = field;
        while (*digits == ' ')
            ++digits;
        if (*digits == '\0' || !StringIsNumericA(digits))
            return false;
        values[i] = std::atoi(digits);
    }
    time->wYear = static_cast<WORD>(values[0]);
    time->wMonth = static_cast<WORD>(values[1]);
    time->wDay = static_cast<WORD>(values[2]);
    time->wHour = static_cast<WORD>(values[3]);
    time->wMinute = static_cast<WORD>(values[4]);
    time->wSecond = static_cast<WORD>(values[5]);
    time->wMilliseconds = static_cast<WORD>(values[6]);
    return true;
}

// --- Command keys ---------------------------------------------------------------

namespace
{
juce::LookAndFeel* gKeyTextLookAndFeel = nullptr;
std::function<juce::String(const juce::String&)>& KeyTextFilter()
{
    static std::function<juce::String(const juce::String&)> filter;
    return filter;
}

juce::String FilterKeyText(const juce::String& text)
{
    if (gKeyTextLookAndFeel && KeyTextFilter() && &juce::LookAndFeel::getDefaultLookAndFeel() == gKeyTextLookAndFeel)
        return KeyTextFilter()(text);
    return text;
}
}

void SetKeyTextFilter(juce::LookAndFeel* lookAndFeel, std::function<juce::String(const juce::String&)> filter)
{
    gKeyTextLookAndFeel = lookAndFeel;
    KeyTextFilter() = std::move(filter);
}

juce::Array<juce::KeyPress> GetCommandKeyPresses(int commandId)
{
    auto* manager = gGuiToolkit.commandManager;
    if (!manager || commandId <= 0 || !manager->getKeyMappings())
        return {};
    return manager->getKeyMappings()->getKeyPressesAssignedToCommand(commandId);
}

juce::String GetCommandKeyText(int commandId, int index)
{
    const auto keys = GetCommandKeyPresses(commandId);
    juce::StringArray texts;
    for (int i = 0; i < keys.size(); ++i)
    {
        if (index >= 0 && i != index)
            continue;
        juce::String text = keys.getReference(i).getTextDescription();
        if (text.isEmpty())
            continue;
        texts.add(FilterKeyText(text));
    }
    return texts.joinIntoString(", ");
}

juce::String GetCommandHotKeyMenuText(int commandId)
{
    auto* manager = gGuiToolkit.commandManager;
    if (!manager || !manager->getKeyMappings())
        return {};
    juce::String result;
    for (const auto& key : manager->getKeyMappings()->getKeyPressesAssignedToCommand(commandId))
    {
        const juce::String text = key.getTextDescriptionWithIcons();
        if (text.isEmpty())
            continue;
        if (result.isNotEmpty())
            result << ", ";
        // A single plain character is named as such; the entries before it stay.
        if (text.length() == 1 && text[0] < 128)
            result << LoadLocalString("hot key shortcut") << ": '" << text << "'";
        else
            result << text;
    }
    return result.trim();
}

// --- Image slots ----------------------------------------------------------------

GuiImageSlots::~GuiImageSlots()
{
    for (int i = 0; i < 4; ++i)
        Clear(i);
}

bool GuiImageSlots::Load(const juce::String& path, int slot, bool raster)
{
    if (slot < 0 || slot > 3)
        slot = 0;
    auto* images = gGuiToolkit.imageManager;
    if (!images)
        return false;
    Clear(slot);
    const juce::File file(path);
    if (path.isEmpty() || !file.existsAsFile())
        return false;
    Slot& s = m_slots[slot];
    if (raster)
    {
        if (file.getFileExtension().equalsIgnoreCase(".svg"))
            return false;
        s.raster = images->AddImage(path.toRawUTF8());
        if (!s.raster)
            return false;
        s.path = path;
        return true;
    }
    s.drawable = images->AddJuceImage(path);
    s.hasDrawable = s.drawable != nullptr;
    if (!s.drawable)
        return false;
    s.path = path;
    return true;
}

void GuiImageSlots::Clear(int slot)
{
    if (slot < 0 || slot > 3)
        slot = 0;
    Slot& s = m_slots[slot];
    if (auto* images = gGuiToolkit.imageManager)
    {
        if (s.raster)
            images->FindImage(s.path.toRawUTF8(), -1);
        if (s.drawable)
            images->RemoveJuceImage(s.drawable);
    }
    s.raster = nullptr;
    s.drawable = nullptr;
    s.hasDrawable = false;
}

const GuiImageSlots::Slot& GuiImageSlots::Get(int slot) const
{
    if (slot < 0 || slot > 3)
        return m_slots[0];
    const Slot& s = m_slots[slot];
    return (s.raster || s.drawable) ? s : m_slots[0];
}

// --- Mouse ----------------------------------------------------------------------

void RefreshMouseUnderCursor()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto mouse = desktop.getMousePosition();
    juce::Component* c = desktop.findComponentAt(mouse);
    if (!c && desktop.getNumComponents() > 0)
        c = desktop.getComponent(0);
    KYRGuiWindowBase* window = nullptr;
    for (; c && !window; c = c->getParentComponent())
        window = dynamic_cast<KYRGuiWindowBase*>(c);
    if (!window)
        return;
    KYRGuiObject* hover = window->GetHoverObject();
    if (!hover)
        return;
    const auto local = hover->getLocalPoint(nullptr, mouse);
    const juce::MouseEvent event(desktop.getMainMouseSource(), local.toFloat(), juce::ModifierKeys::currentModifiers,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, hover, hover, juce::Time::getCurrentTime(),
                                 local.toFloat(), juce::Time::getCurrentTime(), 0, false);
    hover->OnMouse(kGuiMouseExit, POINT{local.x, local.y}, MouseEventKeyFlags(juce::ModifierKeys::currentModifiers),
                   event);
}
