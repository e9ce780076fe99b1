// The ordered list of effects that one engine buffer runs. The chain owns its
// effects (deleting them through the effects factory), stores itself as a
// RIFF list of "EfxD" records with "TEnv" envelope chunks, and passes the
// mixer's reset and notes-off notifications to its effects.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/mixer/AudioMetering.h"
#include "tonehub/mixer/CAutomation.h"
#include "utilities/CLock.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <vector>

class CAudioEffect;
class CAudioEffectV2;
class CMegaList;
class CMyArrayList;
class CMyList;
class CPCMTrack;
class CRIFF;

using TEffectChainType = std::int32_t;

// The record sent with notification 28 after two effects were swapped.
struct EffectSwapInfo
{
    class CEffectChain* chain;
    int first;
    int second;
};

// The chain's own critical section (AudioMetering carries another lock).
class CEffectChainLock : public CLock
{
};

class CEffectChain : public Observer, public CEffectChainLock, public AudioMetering
{
public:
    explicit CEffectChain(TEffectChainType type);
    virtual ~CEffectChain();
    CEffectChain(const CEffectChain&) = delete;
    CEffectChain& operator=(const CEffectChain&) = delete;

    // 8 resets the effects, 9 resets delay compensation, 10 turns notes off.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    bool Insert(CAudioEffect* effect);
    bool Insert(CAudioEffect* effect, int position);
    bool Remove(int index, bool notify, bool deleteIt);
    void RemoveAllEffects(bool notify, bool deleteIt);
    // Takes the effect out without deleting it; null for an index outside the list.
    CAudioEffect* Detach(int index);
    CAudioEffect* GetEffect(int index, bool lock = true);
    CAudioEffect* GetEffectByID(int id, bool lock = true);
    int GetEffectsIndex(CAudioEffect* effect);
    int GetEffectIndexFromEffectID(int id);
    int NumEffects() const { return static_cast<int>(mEffects.size()); }
    bool Swap(int a, int b);
    bool CopyChain(CEffectChain* source);

    void SetIsActive(bool active);
    bool IsActive() const { return mActive; }
    TEffectChainType EffectChainType() const { return mChainType; }
    GUID GetLastSelectedChain() const { return mLastSelectedChain; }
    void SetLastSelectedChain(GUID chain) { mLastSelectedChain = chain; }
    bool IsAnythingActive();
    int GetIsEffectChainDone();
    bool ChainWantsMIDI();
    // Audio thread: drives the parameter controller of every effect of the
    // second generation and later.
    void ProcessEffectAudioControl(int frames, int thread);
    // Instead of running an inactive chain (audio thread).
    void SkipBuffer(int frames, double time, int thread);
    void ZeroAllMetering();
    void GetTooltipText(char* out, int size);
    void Reset() {}

    bool SaveInternal(CRIFF* riff, CMyArrayList* automation, CMyList* windows, DWORD formType);
    bool LoadInternal(CRIFF* riff, CMyArrayList* automation, AutomationEffectType type, CMegaList* windows,
                      DWORD formType, bool instrument, CPCMTrack* track);
    bool LoadAutomation(CRIFF* riff, CMyArrayList* automation, int count, CAudioEffectV2* effect,
                        AutomationEffectType type);

private:
    void RemoveAutomationOf(class CPCMMixer* mixer, CAudioEffect* effect);
    void LockChain() { CEffectChainLock::Lock(); }
    void UnlockChain() { CEffectChainLock::Unlock(); }
    bool ReadEnvelopes(CRIFF* riff, CMyArrayList* automation, int count, CAudioEffect* effect,
                       AutomationEffectType type);
    bool LoadRecord(CRIFF* riff, const std::vector<unsigned char>& record, size_t size, CMyArrayList* automation,
                    AutomationEffectType type, CMegaList* windows, bool instrument, CPCMTrack* track);

    std::vector<CAudioEffect*> mEffects;
    bool mActive = true;
    GUID mLastSelectedChain{};
    TEffectChainType mChainType;
};
