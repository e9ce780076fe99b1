#include "tonehub/mixer/RecordMixerControl.h"

#include "fileutil/Log.h"
#include "platform/audio/mixerdevice.h"
#include "platform/audio/pcm.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
void CopyName(char (&to)[64], const std::string& from)
{
    std::strncpy(to, from.c_str(), sizeof(to) - 1);
    to[sizeof(to) - 1] = 0;
}

// The capture fader that an input selector's item stands for.
int FaderForItem(const std::vector<pv::audio::MixerElement>& elements, const std::string& item)
{
    for (size_t e = 0; e < elements.size(); ++e)
        if (elements[e].capture && elements[e].hasVolume && elements[e].items.empty() &&
            strncasecmp(elements[e].name.c_str(), item.c_str(), item.size()) == 0)
            return static_cast<int>(e);
    return -1;
}
} // namespace

RecordMixerControl::RecordMixerControl(int waveInDevice, HWND__*)
{
    const auto devices = pv::audio::ListPcmDevices(true);
    if (waveInDevice >= 0 && static_cast<size_t>(waveInDevice) < devices.size())
        mMixer = pv::audio::OpenMixerDevice(devices[static_cast<size_t>(waveInDevice)].id);
    LogFmtA("mixerOpen result = %x", mMixer ? 0u : 2u);
    if (mMixer)
        PopulateMixerData();
}

RecordMixerControl::~RecordMixerControl() = default;

void RecordMixerControl::PopulateMixerData()
{
    Log("RecordMixerControl::PopulateMixerData() - enter");
    mRecords.reset();
    mNumRecords = 0;
    mSelectorID = 0;
    mSelectorItems = 0;
    if (!mMixer)
        return;
    LogFmtA("Device Name: %s", mMixer->Name().c_str());
    const std::vector<pv::audio::MixerElement>& elements = mMixer->Elements();
    int master = -1;
    int firstFader = -1;
    int selector = -1;
    for (size_t e = 0; e < elements.size(); ++e)
    {
        const pv::audio::MixerElement& m = elements[e];
        if (!m.capture)
            continue;
        const int controls = (m.hasVolume ? 1 : 0) + (m.hasSwitch ? 1 : 0) + (m.items.empty() ? 0 : 1);
        LogFmtA("Mixer Line %i: name: %s, ID: %i, componentType: %i, cControls: %i", static_cast<int>(e), m.name.c_str(),
                static_cast<int>(mixerids::Line(static_cast<int>(e))), static_cast<int>(mixerids::kSourceUndefined),
                controls);
        if (m.hasVolume && m.items.empty())
        {
            if (firstFader < 0)
                firstFader = static_cast<int>(e);
            if (master < 0 && strcasecmp(m.name.c_str(), "Capture") == 0)
                master = static_cast<int>(e);
        }
        if (!m.items.empty() && selector < 0)
            selector = static_cast<int>(e);
    }
    if (firstFader < 0 && selector < 0)
    {
        Log("Failed to find a mixer line with controls for recording.");
        return;
    }
    // One volume for the whole recording line.
    const int single = master >= 0 ? master : (selector < 0 ? firstFader : -1);
    if (single >= 0)
    {
        const pv::audio::MixerElement& m = elements[static_cast<size_t>(single)];
        mRecords = std::make_unique<RecordFaderInformation[]>(1);
        RecordFaderInformation& r = mRecords[0];
        r = RecordFaderInformation{};
        r.faderControlID = mixerids::Volume(single);
        CopyName(r.name, m.name);
        r.channels = m.channels;
        r.active = true;
        r.componentType = mixerids::kVolumeControlType;
        r.lineID = mixerids::Line(single);
        mNumRecords = 1;
        LogFmtA("SINGLE Volume line %i: Volume control {%s} is a fader, controlID = %i, control type = %i.  Adding to list.",
                single, m.name.c_str(), static_cast<int>(r.faderControlID), static_cast<int>(r.componentType));
        Log("RecordMixerControl::PopulateMixerData() - exit");
        return;
    }
    const pv::audio::MixerElement& sel = elements[static_cast<size_t>(selector)];
    mSelectorItems = static_cast<int>(sel.items.size());
    if (mSelectorItems == 0)
    {
        Log("No controls found.");
        return;
    }
    LogFmtA("RecordMixerControl::PopulateMixerData() - number of inputs: %i", mSelectorItems);
    LogFmtA("Number of text fields found: %i", mSelectorItems);
    for (int i = 0; i < mSelectorItems; ++i)
        LogFmtA("Text field #%i: %s", i, sel.items[static_cast<size_t>(i)].c_str());
    unsigned current = 0;
    if (!mMixer->GetItem(selector, current))
    {
        LogFmtA("RecordMixerControl::PopulateMixerData() - mixerGetControlDetails (booleans) failed with %d", 1);
        return;
    }
    mSelectorID = mixerids::Selector(selector);
    LogFmtA("Number of volumes found: %i", mSelectorItems);
    mRecords = std::make_unique<RecordFaderInformation[]>(static_cast<size_t>(mSelectorItems));
    for (int i = 0; i < mSelectorItems; ++i)
    {
        const int fader = FaderForItem(elements, sel.items[static_cast<size_t>(i)]);
        LogFmtA("Number of controls for volume line %i: %i", i, fader >= 0 ? 1 : 0);
        if (fader < 0)
            continue;
        const pv::audio::MixerElement& m = elements[static_cast<size_t>(fader)];
        RecordFaderInformation& r = mRecords[static_cast<size_t>(mNumRecords++)];
        r = RecordFaderInformation{};
        r.faderControlID = mixerids::Volume(fader);
        r.lineID = mixerids::Line(fader);
        CopyName(r.name, sel.items[static_cast<size_t>(i)]);
        r.channels = m.channels;
        r.componentType = mixerids::kSourceUndefined;
        r.active = static_cast<unsigned>(i) == current;
        LogFmtA("Volume line %i: Volume control %i {%s} is a fader, controlID = %i, control type = %i, active = %i.  "
                "Adding to list.",
                i, 0, m.name.c_str(), static_cast<int>(r.faderControlID), static_cast<int>(mixerids::kVolumeControlType),
                r.active ? 1 : 0);
    }
    Log("RecordMixerControl::PopulateMixerData() - exit");
}

RecordFaderInformation* RecordMixerControl::Find(int faderControlID, int* index)
{
    for (int i = 0; i < mNumRecords; ++i)
        if (mRecords[static_cast<size_t>(i)].faderControlID == static_cast<std::uint32_t>(faderControlID))
        {
            if (index)
                *index = i;
            return &mRecords[static_cast<size_t>(i)];
        }
    return nullptr;
}

int RecordMixerControl::GetActiveInput()
{
    for (int i = 0; i < mNumRecords; ++i)
        if (mRecords[static_cast<size_t>(i)].active)
            return static_cast<int>(mRecords[static_cast<size_t>(i)].faderControlID);
    return -1;
}

bool RecordMixerControl::GetVolumes(int faderControlID, int* left, int* right)
{
    int l = 0;
    int r = 0;
    bool ok = false;
    const RecordFaderInformation* record = Find(faderControlID);
    if (record == nullptr)
        LogFmtA("GetVolumes - failed to find controlID %i", faderControlID);
    else
    {
        std::vector<unsigned> values;
        ok = mMixer && mMixer->GetVolume(mixerids::ElementOf(record->faderControlID), values) && !values.empty();
        if (!ok)
            LogFmtA("GetVolumes - error %i getting control details for controlID %i", 1, faderControlID);
        else
        {
            l = static_cast<int>(values[0]);
            r = static_cast<int>(record->channels == 1 || values.size() < 2 ? values[0] : values[1]);
        }
    }
    if (left)
        *left = l;
    if (right)
        *right = r;
    return ok;
}

bool RecordMixerControl::SetVolumes(int faderControlID, int left, int right)
{
    const RecordFaderInformation* record = Find(faderControlID);
    if (record == nullptr || !mMixer)
    {
        LogFmtA("FAIL SetVolume! controlID = %i", faderControlID);
        return false;
    }
    const auto l = static_cast<unsigned>(std::clamp(left, 0, 65535));
    const auto r = static_cast<unsigned>(std::clamp(right, 0, 65535));
    LogFmtA("RecordMixerControl::SetVolumes, controlID = %i, number of channels = %i, left = %i, right = %i",
            faderControlID, static_cast<int>(record->channels), static_cast<int>(l), static_cast<int>(r));
    const int element = mixerids::ElementOf(record->faderControlID);
    std::vector<unsigned> values{l};
    if (record->channels > 1)
        values.push_back(r);
    bool ok = mMixer->SetVolume(element, values);
    if (!ok && record->channels > 1)
        ok = mMixer->SetVolume(element, std::vector<unsigned>{l});
    if (ok)
        LogFmtA("SUCCESS SetVolume. controlID = %i", faderControlID);
    else
        LogFmtA("FAIL SetVolume! controlID = %i", faderControlID);
    return ok;
}

void RecordMixerControl::SetActiveInput(int faderControlID)
{
    LogFmtA("RecordMixerControl::SetActiveInput(%i)", faderControlID);
    int index = 0;
    const RecordFaderInformation* record = Find(faderControlID, &index);
    if (record == nullptr)
    {
        Log("ID not found, exiting.");
        return;
    }
    LogFmtA("ID found, index == %i", index);
    const int selector = mixerids::ElementOf(mSelectorID);
    if (mSelectorID == 0 || !mMixer || selector < 0 ||
        static_cast<size_t>(selector) >= mMixer->Elements().size())
        return;
    const std::vector<pv::audio::MixerElement>& elements = mMixer->Elements();
    const std::vector<std::string>& items = elements[static_cast<size_t>(selector)].items;
    Log("Setting input - calling mixerSetControlDetails with the following:");
    LogFmtA("controlID: %i, channels = %i, cMultipleItems: %i", static_cast<int>(mSelectorID), 1,
            static_cast<int>(items.size()));
    Log("bool array:");
    int chosen = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const int fader = FaderForItem(elements, items[i]);
        const bool on = fader >= 0 && mixerids::Line(fader) == record->lineID && chosen < 0;
        if (on)
            chosen = static_cast<int>(i);
        LogFmtA("%i: %i", static_cast<int>(i), on ? 1 : 0);
    }
    const bool ok = chosen >= 0 && mMixer->SetItem(selector, static_cast<unsigned>(chosen));
    LogFmtA("Result: %i", ok ? 0 : 1);
    PopulateMixerData();
}
