#include "text/GuiMenuBuilders.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const SharedMenuEntry kInsertTrackEntries[] = {
    {14007, "TrackMenu:InsertAudioTrack", "menu icon: track audio"},
    {14008, "TrackMenu:InsertMIDITrack", "menu icon: track instrument"},
    {14009, "TrackMenu:AddVocoderTrack", "menu icon: track vocoder"},
    {14010, "TrackMenu:InsertVideoTrack", "menu icon: track video"},
    {14011, "TrackMenu:InsertSendTrack", "menu icon: track send"},
    {14012, "MENUC_TM_SubMixTrack", "menu icon: track submix"},
    {14013, "MENUC_TM_OutputTrack", "menu icon: track output"},
};

const SharedMenuEntry kMixDownEntries[] = {
    {11007, "FileMenu:MixDown:MP3", nullptr},  {11008, "FileMenu:MixDown:OGG", nullptr},
    {11009, "FileMenu:MixDown:WMA", nullptr},  {11010, "FileMenu:MixDown:WAV", nullptr},
    {11011, "FileMenu:MixDown:FLAC", nullptr}, {0, nullptr, nullptr},
    {11012, "FileMenu:MixDown:H264", nullptr}, {11013, "FileMenu:MixDown:AVI", nullptr},
    {11014, "FileMenu:MixDown:WMV", nullptr},
};

// The icon of a skin element, a copy the menu item owns.
std::unique_ptr<juce::Drawable> MenuIcon(const char* element)
{
    if (element == nullptr || gGuiToolkit.imageManager == nullptr)
        return nullptr;
    CSkin& skin = gGuiToolkit.skin != nullptr ? *gGuiToolkit.skin : GetGlobalSkin();
    TSkinElement record;
    if (!skin.GetElement(element, record) || record.path[0] == '\0')
        return nullptr;
    if (juce::Drawable* drawable = gGuiToolkit.imageManager->AddJuceImage(record.path))
        return drawable->createCopy();
    return nullptr;
}

// A text item that reports its choice and leaves the menu open.
class PersistentTextItem : public juce::PopupMenu::CustomComponent
{
public:
    PersistentTextItem(const juce::String& text, std::unique_ptr<juce::Drawable> icon, int commandId,
                       PersistentMenuItemListener* listener)
        : CustomComponent(false), m_text(text), m_icon(std::move(icon)), m_commandId(commandId),
          m_listener(listener)
    {
    }

    void getIdealSize(int& width, int& height) override
    {
        getLookAndFeel().getIdealPopupMenuItemSize(m_text, false, -1, width, height);
    }

    void paint(juce::Graphics& g) override
    {
        getLookAndFeel().drawPopupMenuItem(g, getLocalBounds(), false, true, isItemHighlighted(), false, false,
                                           m_text, {}, m_icon.get(), nullptr);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (m_listener != nullptr && getLocalBounds().contains(e.getPosition()))
            m_listener->MenuItemChosen(m_commandId);
    }

    int GetCommandId() const { return m_commandId; }

private:
    juce::String m_text;
    std::unique_ptr<juce::Drawable> m_icon;
    int m_commandId;
    PersistentMenuItemListener* m_listener;
};
}

const SharedMenuEntry* InsertTrackMenuEntries(int& count)
{
    count = static_cast<int>(std::size(kInsertTrackEntries));
    return kInsertTrackEntries;
}

const SharedMenuEntry* MixDownMenuEntries(int& count)
{
    count = static_cast<int>(std::size(kMixDownEntries));
    return kMixDownEntries;
}

void AddSharedMenuEntries(juce::PopupMenu& menu, const SharedMenuEntry* entries, int count,
                          PersistentMenuItemListener* listener)
{
    for (int i = 0; i < count; ++i)
    {
        const SharedMenuEntry& entry = entries[i];
        if (entry.commandId == 0)
        {
            menu.addSeparator();
            continue;
        }
        const juce::String text = LoadLocalStringNoMnemonic(entry.textKey);
        juce::PopupMenu::Item item(text);
        item.itemID = entry.commandId;
        item.image = MenuIcon(entry.iconElement);
        if (listener != nullptr)
        {
            item.customComponent = new PersistentTextItem(text, MenuIcon(entry.iconElement), entry.commandId,
                                                          listener);
        }
        else if (gGuiToolkit.commandManager != nullptr)
        {
            item.commandManager = gGuiToolkit.commandManager;
            if (const auto* info = gGuiToolkit.commandManager->getCommandForID(entry.commandId))
            {
                item.isEnabled = (info->flags & juce::ApplicationCommandInfo::isDisabled) == 0;
                item.isTicked = (info->flags & juce::ApplicationCommandInfo::isTicked) != 0;
                for (const auto& key : gGuiToolkit.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand(
                         entry.commandId))
                {
                    item.shortcutKeyDescription = key.getTextDescriptionWithIcons();
                    break;
                }
            }
        }
        menu.addItem(std::move(item));
    }
}

void AddInsertTrackMenuItems(juce::PopupMenu& menu, PersistentMenuItemListener* listener)
{
    int count = 0;
    const SharedMenuEntry* entries = InsertTrackMenuEntries(count);
    AddSharedMenuEntries(menu, entries, count, listener);
}

void AddMixDownMenuItems(juce::PopupMenu& menu)
{
    int count = 0;
    const SharedMenuEntry* entries = MixDownMenuEntries(count);
    AddSharedMenuEntries(menu, entries, count, nullptr);
}
