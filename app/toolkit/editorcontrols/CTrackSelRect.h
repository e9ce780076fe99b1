// The arrangement's selection over tracks, take lanes, automation lanes and
// group-region rows. It keeps its range in real time and its rows by track
// index and id, so that it can be laid out again after the tracks change.
#pragma once

#include "editorcontrols/CSelRect.h"

class CTrackSelRect : public CSelRect
{
public:
    CTrackSelRect();
    ~CTrackSelRect() override;

    void SelectRange(double start, double end, int top, int bottom, bool snap) override;
    void SetAnchor(double time, int y) override;
    void SnapRange(double* start, double* end, int* top, int* bottom) override;

    // Back to the whole track list, no lanes or rows, no region-row mode.
    void Reset();
    // Lays the rectangle out from its track and lane fields.
    void UpdateGeometry();

    void SetExtending(bool extending) { m_extending = extending; }
    bool IsExtending() const { return m_extending; }
    bool IsRegionRowMode() const { return m_regionRowMode; }
    int GetRowKind() const { return m_rowKind; }

    int firstTrackIndex = 0;
    std::int32_t firstTrackId = 0;
    int firstAutomationLane = -1;
    int firstTakeLane = -1;
    int firstRegionRow = -1;
    int lastTrackIndex = 0;
    std::int32_t lastTrackId = 0;
    int lastAutomationLane = -1;
    int lastTakeLane = -1;
    int lastRegionRow = -1;
    double startRealTime = 0.0;
    double endRealTime = 0.0;
    int anchorTrackIndex = -1;
    int anchorRegionRow = 0;

private:
    // The shown track whose row spans y, clamped to the first or last; -1
    // without tracks.
    int TrackAtY(int y, TSelTrackRows& rows) const;
    void ResetTrackFields();
    double SnapArrangementTime(double time, int setting) const;

    bool m_extending = false;
    bool m_regionRowMode = false;
    int m_rowKind = 3;
};
