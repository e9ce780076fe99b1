// The project object, which is also the arrangement window: its zoom, focused
// pane and deferred notifications. The panes of the arrangement (toolbar,
// track headers, ruler, transport bar) are other subsystems' components and
// are added to it as they are built.
#pragma once

#include "DeferredEventQueue.h"

#include "utilities/Observable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

class CProject : public juce::Component, public Observable, private juce::AsyncUpdater
{
public:
    CProject();
    ~CProject() override;

    // Builds the panes for the given size; false when that fails.
    bool Initialize(int width, int height);
    bool IsInitialized() const { return m_bInitialized; }
    // The window's size changed: at least 330 x 214.
    void Resize(int width, int height);

    int GetZoomLevel() const { return m_nZoomLevel; }
    bool SetZoomLevel(int level);
    int GetFocusedPane() const { return m_nFocusedPane; }
    void SetFocusedPane(int pane) { m_nFocusedPane = pane; }
    const std::string& GetProjectPath() const { return m_projectPath; }

    // Any thread.
    void QueueDeferredEvent(int kind, void* payload, bool ownsPayload, bool toPerformancePanel);
    // The performance panel's receiver of marked events (none until it exists).
    void SetPerformancePanelReceiver(std::function<void(int, void*)> receiver) { m_panelReceiver = std::move(receiver); }
    // Runs the drain now (the asynchronous update does the same).
    void DeliverDeferredEvents() { handleAsyncUpdate(); }

    // Shut-down of the document: nothing to flush until the file subsystem lands.
    void OnShutdown();

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;

    bool m_bInitialized = false;
    int m_nZoomLevel = 10;
    int m_nFocusedPane = 0;
    std::string m_projectPath;
    CDeferredEventQueue m_deferredQueue;
    std::function<void(int, void*)> m_panelReceiver;
};

// The program's project (null before start-up builds it).
extern CProject* g_pProject;
