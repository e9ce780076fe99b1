// The audio clip as an audio track sees it: references, the add/remove undo
// record, the whole copy and the factory the track loads clips with.
#include "CAudioClip.h"

#include "ClipEngineLock.h"
#include "TrackServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"

bool CAudioClip::IsAudioLoaded() const
{
    return sound != nullptr && sound->GetClipBuffer() != nullptr;
}

void CAudioClip::ReleaseReference()
{
    DeleteMyObject(this);
}

void CAudioClip::RecordAddRemoveUndo(bool added)
{
    TAudioClipState now;
    if (!GetUndoState(now))
        return;
    CAudioClipUndo record(added ? CAudioClipUndo::kAdded : CAudioClipUndo::kRemoved, now, now, this);
    TrackUndoManager().AddUndoNode(record);
}

void CAudioClip::StopPreviewAndPeaks()
{
    if (previewSound != nullptr)
    {
        ClipEngineLock lock;
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->StopAtom(previewSound, 1);
        CAudioAtom* atom = previewSound;
        DeleteAtom(&atom);
        previewSound = nullptr;
    }
    if (sound != nullptr)
        sound->Sleep(false);
}

IAudioTrackClip* CAudioClip::CopyWhole() const
{
    return CreateCopy(const_cast<CAudioClip&>(*this));
}

namespace
{
class AudioClipLoadFactory : public IAudioClipFactory
{
public:
    IAudioTrackClip* CreateForLoad() override { return new CAudioClip(); }
};
} // namespace

void CAudioClip::InstallTrackClipFactory()
{
    static AudioClipLoadFactory factory;
    AudioClipFactory() = &factory;
}
