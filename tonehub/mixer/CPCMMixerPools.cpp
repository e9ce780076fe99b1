// The mixing pool (stages of the mix pass shared out by a common item
// counter) and the fill pool (reading sound data ahead, a fixed stride).
#include "tonehub/mixer/CPCMMixer.h"

#include "MixPoolThread.h"
#include "fileutil/Log.h"
#include "platform/spinwait.h"
#include "platform/winsync.h"
#include "tonehub/mixer/CopulaTimeStretch.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CrashHandler.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CPCMSound.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

std::atomic<int> CPCMMixer::mMultiMixCount{0};
std::atomic<int> CPCMMixer::mMultiMixNextIndex{0};
std::atomic<int> CPCMMixer::mMultiFillCount{0};
HANDLE CPCMMixer::mMultiMixEvent = nullptr;
HANDLE CPCMMixer::mMultiFillEvent = nullptr;

struct MixingStage;

// One mixing-pool thread.
struct ThreadPoolData
{
    std::thread thread;
    CPCMMixer* mixer = nullptr;
    int poolSize = 0;
    int index = 0;
    HANDLE wake = nullptr;
    const MixingStage* stage = nullptr;
    std::atomic<int> go{0};
    // Set while the thread sleeps (or is about to) on wake: only then is it signalled.
    std::atomic<int> sleeping{0};
    std::atomic<int> quit{0};
    std::atomic<int> ended{0};
};

// One fill-pool thread.
struct FillThreadData
{
    std::thread thread;
    CPCMMixer* mixer = nullptr;
    int poolSize = 0;
    int index = 0;
    int trackCount = 0;
    HANDLE wake = nullptr;
    WAVEFORMATEX format{};
    std::atomic<int> go{0};
    std::atomic<int> quit{0};
    std::atomic<int> ended{0};
};

bool& mixpool::InPoolStage()
{
    thread_local bool inStage = false;
    return inStage;
}

// What every thread of a mixing stage works with. Written by the starter
// while the stage is closed; read by a pool thread only once it has joined.
struct MixingStage
{
    int items = 0;
    int frames = 0;
    int preMix = 0;
    CAudioBufferType stage = kAudioBufferPlain;
    bool playing = false;
};

struct CPCMMixer::MixingPools
{
    std::vector<std::unique_ptr<ThreadPoolData>> mixing;
    std::vector<std::unique_ptr<FillThreadData>> fill;
    MixingStage current;
};

namespace
{
constexpr DWORD kMixingWakeMs = 500;
constexpr DWORD kFillWakeMs = 1000;
constexpr ULONGLONG kStageWaitMs = 30000;
// How long a pool thread stays awake for the next stage, and the starter for
// the stage's last items, before sleeping on an event: a block's stages follow
// each other closer than a thread takes to wake.
constexpr auto kSpin = std::chrono::microseconds(50);

// mMultiMixCount holds the threads inside the current mixing stage, with this
// bit set while the stage is open for them to join. At rest it is 0.
constexpr int kStageOpen = 1 << 30;

// Spins until ready() or kSpin has passed; true when ready.
template <typename Ready>
bool spinUntil(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 0;; ++i)
    {
        if (ready())
            return true;
        if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until)
            return false;
        YieldProcessor();
    }
}

// A thread joins only an open stage; a late one finds it closed and leaves
// its items to the threads already in it.
bool joinMixingStage()
{
    int state = CPCMMixer::mMultiMixCount.load();
    while (state & kStageOpen)
        if (CPCMMixer::mMultiMixCount.compare_exchange_weak(state, state + 1))
            return true;
    return false;
}

void leaveMixingStage()
{
    // The last thread out of a closed stage wakes the starter.
    if (CPCMMixer::mMultiMixCount.fetch_sub(1) == 1)
        SetEvent(CPCMMixer::mMultiMixEvent);
}

void finishFillRun()
{
    if (CPCMMixer::mMultiFillCount.fetch_sub(1) == 1)
        SetEvent(CPCMMixer::mMultiFillEvent);
}

// Waits until every thread of the current stage has reported. A stage that
// is not done after 30 s is logged, and its stragglers are still waited for:
// going on would let them mix tracks that the next stage mixes too.
void waitForCount(std::atomic<int>& count, HANDLE event, const char* what, bool waitForStragglers)
{
    if (spinUntil([&] { return count.load() <= 0; }))
        return;
    const ULONGLONG begin = GetTickCount64();
    bool logged = false;
    while (count.load() > 0)
    {
        WaitForSingleObject(event, 100);
        if (!logged && GetTickCount64() - begin >= kStageWaitMs)
        {
            LogFmtA("CPCMMixer: %s not finished after 30000 ms (%d threads busy)", what, count.load());
            logged = true;
            if (!waitForStragglers)
                return;
        }
    }
    if (logged)
        LogFmtA("CPCMMixer: %s finished late", what);
}

void serveTrack(CPCMTrack* track, WAVEFORMATEX* format)
{
    if (track == nullptr || track->IsMidiTrack())
        return;
    track->Lock();
    CMyList* playing = track->GetPlayingSounds();
    for (int i = 0; i < playing->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        if (entry && entry->kind == 1 && entry->sound && (entry->sound->Type() & kAtomTypePCMSound))
            static_cast<CPCMSound*>(entry->sound)->Idle(format);
    }
    track->Unlock();
}
} // namespace

int TrackMixingThreadProc(ThreadPoolData* data)
{
    if (data == nullptr)
        return 0;
    CPCMMixer* mixer = data->mixer ? data->mixer : GetCurrentMixer();
    if (mixer == nullptr)
        return 0;
    InstallEngineSETranslator();
    MakeThreadMultimediaPriority(false);
    const MixingStage& stage = *data->stage;
    while (!data->quit.load())
    {
        if (data->go.exchange(0))
        {
            if (!joinMixingStage())
                continue;
            CPCMMixer::SetMixingFloatingPoint();
            try
            {
                mixpool::InPoolStage() = true;
                mixer->RunPoolStage(data->index, stage.items, stage.frames, stage.preMix, stage.stage, stage.playing);
                mixpool::InPoolStage() = false;
            }
            catch (...)
            {
                mixpool::InPoolStage() = false;
                // The thread ends, but it still leaves the stage.
                data->ended = 1;
                leaveMixingStage();
                ReportEngineThreadException("TrackMixingThreadProc");
                return 1;
            }
            leaveMixingStage();
            continue;
        }
        if (spinUntil([data] { return data->go.load() != 0 || data->quit.load() != 0; }))
            continue;
        // The starter sets go before it reads sleeping, so one of the two sees the other.
        data->sleeping = 1;
        if (data->go.load() == 0 && data->quit.load() == 0)
            WaitForSingleObject(data->wake, kMixingWakeMs);
        data->sleeping = 0;
    }
    data->ended = 1;
    Log("TrackMixingThreadProc ended.");
    return 1;
}

int FillThreadProc(FillThreadData* data)
{
    if (data == nullptr)
        return 0;
    CPCMMixer* mixer = data->mixer ? data->mixer : GetCurrentMixer();
    if (mixer == nullptr)
        return 0;
    InstallEngineSETranslator();
    while (!data->quit.load())
    {
        if (data->go.exchange(0))
        {
            try
            {
                if (data->index == 1)
                    serveTrack(mixer->GetPreviewTrack(), &data->format);
                for (int i = data->index; i < data->trackCount; i += std::max(data->poolSize, 1))
                    serveTrack(mixer->GetTrack(i), &data->format);
            }
            catch (...)
            {
                data->ended = 1;
                finishFillRun();
                ReportEngineThreadException("FillThreadProc");
                return 1;
            }
            finishFillRun();
        }
        WaitForSingleObject(data->wake, kFillWakeMs);
    }
    data->ended = 1;
    Log("FillThreadProc ended.");
    return 1;
}

void CPCMMixer::MixingPoolsDeleter::operator()(MixingPools* pools) const
{
    if (pools == nullptr)
        return;
    for (auto& data : pools->mixing)
    {
        data->quit = 1;
        SetEvent(data->wake);
    }
    for (auto& data : pools->fill)
    {
        data->quit = 1;
        SetEvent(data->wake);
    }
    for (auto& data : pools->mixing)
    {
        if (data->thread.joinable())
            data->thread.join();
        CloseHandle(data->wake);
    }
    for (auto& data : pools->fill)
    {
        if (data->thread.joinable())
            data->thread.join();
        CloseHandle(data->wake);
    }
    delete pools;
}

void CPCMMixer::CreateMixingPools(int threads)
{
    DestroyMixingPools();
    threads = std::min(threads, 64);
    if (threads < 2)
        return;
    if (mMultiMixEvent == nullptr)
        mMultiMixEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (mMultiFillEvent == nullptr)
        mMultiFillEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::unique_ptr<MixingPools, MixingPoolsDeleter> pools(new MixingPools);
    for (int i = 0; i < threads; ++i)
    {
        auto data = std::make_unique<ThreadPoolData>();
        data->mixer = this;
        data->poolSize = threads;
        data->index = i;
        data->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        data->stage = &pools->current;
        data->thread = std::thread(TrackMixingThreadProc, data.get());
        pools->mixing.push_back(std::move(data));

        auto fill = std::make_unique<FillThreadData>();
        fill->mixer = this;
        fill->poolSize = threads;
        fill->index = i;
        fill->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        fill->thread = std::thread(FillThreadProc, fill.get());
        pools->fill.push_back(std::move(fill));
    }
    mPools = std::move(pools);
}

void CPCMMixer::DestroyMixingPools()
{
    mPools.reset();
}

int CPCMMixer::GetPoolSize() const
{
    return mPools ? static_cast<int>(mPools->mixing.size()) : 1;
}

void CPCMMixer::SetMixingFloatingPoint()
{
#if defined(__SSE__) || defined(__x86_64__)
    // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
}

// --- The stages (the calling thread holds the engine lock) --------------------------------------

void CPCMMixer::StartMixingThreads(int items, int frames, int /*soloActive*/, int* /*result1*/, int* /*result2*/,
                                   int preMix, CAudioBufferType stage, double /*realTime*/)
{
    if (!mPools)
        return;
    // Every thread that joins reads the same stage, so one that wakes late
    // for an earlier stage works on this one correctly or not at all.
    mPools->current = MixingStage{items, frames, preMix, stage, mPlaying != 0};
    mMultiMixCount = kStageOpen;
    int live = 0;
    for (auto& data : mPools->mixing)
        if (!data->ended.load())
            ++live;
    // Counted and started without a list: the mixing thread allocates nothing.
    int started = 0;
    for (auto& slot : mPools->mixing)
    {
        if (started == std::min(items, live))
            break;
        ThreadPoolData* data = slot.get();
        if (data->ended.load())
            continue;
        ++started;
        data->go = 1;
        if (data->sleeping.load())
            SetEvent(data->wake);
    }
}

void CPCMMixer::RunStageAndWait(int items, int frames, int preMix, CAudioBufferType stage, double realTime,
                                int firstIndex)
{
    // The preview track is the tracks stage's item -1, taken like any other.
    if (stage == kAudioBufferPlain && mPlaying && mPreviewTrack)
        firstIndex = -1;
    mMultiMixNextIndex = firstIndex;
    bool anyLive = false;
    if (mPools)
        for (auto& data : mPools->mixing)
            anyLive = anyLive || !data->ended.load();
    if (anyLive && items > 0)
    {
        StartMixingThreads(items, frames, mSoloActive, nullptr, nullptr, preMix, stage, realTime);
        // The starter takes items from the same counter instead of only
        // waiting, under a scratch slot of its own (after the pool's).
        if (const int own = GetPoolSize(); own < CopulaTimeStretch::kThreadSlots)
            RunPoolStage(own, items, frames, preMix, stage, mPlaying != 0);
        // Closed: only the threads already inside are waited for.
        mMultiMixCount.fetch_and(~kStageOpen);
        waitForCount(mMultiMixCount, mMultiMixEvent, "mixing stage", true);
    }
    // Items that no thread took (every thread gone) are mixed here.
    RunPoolStage(0, items, frames, preMix, stage, mPlaying != 0);
}

void CPCMMixer::RunPoolStage(int threadIndex, int items, int frames, int preMix, CAudioBufferType stage,
                             bool playing)
{
    switch (stage)
    {
    case kAudioBufferPlain: // tracks, and the preview track as item -1 while playing
        for (int i = mMultiMixNextIndex.fetch_add(1); i < items; i = mMultiMixNextIndex.fetch_add(1))
            if (i >= 0 || playing)
                MixOrSkipTrackForPass(i < 0 ? mPreviewTrack : GetTrack(i), frames, preMix, threadIndex);
        break;
    case kAudioBufferAuxTrack: // FX sends
        for (int i = mMultiMixNextIndex.fetch_add(1); i < items; i = mMultiMixNextIndex.fetch_add(1))
            AdvanceAuxTrack(GetFXSend(i), frames, threadIndex);
        break;
    case kAudioBufferOutputBus: // master (-1) and output busses
        for (int i = mMultiMixNextIndex.fetch_add(1); i < items - 1; i = mMultiMixNextIndex.fetch_add(1))
            AdvanceAuxTrack(i == -1 ? mOutputTrack : GetOutputBus(i), frames, threadIndex);
        break;
    default: // submix tracks routed to an output
        for (int i = mMultiMixNextIndex.fetch_add(1); i < items; i = mMultiMixNextIndex.fetch_add(1))
            if (CPCMTrack* submix = GetSubMixTrack(i);
                submix && submix->GetDestination() && submix->GetDestination()->IsOutputBus())
                AdvanceAuxTrack(submix, frames, threadIndex);
        break;
    }
}

void CPCMMixer::FillTracks()
{
    const int count = GetNumberOfTracks();
    WAVEFORMATEX format = mSetup.format;
    if (!mPools || mPools->fill.empty() || mSingleTrackRender || count <= 1)
    {
        serveTrack(mPreviewTrack, &format);
        for (int i = 0; i < count; ++i)
            serveTrack(GetTrack(i), &format);
        return;
    }
    // At most 64 threads: a fixed array, as the mixing thread allocates nothing.
    FillThreadData* live[64];
    int liveCount = 0;
    for (auto& data : mPools->fill)
        if (!data->ended.load() && liveCount < 64)
            live[liveCount++] = data.get();
    const int n = std::min(count, liveCount);
    if (n == 0)
    {
        serveTrack(mPreviewTrack, &format);
        for (int i = 0; i < count; ++i)
            serveTrack(GetTrack(i), &format);
        return;
    }
    mMultiFillCount = n;
    for (int i = 0; i < n; ++i)
    {
        FillThreadData* data = live[i];
        data->trackCount = count;
        data->format = format;
        data->go = 1;
        SetEvent(data->wake);
    }
    waitForCount(mMultiFillCount, mMultiFillEvent, "fill pass", false);
}
