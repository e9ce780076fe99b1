#include "editorcontrols/CInfoPanel.h"

#include "controls/GuiButton.h"
#include "display/DisplayHelpers.h"
#include "skin/ToolkitSettings.h"
#include "valuecontrols/CMIDIMapGUIButton.h"

#include <algorithm>

namespace
{
constexpr int kHeaderHeight = 20;
constexpr int kTopBarHeight = 20;
constexpr int kListY = 20;

juce::Colour SkinColour(const char* name, COLORREF def) { return ColourFromCOLORREF(GetSkinElementColour(name, def)); }

GuiTexturePanel* MakePanel(const char* element, int width, int height)
{
    return new GuiTexturePanel(element, juce::Colour(), 0, std::max(1, width), std::max(1, height),
                               gGuiToolkit.imageManager, &GetGlobalSkin());
}

void DeleteChild(KYRGuiObject* parent, KYRGuiObject*& child)
{
    if (!child)
        return;
    parent->RemoveChild(child, true);
    delete child;
    child = nullptr;
}
} // namespace

CInfoPanel::CInfoPanel(IInfoPanelHost* host, int selectedTab, int width, int height)
    : CResizableGuiTexture("iw-tab-background", juce::Colour(), 0, width, height, gGuiToolkit.imageManager,
                           &GetGlobalSkin(), 5),
      m_host(host), m_selectedTab(selectedTab)
{
    m_grabSize = 5;
}

CInfoPanel::~CInfoPanel()
{
    if (m_timerRunning)
        StopTimerSafe(kTimerId);
    if (m_tabButton)
        m_tabButton->RemoveObserver(this);
    if (m_closeButton)
        m_closeButton->RemoveObserver(this);
    if (m_addMarker)
        m_addMarker->RemoveObserver(this);
    if (m_topBar)
    {
        KYRGuiObject* addMarker = m_addMarker;
        DeleteChild(m_topBar, addMarker);
        m_addMarker = nullptr;
    }
    if (m_content)
    {
        DeleteChild(m_content, m_list);
        KYRGuiObject* topBar = m_topBar;
        DeleteChild(m_content, topBar);
        m_topBar = nullptr;
    }
    if (m_background)
        DeleteChild(m_background, m_content);
    if (m_header)
    {
        KYRGuiObject* tab = m_tabButton;
        KYRGuiObject* close = m_closeButton;
        DeleteChild(m_header, tab);
        DeleteChild(m_header, close);
        m_tabButton = nullptr;
        m_closeButton = nullptr;
    }
    KYRGuiObject* header = m_header;
    KYRGuiObject* background = m_background;
    DeleteChild(this, header);
    DeleteChild(this, background);
}

void CInfoPanel::Initialize()
{
    const int w = GetWidth();
    const int h = GetHeight();
    m_header = MakePanel("iw-tab-header-bg", w, kHeaderHeight);
    AddChild(m_header, 0, 0);
    m_background = MakePanel("iw-background", w, h - kHeaderHeight);
    AddChild(m_background, 0, kHeaderHeight);

    m_tabButton = new GuiButton(kTabButtonId, "iw-tab-selected", "IT_Tab_Markers", nullptr, kButtonClick, 0, -1, true);
    m_tabButton->setName("info panel tab button 0");
    m_tabButton->SetFont(GetDefaultControlFont());
    m_tabButton->SetShowCaption(true);
    m_header->AddChild(m_tabButton, 4, std::max(0, kHeaderHeight - m_tabButton->GetHeight()));
    m_tabButton->AddObserver(this);
    m_tabButton->Disable();

    m_closeButton = new GuiButton(kCloseButtonId, "infowin-close", nullptr, "IT_CloseWinTT", kButtonClick, 0, -1, true);
    m_closeButton->setName("info panel close window button");
    m_header->AddChild(m_closeButton, w - m_closeButton->GetWidth() - 14,
                       (kHeaderHeight - m_closeButton->GetHeight()) / 2);
    m_closeButton->AddObserver(this);

    const int contentHeight = std::max(1, h - kHeaderHeight);
    m_content = new KYRGuiObject(m_background->GetWidth(), contentHeight);
    m_content->SetTransparent(true);
    m_background->AddChild(m_content, 0, 0);
    m_topBar = MakePanel("iw-marker-top-panel-bg", w, kTopBarHeight);
    m_content->AddChild(m_topBar, 0, 0);

    m_addMarker = new CMIDIMapGUIButton(kAddMarkerButtonId, "iw-addmarker", "IT_AddMarker", "IT_AddMarker_TT",
                                        kAddMarkerClick);
    m_addMarker->SetFont(GetSmallControlFont());
    m_addMarker->SetShowCaption(true);
    m_addMarker->SetTextColor(SkinColour("iw-addmarker-text-color", 0xFFFFFF), 4, true);
    m_addMarker->SetTextColor(SkinColour("iw-addmarker-disabled-text-color", 0), kButtonDisabled, true);
    m_addMarker->SetTextColor(SkinColour("iw-addmarker-hover-text-color", 0), kButtonHover, true);
    const RECT caption{14, 0, m_addMarker->GetWidth(), m_addMarker->GetHeight()};
    m_addMarker->SetTextRect(caption, 4);
    m_addMarker->RegisterMapping(0, kAddMarkerCommand);
    m_topBar->AddChild(m_addMarker, 3, m_topBar->GetHeight() / 2 - m_addMarker->GetHeight() / 2);
    m_addMarker->AddObserver(this);

    if (m_host)
        m_list = m_host->CreateMarkerList(m_content->GetWidth(), std::max(1, m_content->GetHeight() - kListY));
    if (m_list)
        m_content->AddChild(m_list, 0, kListY);

    SetTabSelected(m_selectedTab);
    m_timerRunning = false;
}

void CInfoPanel::SetTabSelected(int index)
{
    if (index == m_selectedTab || !m_tabButton)
    {
        m_selectedTab = index;
        return;
    }
    const bool selected = index == 0;
    m_tabButton->SetSkinName(selected ? "iw-tab-selected" : "iw-tab");
    m_tabButton->LoadSkin(selected ? "iw-tab-selected" : "iw-tab");
    m_tabButton->SetTextColor(
        SkinColour(selected ? "iw-tab-text-color" : "iw-tab-text-inactive-color", 0xFFFFFF), 4, true);
    if (m_content)
    {
        if (selected)
            m_content->Show();
        else
            m_content->Hide();
    }
    m_selectedTab = index;
    m_tabButton->Invalidate();
}

void CInfoPanel::SetSize(int width, int height)
{
    CResizableGuiTexture::SetSize(width, height);
    if (!m_header)
        return;
    m_header->SetSize(width, m_header->GetHeight());
    m_background->SetSize(width, std::max(1, height - m_header->GetHeight()));
    m_content->SetSize(m_background->GetWidth(), std::max(1, height - m_header->GetY() - m_header->GetHeight()));
    if (m_list)
        m_list->SetSize(m_background->GetWidth(), std::max(1, m_content->GetHeight() - m_list->GetY() + 1));
    m_topBar->SetSize(width, m_topBar->GetHeight());
    m_closeButton->SetPosition(width - m_closeButton->GetWidth() - 3, m_closeButton->GetY());
}

void CInfoPanel::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kButtonClick, kAddMarkerClick, kPlaybackPositionMoved, -1);
}

void CInfoPanel::StartTimer() { m_timerRunning = StartTimerSafe(kTimerId, kTimerMs); }

void CInfoPanel::Notify(int message, void*, Observable* from)
{
    if (message == kButtonClick && from == static_cast<Observable*>(m_tabButton))
        SetTabSelected(0);
    else if (message == kButtonClick && from == static_cast<Observable*>(m_closeButton))
    {
        if (m_host)
            m_host->SetMarkerListVisible(false);
    }
    else if (message == kAddMarkerClick && from == static_cast<Observable*>(m_addMarker))
    {
        if (m_timerRunning)
            StopTimerSafe(kTimerId);
        m_timerRunning = false;
        if (m_host && !m_host->IsRecording())
            m_host->AddMarker();
        StartTimer();
    }
    else if (message == kPlaybackPositionMoved && !m_timerRunning)
        StartTimer();
}

void CInfoPanel::UpdateAddMarkerButton()
{
    if (!m_host || !m_addMarker)
        return;
    if (m_host->IsMarkerAtPlaybackPosition() || m_host->IsRecording())
        m_addMarker->Disable();
    else
        m_addMarker->Enable();
}

void CInfoPanel::OnTimer(int id)
{
    if (id == kTimerId && m_timerRunning)
        UpdateAddMarkerButton();
    else
        CResizableGuiTexture::OnTimer(id);
}
