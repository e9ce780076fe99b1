// The arrangement's clipboard: copies of whole clips or of their parts inside
// the time selection, taken by Copy and Cut; and Cut, Delete and Crop, which
// split clips at the edges of the time selection.
#pragma once

#include "ClipboardAutomation.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CClip;
class CTrack;
class CTrackSelRect;

// A selected clip and the id of its track.
struct TSelectedClip
{
    CClip* clip = nullptr;
    std::uint32_t trackID = 0;
};

// One copied clip. The entry holds one reference on its copy.
struct TClipboardEntry
{
    CClip* clip = nullptr;
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t performanceSet = -1;
    std::uint32_t sourceTrack = 0;
    std::int32_t rowDistance = 0;
    std::uint32_t targetTrack = 0;
    double pasteOffset = 0.0;
};

// The whole-clip commands, recognised by the id of the command being handled.
constexpr int kCommandCopyWhole = 19066;
constexpr int kCommandCutWhole = 19067;
constexpr int kCommandDeleteWhole = 19068;
// Pieces left of or right of a cut, deleted or cropped part are made from 20 ms on.
constexpr double kMinPieceMs = 20.0;

class CClipboard
{
public:
    CClipboard() = default;
    virtual ~CClipboard();
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    // True when at least one clip was copied.
    bool Copy(std::vector<TSelectedClip>& selected, CTrackSelRect* selection,
              const std::vector<CTrackSelRect*>* wholeRanges);
    // True when at least one clip was stored.
    bool Cut(std::vector<TSelectedClip>& selected, CTrackSelRect* selection,
             const std::vector<CTrackSelRect*>* wholeRanges);
    static bool Delete(std::vector<TSelectedClip>& selected, CTrackSelRect* selection, bool force);
    static bool Crop(std::vector<TSelectedClip>& selected, CTrackSelRect* selection);
    void Clear();
    // Pastes whole copies of the entries and the automation ranges at the
    // caret (tempo-adjusted and real time, top row in track-area pixels);
    // true when anything was pasted (an empty clipboard counts as pasted).
    bool Paste(double caretAdjusted, double caretReal, int caretRow);

    // The automation ranges of the last copy or cut; the project replaces
    // them (Clear leaves them alone).
    TClipboardAutomation& GetAutomation() { return automation; }
    const TClipboardAutomation& GetAutomation() const { return automation; }
    // The ranges at a real time onto the tracks from a row on; touched gets
    // the tracks written. True when any was written or there is none.
    bool PasteAutomation(double realTime, int row, std::vector<CTrack*>& touched);
    // Every range back onto the track it came from.
    bool PasteAutomationToSourceTracks(double realTime);
    // Each range's target track: that of a pasted clip of its source track,
    // else the next free track from the row on that takes automation.
    void AssignAutomationTracks(int row);
    bool PasteAutomationRange(const TClipboardAutomationRange& range, CTrack& track, double realTime, int shift);
    bool HoldsAnything() const { return !entries.empty() || !automation.IsEmpty(); }

    // One range per selected clip for the whole commands: the time selection
    // widened to take the clip whole, in real and tempo-adjusted time.
    static void MakeWholeClipRanges(std::vector<std::unique_ptr<CTrackSelRect>>& out,
                                    const std::vector<TSelectedClip>& selected, const CTrackSelRect& selection);
    // The ranges widened over the selected clips of their source tracks; a
    // widened range drops its captured points (the caller captures them
    // again) and measures its paste offset from the earliest clip.
    static void ExtendAutomationToClips(TClipboardAutomation& out, const std::vector<TSelectedClip>& selected,
                                        const TClipboardAutomation& ranges);

    int GetCount() const { return static_cast<int>(entries.size()); }
    const TClipboardEntry& GetEntry(int index) const { return entries[static_cast<size_t>(index)]; }
    TClipboardEntry& GetEntry(int index) { return entries[static_cast<size_t>(index)]; }
    std::int32_t GetTopmostRow() const { return topmostRow; }
    std::int32_t GetTopmostAudioRow() const { return topmostAudioRow; }
    std::int32_t GetTopmostMidiRow() const { return topmostMidiRow; }
    bool PastesOntoSourceTracks() const { return pasteOntoSourceTracks != 0; }

private:
    bool Take(std::vector<TSelectedClip>& selected, CTrackSelRect* selection,
              const std::vector<CTrackSelRect*>* wholeRanges, bool cut);

    std::vector<TClipboardEntry> entries;
    std::int32_t topmostRow = INT_MAX;
    std::int32_t topmostAudioRow = INT_MAX;
    std::int32_t topmostMidiRow = INT_MAX;
    std::int32_t pasteOntoSourceTracks = 0;
    TClipboardAutomation automation;
};

// The part of a clip inside a time range, as offsets from its start (ms);
// whole clips are start = end = -1. False when 1 ms or less of the clip lies
// inside (the clip is not really selected).
struct TClipPart
{
    double start = -1.0;
    double end = -1.0;
};
// The clip's range in real time under a selection (rule step 2).
void ClipSelectionRange(CClip& clip, const CTrackSelRect& selection, double& start, double& end);
// Offsets of the part of the clip in [rangeStart, rangeEnd] (rule step 3).
TClipPart ClipPartInRange(CClip& clip, double rangeStart, double rangeEnd);
