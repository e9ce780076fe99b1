// A world with the arrangement's range rectangle over the editor's tracks:
// tracks of 80 pixels with one take lane each, tempo-adjusted time equal to
// real time, and a snap grid of 100 ms that the test switches on.
#pragma once

#include "EditTestSupport.h"

#include "editorcontrols/CTrackSelRect.h"
#include "editorcontrols/SelectionHosts.h"

#include <cmath>
#include <memory>

namespace edittest
{
struct RangeWorld : SoundWorld, ISelRectProject
{
    explicit RangeWorld(const std::string& name = "Hit") : SoundWorld(name, "-c 1", "synth 0.5 sine 440")
    {
        previous = GetSelRectProject();
        SetSelRectProject(this);
        rect = std::make_unique<CTrackSelRect>();
        rect->SetProject(this);
        EditSelectionViews views;
        views.trackRect = rect.get();
        editor.SetSelectionViews(views);
        EditSelectionHooks hooks;
        hooks.snapSetting = [this] { return snap; };
        hooks.snapRealTime = [](double t) { return std::round(t / 100.0) * 100.0; };
        hooks.notify = [this](int message) { notices.push_back(message); };
        hooks.refreshDetailsPage = [this](int page, bool) { refreshedPages.push_back(page); };
        hooks.markRulerClick = [this](double time) { rulerClick = time; };
        editor.SetSelectionHooks(hooks);
        editor.SetZoomLevel(0); // 1 ms per pixel
    }
    ~RangeWorld()
    {
        editor.SetSelectionViews({});
        rect.reset();
        SetSelRectProject(previous);
    }

    // One gesture event.
    bool Band(int phase, int x, int y, int width, int height, int keys = 0, bool keepRows = false)
    {
        TSelectInRectEvent event;
        event.x = x;
        event.y = y;
        event.width = width;
        event.height = height;
        event.keyFlags = keys;
        event.keepRows = keepRows;
        return editor.SelectInRect(event, phase);
    }

    // ISelRectProject over the editor's list.
    CUndoMgr* GetUndoManager() override { return &undo; }
    CSelRect* GetTrackSelRect() override { return rect.get(); }
    CSelRect* GetTimelineSelRect() override { return nullptr; }
    void InvalidateProjectWindow() override {}
    void DeselectAll(bool) override {}
    void UpdateRangeSelections() override {}
    double GetRealTime(double adjusted) override { return adjusted; }
    double GetTempoAdjustedTime(double real) override { return real; }
    int GetSnapSetting() override { return snap; }
    int GetTimeGridHeight() override { return 20; }
    double SnapTime(double realTime, bool, int) override
    {
        return snap != 0 ? std::round(realTime / 100.0) * 100.0 : realTime;
    }
    bool HasTrackList() override { return true; }
    int GetTrackCount() override { return editList.GetTrackCount(); }
    bool GetTrackRows(int index, TSelTrackRows& rows) override
    {
        CTrack* track = editList.GetTrack(index);
        if (track == nullptr)
            return false;
        rows = TSelTrackRows{};
        rows.id = static_cast<std::int32_t>(track->GetTrackID());
        rows.top = editList.GetTrackTop(index);
        rows.bottom = rows.top + editList.GetTrackHeight(index);
        rows.takeLanes.push_back({0, editList.GetTrackHeight(index)});
        return true;
    }
    int FindTrackIndexById(std::int32_t id) override
    {
        for (int i = 0; i < editList.GetTrackCount(); ++i)
            if (static_cast<std::int32_t>(editList.GetTrack(i)->GetTrackID()) == id)
                return i;
        return -1;
    }

    ISelRectProject* previous = nullptr;
    std::unique_ptr<CTrackSelRect> rect;
    int snap = 0;
    std::vector<int> notices;
    std::vector<int> refreshedPages;
    double rulerClick = -1.0;
};
} // namespace edittest
