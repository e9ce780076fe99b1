// The ruler of the arrangement window as the automation lanes reach it, in a
// file of its own: the arrangement body's header and the clip headers each
// define a click record of notification 1024.
#include "ProgramAutomationHosts.h"

#include "ArrangementBody.h"
#include "CProject.h"
#include "ProjectWindowLayout.h"
#include "RulerMarkers.h"
#include "TimeRuler.h"
#include "TrackViewServices.h"

#include <algorithm>

namespace pvmodel
{
RulerAutomationGrid::RulerAutomationGrid(CProject& p, CRulerMarkers* rulerMarkers) : project(p), markers(rulerMarkers)
{
}

double RulerAutomationGrid::SnapTime(double realTime, int mode)
{
    auto* body = dynamic_cast<IArrangementBodyHost*>(project.GetWindowPanes());
    CTimeGrid* ruler = body != nullptr ? body->GetRuler() : nullptr;
    if (ruler == nullptr || !IsSnapOn())
        return realTime;
    return ruler->SnapTime(realTime, false, 0, mode);
}

bool RulerAutomationGrid::IsSnapOn() const
{
    IProjectWindowPanes* panes = project.GetWindowPanes();
    return panes != nullptr && panes->HasSnapSetting();
}

void RulerAutomationGrid::BeginTempoEdit()
{
    if (markers != nullptr)
        markers->BeginTempoEdit();
}

void RulerAutomationGrid::SyncWithTempoMap()
{
    if (markers != nullptr)
        markers->SyncWithTempoMap();
}

void RulerAutomationGrid::EndTempoEdit()
{
    if (markers != nullptr)
        markers->EndTempoEdit();
}

void RulerAutomationGrid::DrawGridLines(juce::Graphics& g, juce::Rectangle<int> clip, int height)
{
    if (auto* host = dynamic_cast<ITrackViewHost*>(project.GetWindowPanes()))
        host->DrawGrid(g, clip.withHeight(std::min(clip.getHeight(), height)));
}

bool RulerAutomationGrid::GetTimeSelection(double& start, double& end) const
{
    auto* ruler = dynamic_cast<ITimeRulerHost*>(project.GetWindowPanes());
    return ruler != nullptr && ruler->GetTimeSelection(start, end);
}
} // namespace pvmodel
