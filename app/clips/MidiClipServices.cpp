#include "MidiClipServices.h"

#include <algorithm>

namespace
{
MidiVoiceSetFactory g_voiceSetFactory = nullptr;
IMidiDrumMaps* g_drumMaps = nullptr;
IMidiClipHost* g_host = nullptr;
} // namespace

void SetMidiVoiceSetFactory(MidiVoiceSetFactory factory) { g_voiceSetFactory = factory; }

std::unique_ptr<IMidiVoiceSet> MakeMidiVoiceSet()
{
    if (g_voiceSetFactory != nullptr)
        if (auto set = g_voiceSetFactory())
            return set;
    return std::make_unique<CMidiClipVoiceList>();
}

bool& MidiClipContentsShown()
{
    static bool shown = true;
    return shown;
}

void SetMidiClipHost(IMidiClipHost* host) { g_host = host; }
IMidiClipHost* GetMidiClipHost() { return g_host; }

void SetMidiDrumMaps(IMidiDrumMaps* maps) { g_drumMaps = maps; }
IMidiDrumMaps* GetMidiDrumMaps() { return g_drumMaps; }

std::unique_ptr<IMidiVoiceSet> CMidiClipVoiceList::Clone() const { return std::make_unique<CMidiClipVoiceList>(*this); }

int CMidiClipVoiceList::ShownNoteAt(int position) const
{
    return position >= 0 && position < NumShown() ? m_shown[static_cast<size_t>(position)] : -1;
}

bool CMidiClipVoiceList::IsHidden(int note) const
{
    return note >= 0 && note <= 127 && std::find(m_shown.begin(), m_shown.end(), note) == m_shown.end();
}

void CMidiClipVoiceList::AddVoice(int note, int position, bool /*withUndo*/)
{
    if (!IsHidden(note))
        return;
    if (position < 0 || position >= NumShown())
        m_shown.push_back(note);
    else
        m_shown.insert(m_shown.begin() + position, note);
}

void CMidiClipVoiceList::SetDefaultDrumVoices()
{
    m_shown.clear();
    for (const int note : {36, 38, 42, 46, 49, 51, 41, 43, 45})
        m_shown.push_back(note);
}

void ShowStoredVoices(IMidiVoiceSet& voices, const std::int32_t* notes, int count)
{
    for (int i = 0; i < count; ++i)
        if (notes[i] >= 0 && notes[i] <= 127 && voices.IsHidden(notes[i]))
            voices.AddVoice(notes[i], -1, false);
}
