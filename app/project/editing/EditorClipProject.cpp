#include "EditorClipProject.h"

#include "ProjectEditor.h"

#include "tonehub/tempo/TempoMap.h"

CEditorClipProject::CEditorClipProject(CProjectEditor& owner, CSoundGroup* group, int palette)
    : editor(owner), mainGroup(group), paletteSize(palette)
{
}

CTrack* CEditorClipProject::GetTrackByIndex(int index) const
{
    return editor.GetTrack(index);
}

int CEditorClipProject::GetTrackIndex(const CTrack* track) const
{
    return track != nullptr ? editor.TrackList().IndexOfTrack(track) : -1;
}

void CEditorClipProject::RemoveClipFromProject(CClip* clip)
{
    editor.RemoveClip(clip, false);
}

void CEditorClipProject::UpdateAutoCrossfades(CTrack* track, double from, double to, CClip* clip)
{
    editor.UpdateAutoCrossfades(track, from, to, clip, false, true);
}

int CEditorClipProject::GetKeyAtTime(double time) const
{
    TempoMap* tempo = editor.GetTempoMap();
    int key = 0;
    _pal_Scales scale{};
    if (tempo == nullptr || !tempo->GetKeyAtTime(editor.RealTime(time), &key, &scale))
        return 0;
    return key;
}

bool CEditorClipProject::TryLockPlayList()
{
    if (playListLocked)
        return false;
    playListLocked = true;
    return true;
}
