// The start of a synchronized recording, aligned with the mix pass that
// follows the request.
#include "tonehub/mixer/CPCMMixer.h"

#include "fileutil/Log.h"

void CPCMMixer::StartSynchronizedRecording()
{
    const int inputs = static_cast<int>(mInputOpen.size());
    if (mDriverType == kMixerDriverMME || mDriverType == kMixerDriverWaveRT)
    {
        const bool waveRT = mDriverType == kMixerDriverWaveRT;
        if (waveRT)
            LogFmtA("Starting synchronized recording. NumWaveRTInputs=%d", inputs);
        else
            Log("Starting synchronized recording.");
        for (int device = 0; device < inputs; ++device)
        {
            if (!mInputOpen[static_cast<size_t>(device)])
                continue;
            const bool started = StartRecordingInput(device);
            LogFmtA(waveRT ? "WaveRT Record returned %i" : "Wave In Start returned %i", started ? 0 : 1);
            if (started)
            {
                mRecording = 1;
                mRecordingStartTime = static_cast<int>(mTickCount);
            }
            else
                EndRecording();
        }
    }
    // ASIO inputs already run.
    mRecording = 1;
    mSyncRecording = false;
    mPrimedState = 0;
    LogFmtA("Starting synchronized recording -> bRecording = %d", mRecording);
}
