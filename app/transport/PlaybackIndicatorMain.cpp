#include "PlaybackIndicatorMain.h"

#include <algorithm>

CMainPlaybackIndicator::CMainPlaybackIndicator(transport::IIndicatorEngine* engine,
                                               transport::IMainIndicatorView* view)
    : CPlaybackIndicator(false, nullptr, engine), m_view(view)
{
    setName("Main Playback Indicator");
    SetDrivesEngine(true);
}

int CMainPlaybackIndicator::GetBottomInset() { return m_view ? std::max(m_view->GetTrackAreaScrollY(), 0) : 0; }
