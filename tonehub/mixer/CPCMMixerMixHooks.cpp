// The start of a synchronized recording, aligned with the mix pass that
// follows the request.
#include "tonehub/mixer/CPCMMixer.h"

#include "fileutil/Log.h"

void CPCMMixer::StartSynchronizedRecording()
{
    const bool waiting = mSyncRecording || mPrimedState != 0;
    StartPrimedRecordingInputs();
    // An input that failed to start ended the recording (request and primed state gone with it).
    if (waiting && !mSyncRecording && mPrimedState == 0)
    {
        LogFmtA("Starting synchronized recording -> bRecording = %d", mRecording);
        return;
    }
    mRecording = 1;
    mSyncRecording = false;
    mPrimedState = 0;
    LogFmtA("Starting synchronized recording -> bRecording = %d", mRecording);
}
