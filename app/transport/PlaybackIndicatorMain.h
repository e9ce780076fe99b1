// The arrangement's playback indicator: the transport bar starts and stops its
// timer 556, sets it and reads it as the play-from position; its line stops
// above the part of the track area scrolled out at the bottom.
#pragma once

#include "CPlaybackIndicator.h"

namespace transport
{
// The project window's track-area container, for the line's bottom inset.
class IMainIndicatorView
{
public:
    virtual ~IMainIndicatorView() = default;
    // Vertical scroll position of the track-area container (0 without one).
    virtual int GetTrackAreaScrollY() = 0;
};
} // namespace transport

class CMainPlaybackIndicator : public CPlaybackIndicator
{
public:
    CMainPlaybackIndicator(transport::IIndicatorEngine* engine, transport::IMainIndicatorView* view);
    int GetBottomInset() override;

private:
    transport::IMainIndicatorView* m_view;
};
