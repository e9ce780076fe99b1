#include "controls/KYRGuiControl.h"

#include "skin/ToolkitSettings.h"
#include "utilities/LanguageStrings.h"

#include <atomic>
#include <cstring>
#include <algorithm>
#include <mutex>

KYRGuiControl::KYRGuiControl(int controlId, int width, int height)
    : KYRGuiObject(width, height), m_controlId(controlId)
{
    SetID(kGuiControlKind);
}

KYRGuiControl::~KYRGuiControl()
{
    RemoveAllObservers();
}

void KYRGuiControl::SendControlNotification(int message)
{
    SendNotification(message, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_controlId)));
}

namespace
{
std::mutex gControlServiceLock;
std::unique_ptr<juce::Font> gControlFont;
std::function<std::uint64_t()> gTickSource;
}

bool IsApplicationCommandKey(const juce::KeyPress& key)
{
    juce::ApplicationCommandManager* manager = gGuiToolkit.commandManager;
    juce::KeyPressMappingSet* mappings = manager ? manager->getKeyMappings() : nullptr;
    return mappings && mappings->findCommandForKeyPress(key) > 0;
}

CImageManager* GetControlImageManager()
{
    return gGuiToolkit.imageManager;
}

void SetDefaultControlFont(const juce::Font& font)
{
    std::lock_guard<std::mutex> lock(gControlServiceLock);
    gControlFont = std::make_unique<juce::Font>(font);
}

juce::Font GetDefaultControlFont()
{
    std::lock_guard<std::mutex> lock(gControlServiceLock);
    if (gControlFont)
        return *gControlFont;
    return gGuiToolkit.controlFont;
}

juce::Font GetSmallControlFont()
{
    const juce::Font font = GetDefaultControlFont();
    return font.withHeight(std::max(9.0f, font.getHeight() - 2.0f));
}

std::uint64_t ControlTickMs()
{
    {
        std::lock_guard<std::mutex> lock(gControlServiceLock);
        if (gTickSource)
            return gTickSource();
    }
    return static_cast<std::uint64_t>(juce::Time::getMillisecondCounterHiRes());
}

void SetControlTickSource(std::function<std::uint64_t()> source)
{
    std::lock_guard<std::mutex> lock(gControlServiceLock);
    gTickSource = std::move(source);
}

int Utf8CutLength(const char* text, int length, int maxBytes)
{
    if (!text || length <= 0 || maxBytes <= 0)
        return 0;
    if (length <= maxBytes)
        return length;
    int cut = maxBytes;
    // Step back over continuation bytes to the start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

int CopyTextCut(char* buffer, int size, const char* text)
{
    if (!buffer || size < 1)
        return 0;
    if (!text)
    {
        buffer[0] = 0;
        return 0;
    }
    const int n = Utf8CutLength(text, static_cast<int>(std::strlen(text)), size - 1);
    std::memmove(buffer, text, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

int LoadControlString(const char* key, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    if (!key || !*key)
        return 0;
    char loaded[2048] = {};
    if (MyLoadString(key, loaded, sizeof(loaded)) <= 0 && !loaded[0])
        CopyTextCut(loaded, sizeof(loaded), key);
    return CopyTextCut(buffer, size, loaded);
}
