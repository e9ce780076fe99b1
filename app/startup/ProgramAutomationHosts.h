// What the automation lanes reach of the arrangement window's ruler, over the
// project's window panes and the ruler's markers.
#pragma once

#include "AutomationLaneBody.h"

class CProject;
class CRulerMarkers;

namespace pvmodel
{
// The ruler as the automation lanes snap to it and bracket their tempo edits;
// without a window nothing snaps and no grid is drawn.
class RulerAutomationGrid : public IAutomationTimeGrid
{
public:
    RulerAutomationGrid(CProject& project, CRulerMarkers* markers);

    double SnapTime(double realTime, int mode) override;
    bool IsSnapOn() const override;
    void BeginTempoEdit() override;
    void SyncWithTempoMap() override;
    void EndTempoEdit() override;
    void DrawGridLines(juce::Graphics& g, juce::Rectangle<int> clip, int height) override;
    bool GetTimeSelection(double& start, double& end) const override;

private:
    CProject& project;
    CRulerMarkers* markers;
};
} // namespace pvmodel
