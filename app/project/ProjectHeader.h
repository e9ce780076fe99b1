// The 'PROJ' record that opens every project file: 3,256 bytes of song
// information, recording folder, view, transport and mixer state, and the
// number of track chunks of each kind that follow. Fields are applied only
// from the format version that introduced them.
#pragma once

#include "platform/wintypes.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int kProjectHeaderSize = 3256;
constexpr double kProjectFormatVersion = 2.0;
constexpr double kProjectOldestVersion = 1.0;

// Field offsets.
namespace ProjHdr
{
constexpr int Version = 0, RecordingFolder = 8, DetectTempo = 268, MetronomePlayback = 269;
constexpr int Author = 270, Album = 526, Copyright = 782, Title = 1038, Comments = 1294, Genre = 2318;
constexpr int AudioTracks = 2576, TimeLineMode = 2580, MasterVolume = 2584, MidiTracks = 2592, Year = 2596;
constexpr int SendTracks = 2600, GlobalVolumeEnvelope = 2604, HasMaster = 2605, MasterShown = 2606;
constexpr int DetailsPage = 2612, MasterEnvelopeType = 2616, VideoTracks = 2620;
constexpr int DetailsOpenValid = 2624, DetailsOpen = 2625, PianoRollGridValid = 2626, PianoRollGrid = 2628;
constexpr int MidiEditorPageValid = 2632, MidiEditorPage = 2636, NoteTidyValid = 2640, NoteTidy = 2644;
constexpr int SnapValid = 2648, Snap = 2652, TypingOpen = 2656, TypingX = 2660, TypingY = 2664;
constexpr int TransportValid = 2668, MetronomeOn = 2669, LoopOn = 2670, LoopStart = 2672, LoopEnd = 2676;
constexpr int SubmixTracks = 2680, RewireTracks = 2684, OutputTracks = 2688, InstrumentOutputTracks = 2692;
constexpr int SimpleEq = 2696, TextTracks = 2720, PunchOn = 2752, PunchIn = 2756, PunchOut = 2760;
constexpr int WriterId = 2764, MidiStep = 2768, AutomationMode = 2772, MetronomeRecording = 2776;
constexpr int CountIn = 2780, AudioEditorGridValid = 2784, AudioEditorGrid = 2788, MarkerListVisible = 2792;
constexpr int InfoTab = 2796, PitchEditorData = 2800, PitchEditorMediaId = 2804, PitchEditorModId = 2808;
constexpr int WideHeaders = 2864, RecordAll = 2865, PreviewVolume = 2872, PreviewGain = 3104;
constexpr int ZoomLevel = 3112, HScroll = 3116, VScroll = 3120, ZoomAnchor = 3128, PlaybackTime = 3136;
constexpr int CaretTime = 3144, ShowTrackRegions = 3152, ProjectTimeMode = 3153, PerformancePanelShown = 3154;
constexpr int ScaleSnap = 3155, AutoWarp = 3156, PreviewInMixer = 3157, Language = 3158;
} // namespace ProjHdr

class ProjectHeader
{
public:
    ProjectHeader() { m_bytes.fill(0); }

    BYTE* Data() { return m_bytes.data(); }
    const BYTE* Data() const { return m_bytes.data(); }

    double GetDouble(int offset) const;
    std::int32_t GetInt(int offset) const;
    BYTE GetByte(int offset) const { return m_bytes[static_cast<size_t>(offset)]; }
    // The zero-terminated text of a field of width bytes (never past the field).
    std::string GetText(int offset, int width) const;

    void SetDouble(int offset, double value);
    void SetInt(int offset, std::int32_t value);
    void SetByte(int offset, BYTE value) { m_bytes[static_cast<size_t>(offset)] = value; }
    // Cut to width - 1 bytes and zero-filled to the field's end.
    void SetText(int offset, int width, const std::string& text);

    double Version() const { return GetDouble(ProjHdr::Version); }
    // The number of track chunks that follow (the master counted when present).
    std::int64_t ExpectedTrackCount() const;
    // Zeroes the fields that a file of the given version did not have, so that
    // a re-save never takes stray bytes of an old writer for newer settings.
    void ClearFieldsNewerThan(double version);

private:
    std::array<BYTE, kProjectHeaderSize> m_bytes;
};

// The settings of the header that the project itself keeps.
struct ProjectSettings
{
    double loadedVersion = kProjectFormatVersion;
    std::string recordingFolder;
    bool detectTempo = false;
    bool metronomePlayback = false;
    std::string author, album, copyright, title, comments, genre;
    std::int32_t year = 0;
    std::int32_t timeLineMode = 0;
    double masterVolume = 1.0;
    std::int32_t detailsPage = 1;
    std::int32_t masterEnvelopeType = 0;
    std::int32_t snapLevel = 0;
    bool loopOn = false;
    bool metronomeOn = false;
    std::int32_t loopStart = 0, loopEnd = 0;
    bool punchOn = false;
    std::int32_t punchIn = 0, punchOut = 0;
    std::int32_t midiStep = 0, automationMode = 0, countIn = 0;
    bool metronomeRecording = false;
    bool recordAll = false, markerListVisible = false;
    std::int32_t infoTab = 0;
    double previewVolume = 1.0;
    double previewGain = 0.5;
    std::int32_t zoomLevel = 10, hScroll = 0, vScroll = 0;
    double zoomAnchor = 0.0, playbackTime = 0.0, caretTime = 0.0;
    bool showTrackRegions = false, projectTimeMode = false, performancePanelShown = false;
    bool scaleSnap = false, autoWarp = false, previewInMixer = true;
    std::string language;
};

// Applies the fields of a header of any accepted version to settings; fields
// that version does not hold keep their current values.
void ApplyProjectHeader(const ProjectHeader& header, ProjectSettings& settings);
// Writes settings into header (version 2.0); other fields are left as they are.
void FillProjectHeader(const ProjectSettings& settings, ProjectHeader& header);
