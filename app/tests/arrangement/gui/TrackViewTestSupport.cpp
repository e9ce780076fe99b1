// The track tests' shared fixtures, compiled into this test program too.
#include "../../tracks/TrackTestSupport.cpp"

#include "TrackViewTestSupport.h"

#include "menus/CButtonRowComponent.h"
#include "text/GuiUtilities.h"
#include "utilities/LanguageStrings.h"

#include "GuiResources.h"

#include <algorithm>
#include <cctype>

namespace viewtest
{
namespace
{
void Outline(const VyoPopupMenu& menu, std::vector<std::string>& out)
{
    for (int i = 0; i < menu.NumEntries(); ++i)
    {
        const VyoPopupMenu::Entry& e = menu.GetEntry(i);
        if (e.buttonRow != nullptr)
        {
            if (e.buttonRow == menu.GetOwnRow())
                continue;
            for (int b = 0; b < e.buttonRow->NumButtons(); ++b)
                out.push_back("row:" + std::to_string(e.buttonRow->GetEntry(b).id));
            continue;
        }
        if (e.colourGrid != nullptr)
        {
            out.push_back("colours:" + std::to_string(e.colourGrid->GetId()));
            continue;
        }
        const TPopupMenuItem* item = e.item;
        if (item == nullptr)
            continue;
        if (item->separator)
            out.push_back("-");
        else if (item->sectionHeader)
            out.push_back("#" + item->text.toStdString());
        else if (item->subMenuItem && item->subMenu != nullptr)
        {
            out.push_back("[" + item->subMenu->GetName().toStdString());
            Outline(*item->subMenu, out);
            out.push_back("]");
        }
        else
            out.push_back(std::to_string(item->id));
    }
}
}

std::vector<std::string> MenuOutline(const VyoPopupMenu& menu)
{
    std::vector<std::string> out;
    Outline(menu, out);
    return out;
}

std::vector<int> MenuIds(const VyoPopupMenu& menu)
{
    std::vector<int> ids;
    for (const std::string& s : MenuOutline(menu))
    {
        if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])))
            ids.push_back(std::stoi(s));
        else if (s.rfind("row:", 0) == 0)
            ids.push_back(std::stoi(s.substr(4)));
    }
    return ids;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

ViewWorld::ViewWorld()
{
    ctltest::UseDefaultSkin();
    std::string texts = PV_ENGLISH_TEXTS;
    SetStringFile(texts.data());
    views = &InstallTrackViews();
    // The program's track palette, as the start-up fills it.
    if (TrackColourPalette().empty())
        for (std::uint32_t rgb : pvstart::TrackColourPalette())
            TrackColourPalette().push_back(juce::Colour(0xFF000000u | rgb));
    SetTrackViewHost(&host);
}

ViewWorld::~ViewWorld()
{
    // The tracks go while their views are still installed.
    tracks.clear();
    SetTrackViewHost(nullptr);
}

audiotest::AudioTrack& ViewWorld::AddShown(int kind, int height)
{
    audiotest::AudioTrack& track = Add(kind);
    track.SetTrackNumber(static_cast<int>(tracks.size()) - 1);
    track.CreateTrackGui();
    track.SetHeight(height, true);
    return track;
}

ArrangementStrip::ArrangementStrip(const std::vector<CTrack*>& tracks, int bodyWidth) : shown(tracks)
{
    int y = 0;
    int headerWidth = 0;
    for (CTrack* track : shown)
        headerWidth = std::max(headerWidth, track->GetHeaderFrame()->getWidth());
    for (CTrack* track : shown)
    {
        juce::Component* header = track->GetHeaderFrame();
        juce::Component* body = track->GetBodyFrame();
        addAndMakeVisible(header);
        header->setTopLeftPosition(0, y);
        addAndMakeVisible(body);
        body->setTopLeftPosition(headerWidth, y);
        y += header->getHeight();
    }
    setSize(headerWidth + bodyWidth, std::max(1, y));
}

ArrangementStrip::~ArrangementStrip() { removeAllChildren(); }

juce::File SaveSnapshot(juce::Component& component, const std::string& name)
{
    juce::File folder(PV_TOOLKIT_TEST_OUTPUT);
    folder.createDirectory();
    const juce::File file = folder.getChildFile(name);
    file.deleteFile();
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (stream.openedOk())
        png.writeImageToStream(image, stream);
    return file;
}
}
