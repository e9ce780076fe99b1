// The pane beside the arrangement that holds the tempo and marker list: a
// header with the tab label and a close button, a top bar with the
// add-marker button, and the list below. While its timer runs the add-marker
// button is disabled when a marker stands at the playback position or the
// transport records.
#pragma once

#include "skin/GuiTexturePanel.h"
#include "utilities/Observer.h"

class CMIDIMapGUIButton;
class GuiButton;

// What the panel needs of the project window, the project and the
// arrangement (they implement it).
class IInfoPanelHost
{
public:
    virtual ~IInfoPanelHost() = default;
    // The tempo and marker list of the arrangement, made for the panel (which deletes it).
    virtual KYRGuiObject* CreateMarkerList(int width, int height) = 0;
    virtual void SetMarkerListVisible(bool visible) = 0;
    virtual bool IsRecording() = 0;
    virtual void AddMarker() = 0;
    // A tempo-map marker stands exactly at the playback position indicator's time.
    virtual bool IsMarkerAtPlaybackPosition() = 0;
};

class CInfoPanel : public CResizableGuiTexture, public Observer
{
public:
    static constexpr int kTabButtonId = 524;
    static constexpr int kCloseButtonId = 527;
    static constexpr int kAddMarkerButtonId = 537;
    static constexpr int kButtonClick = 1001;
    static constexpr int kAddMarkerClick = 1004;
    static constexpr int kPlaybackPositionMoved = 1042;
    static constexpr int kTimerId = 12842;
    static constexpr int kTimerMs = 500;
    static constexpr int kAddMarkerCommand = 51;

    CInfoPanel(IInfoPanelHost* host, int selectedTab = 1, int width = 270, int height = 300);
    ~CInfoPanel() override;

    void Initialize();
    void SetTabSelected(int index);
    int GetSelectedTab() const { return m_selectedTab; }
    bool IsTimerActive() const { return m_timerRunning; }

    void SetSize(int width, int height) override;
    void OnTimer(int id) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    GuiButton* GetTabButton() const { return m_tabButton; }
    GuiButton* GetCloseButton() const { return m_closeButton; }
    CMIDIMapGUIButton* GetAddMarkerButton() const { return m_addMarker; }
    KYRGuiObject* GetContent() const { return m_content; }
    KYRGuiObject* GetMarkerList() const { return m_list; }
    GuiTexturePanel* GetHeader() const { return m_header; }

private:
    void StartTimer();
    void UpdateAddMarkerButton();

    IInfoPanelHost* m_host;
    GuiTexturePanel* m_header = nullptr;
    GuiTexturePanel* m_background = nullptr;
    GuiTexturePanel* m_topBar = nullptr;
    GuiButton* m_tabButton = nullptr;
    GuiButton* m_closeButton = nullptr;
    CMIDIMapGUIButton* m_addMarker = nullptr;
    KYRGuiObject* m_content = nullptr;
    KYRGuiObject* m_list = nullptr;
    int m_selectedTab;
    bool m_timerRunning = false;
};
