// The project as the audio clips see it (their undo records place clips back
// on tracks by index and redo crossfades through it), over the editor.
#pragma once

#include "AudioClipServices.h"

class CProjectEditor;
class CSoundGroup;

class CEditorClipProject : public IAudioClipProject
{
public:
    CEditorClipProject(CProjectEditor& editor, CSoundGroup* mainGroup, int paletteSize);

    CTrack* GetTrackByIndex(int index) const override;
    int GetTrackIndex(const CTrack* track) const override;
    int GetPaletteSize() const override { return paletteSize; }
    void RemoveClipFromProject(CClip* clip) override;
    void UpdateAutoCrossfades(CTrack* track, double from, double to, CClip* clip) override;
    bool NewClipsFollowTempo() const override { return followTempo; }
    int GetKeyAtTime(double time) const override;
    bool TryLockPlayList() override;
    void UnlockPlayList() override { playListLocked = false; }
    CSoundGroup* GetMainSoundGroup() override { return mainGroup; }

    bool followTempo = true;

private:
    CProjectEditor& editor;
    CSoundGroup* mainGroup;
    int paletteSize;
    bool playListLocked = false;
};
