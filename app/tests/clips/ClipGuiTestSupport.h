// The skin, language file and screenshot folder of the clip GUI tests.
#pragma once

#include "skin/ToolkitSettings.h"
#include "imagetools/CImageManager.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace clipstest
{
inline bool UseDarkSkin()
{
    static CImageManager images;
    static bool loaded = false;
    if (!loaded)
    {
        SetLanguageFile(PV_CLIPS_DATA_DIR "/lang/english.ini");
        loaded = InitGuiToolkitFromSkinFile(juce::File(PV_CLIPS_DATA_DIR "/palrez/skins/dark/palskin.ini"), &images,
                                            nullptr, nullptr);
    }
    return loaded;
}

inline juce::File OutputFolder()
{
    juce::File folder(PV_CLIPS_TEST_OUTPUT);
    folder.createDirectory();
    return folder;
}

inline void SavePng(const juce::Image& image, const char* name)
{
    const juce::File file = OutputFolder().getChildFile(name);
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    EXPECT_GT(file.getSize(), 100);
}

inline bool HaveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
}
