// What the editor controls need of the clips, the audio editor, the tempo
// map and the marker list. The clip, editor, project and arrangement
// subsystems implement these; the toolkit only reads and calls them.
#pragma once

#include "platform/wintypes.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>

class CUndoMgr;
class KYRGuiObject;

// A clip as the loop flags and the wave view see it (times in the clip's time).
class IEditorClip
{
public:
    virtual ~IEditorClip() = default;
    virtual double GetLoopStart() = 0;
    virtual double GetLoopEnd() = 0;
    // The project's editor-time option: editors show the clip at its place in the arrangement.
    virtual bool UsesEditorTime() = 0;
    virtual bool ObeysTempoMap() = 0;
    virtual double GetRate() = 0;
    virtual bool IsPerformancePanelClip() = 0;
    // The clip's absolute offset minus its virtual time start.
    virtual double GetOrigin() = 0;

    // Audio clips only.
    virtual int GetSoundLoopPointCount() { return 0; }
    // The clip's start and end (start offset plus length) in its sound's time.
    virtual double GetStartInSoundTime() { return 0.0; }
    virtual double GetEndInSoundTime() { return 0.0; }
    // Draws the waveform from the clip's peak data; false when the clip has none.
    virtual bool DrawWaveform(juce::Graphics& g, juce::Rectangle<int> bounds, double timePerPixel, double verticalScale,
                              juce::Colour colour, juce::Point<int> absolutePosition)
    {
        return false;
    }
};

// The audio editor as its snap-offset marker, warp markers and wave view see it.
class IAudioEditorHost
{
public:
    virtual ~IAudioEditorHost() = default;
    virtual double GetTimePerPixel() = 0;
    // Transients and beat marks within reach pixels, the grid, warp markers
    // and the clip's loop points, each when asked for.
    virtual double SnapTime(double time, bool transients, bool grid, int reach, bool warpMarkers, bool loopPoints) = 0;
    virtual CUndoMgr* GetUndoManager() = 0;
    virtual void Refresh() = 0;
    // The wave view (auto-scroll while dragging); may be null.
    virtual KYRGuiObject* GetWaveView() = 0;

    // The shown sound; the rest answer nothing without one.
    virtual bool HasSound() = 0;
    virtual double GetSoundLength() = 0;
    virtual double GetSnapOffset() = 0;
    virtual void SetSnapOffset(double offset, bool withUndo) = 0;
    // The project's asynchronous update, unless one is pending.
    virtual void TriggerProjectUpdate() = 0;

    // Warp markers of the shown sound, by id.
    virtual bool GetWarpMarker(unsigned id, double& unwarpedTime, double& warpedTime) = 0;
    // False when the sound refuses the position.
    virtual bool AdjustWarpMarker(unsigned id, double warpedTime) = 0;
    virtual void AdjustWarpMarkerOriginalTime(unsigned id, double unwarpedTime) = 0;
    // A negative unwarped time leaves it.
    virtual void MoveWarpMarker(unsigned id, double warpedTime, bool withUndo, double unwarpedTime) = 0;
    virtual void DeleteWarpMarker(unsigned id, bool withUndo, bool notify) = 0;
    virtual void SetLastWarpPosition(double warpedTime) = 0;
    // Snapping paused while Shift (4), Ctrl (8) or Alt (32) is held; the snap
    // display shows no snapping while asked.
    virtual void SuspendSnapForModifiers(int modifiers) = 0;
    virtual void ShowNoSnapping(bool noSnapping) = 0;
    // The clip repaints after a warp change.
    virtual void RepaintClip() = 0;
    // Warp drags recompute the view's transient marks when it shows them.
    virtual void UpdateTransients() = 0;
};

// The transient and beat marks layer of the wave view (the arrangement's
// transient display implements it; a factory installed by that subsystem
// makes it).
class ITransientMarks
{
public:
    virtual ~ITransientMarks() = default;
    virtual KYRGuiObject* GetObject() = 0;
    // Null clears the marks; a clip recomputes them.
    virtual void SetClip(IEditorClip* clip) = 0;
    virtual void SetTimePerPixel(double timePerPixel) = 0;
    virtual void Update() = 0;
};
using TransientMarksFactory =
    std::unique_ptr<ITransientMarks> (*)(int width, int height, juce::Colour transientColour, juce::Colour beatColour);
void SetTransientMarksFactory(TransientMarksFactory factory);
TransientMarksFactory GetTransientMarksFactory();
