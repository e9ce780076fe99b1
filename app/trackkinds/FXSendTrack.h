// The send track: the arrangement's view of one effects send of the engine,
// an auxiliary bus that other tracks feed through their send levels. It has a
// fader, pan, mute, solo, an effect chain and automation lanes, but no clips,
// no input and no sends of its own. Its chunk is "FXSD". Message thread only.
#pragma once

#include "CPCMAudTrack.h"

#include <string>

class CFXSendTrack : public CPCMAudTrack
{
public:
    // A new send with a new engine send.
    CFXSendTrack();
    // The project loader's track: no engine send until Load binds one.
    struct LoadingTag
    {
    };
    explicit CFXSendTrack(LoadingTag);
    CFXSendTrack(const CFXSendTrack& source);
    ~CFXSendTrack() override;

    CTrack* Clone() const override { return new CFXSendTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    void CreateTrackGui() override;
    // The header's controls as this kind shows them (after the header is built).
    void ArrangeHeader();
    bool IsCommandAvailable(int commandID) override;
    bool CanHaveSends() const override { return false; }
    bool HasClipBody() const override { return false; }
    bool AutomationInBody() const override { return false; }
    int GetBodyHeight() const override { return GetAutomationLanesHeight(); }
    void OnDelete(bool withUndo) override;
    void OnUnDelete() override;
    std::string GetMenuHelpTopic() const override { return "track-right-click-commands-send-track"; }
    std::string GetHelpTopic() const override { return "send-tracks"; }
    std::string GetHelpLinkKey() const override { return "help.sendTracks"; }

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    // The command table given the base's answer (SupportsCommand).
    static bool SupportsCommand(bool baseAnswer, int commandID);
    // "DEF_FXSend_Name" filled with the number: the name of the send-th send.
    static std::string DefaultName(int number);
    // Whether a copied name is a default one ("DEF_FXSend_Name"'s text before
    // its number, then a number above 0): the copy then takes the next default.
    static bool IsDefaultName(const char* name);

};

// The number of tracks of a kind in the arrangement's track list.
int CountTracksOfKind(int kind);
// A default name's number read after the localised prefix of a format's text
// (the prefix compared without case), 0 when the name is no default name.
int DefaultNameNumber(const char* name, const char* formatKey, const char* fallback);
// The localised format with one integer, filled in (a text with other conversions gives the fallback).
std::string FormatDefaultName(const char* formatKey, const char* fallback, int number);
