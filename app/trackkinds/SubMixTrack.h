// The submix track: a folder without clips whose engine track is a submix
// bus; audio, MIDI and other submix tracks are its children and play into
// its bus. It has everything of an audio-path track. A submix of exactly one
// MIDI track carrying the vocoder and one audio track is a vocoder track.
// Its chunk is "FSMD". Message thread only.
#pragma once

#include "CPCMAudTrack.h"

#include <string>

class CSubMixTrack : public CPCMAudTrack
{
public:
    CSubMixTrack();
    struct LoadingTag
    {
    };
    explicit CSubMixTrack(LoadingTag);
    CSubMixTrack(const CSubMixTrack& source);
    ~CSubMixTrack() override;

    CTrack* Clone() const override { return new CSubMixTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    void CreateTrackGui() override;
    // The header's controls as this kind shows them (after the header is built).
    void ArrangeHeaderButtons();
    bool IsCommandAvailable(int commandID) override;
    bool HasClipBody() const override { return false; }
    bool CanHaveChildren() const override { return true; }
    bool CanAdoptChild(const CTrack* child) const override { return AcceptsChildTrack(child); }
    bool AddChildTrack(CTrack* child, int position, bool withUndo) override;
    bool RemoveChildTrack(CTrack* child, bool withUndo) override;
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-submix-track"; }
    std::string GetHelpTopic() const override { return IsVocoder() ? "vocoder-track" : "submix-track"; }
    std::string GetHelpLinkKey() const override { return IsVocoder() ? "help.vocoderTracks" : "help.submixTracks"; }

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    // Audio, MIDI and submix tracks only.
    static bool AcceptsChildTrack(const CTrack* child);
    static bool SupportsCommand(bool baseAnswer, int commandID);
    static std::string DefaultName(int number);
    static bool IsDefaultName(const char* name);
    // Exactly two children: one MIDI track whose chain holds the vocoder effect, and one audio track.
    bool IsVocoder() const;
    // The children in track-list order.
    std::vector<CTrack*> GetChildren() const;
    // Notification 1099: tracks routed into this bus go back to the master.
    void SendSubmixNotification(bool withUndo, std::uint8_t& flag);

    // The vocoder effect's name in the effect inventory.
    static constexpr const char* kVocoderName = "Orvendale Vocoder";
};
