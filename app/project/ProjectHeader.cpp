#include "ProjectHeader.h"

#include <algorithm>
#include <cstring>

double ProjectHeader::GetDouble(int offset) const
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | m_bytes[static_cast<size_t>(offset + i)];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int32_t ProjectHeader::GetInt(int offset) const
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_bytes[static_cast<size_t>(offset + i)];
    return static_cast<std::int32_t>(v);
}

std::string ProjectHeader::GetText(int offset, int width) const
{
    const char* p = reinterpret_cast<const char*>(m_bytes.data() + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

void ProjectHeader::SetDouble(int offset, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        m_bytes[static_cast<size_t>(offset + i)] = static_cast<BYTE>(bits >> (8 * i));
}

void ProjectHeader::SetInt(int offset, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[static_cast<size_t>(offset + i)] = static_cast<BYTE>(v >> (8 * i));
}

void ProjectHeader::SetText(int offset, int width, const std::string& text)
{
    BYTE* p = m_bytes.data() + offset;
    std::memset(p, 0, static_cast<size_t>(width));
    std::memcpy(p, text.data(), std::min(text.size(), static_cast<size_t>(width - 1)));
}

std::int64_t ProjectHeader::ExpectedTrackCount() const
{
    using namespace ProjHdr;
    std::int64_t sum = 0;
    for (int offset : {AudioTracks, MidiTracks, SendTracks, VideoTracks, SubmixTracks, RewireTracks, OutputTracks,
                       InstrumentOutputTracks, TextTracks})
        sum += GetInt(offset);
    return sum + (GetByte(HasMaster) != 0 ? 1 : 0);
}

void ProjectHeader::ClearFieldsNewerThan(double v)
{
    auto clear = [this](int from, int to) { std::fill(m_bytes.begin() + from, m_bytes.begin() + to, BYTE{0}); };
    using namespace ProjHdr;
    if (v < 1.3)
        clear(Year, Year + 4);
    if (v < 1.5)
    {
        clear(DetailsPage, DetailsPage + 8);
        clear(DetailsOpenValid, DetailsOpenValid + 2);
        clear(MidiEditorPageValid, Snap + 4);
    }
    if (v < 1.6)
        clear(SimpleEq, SimpleEq + 24);
    if (v < 1.7)
    {
        clear(PianoRollGridValid, PianoRollGrid + 4);
        clear(MidiStep, AudioEditorGrid + 4);
    }
    // The first layout of the mixer page's sections is never written again.
    clear(2812, WideHeaders);
    if (v < 1.8)
        clear(MarkerListVisible, 2812), clear(WideHeaders, WideHeaders + 2);
    if (v < 1.9)
        clear(PreviewVolume, PreviewGain);
    if (v < 1.91)
        clear(PreviewGain, PreviewGain + 8);
    if (!(v > 1.91))
        clear(ZoomLevel, ShowTrackRegions);
    if (v < 2.0)
        clear(ShowTrackRegions, kProjectHeaderSize);
}

void ApplyProjectHeader(const ProjectHeader& h, ProjectSettings& s)
{
    using namespace ProjHdr;
    const double v = h.Version();
    s.loadedVersion = v;
    s.recordingFolder = h.GetText(RecordingFolder, 260);
    s.detectTempo = h.GetByte(DetectTempo) != 0;
    s.metronomePlayback = h.GetByte(MetronomePlayback) != 0;
    s.author = h.GetText(Author, 256);
    s.album = h.GetText(Album, 256);
    s.copyright = h.GetText(Copyright, 256);
    s.title = h.GetText(Title, 256);
    s.comments = h.GetText(Comments, 1024);
    s.genre = h.GetText(Genre, 256);
    s.timeLineMode = h.GetInt(TimeLineMode);
    s.masterVolume = (v == 1.0) ? 1.0 : h.GetDouble(MasterVolume);
    if (v >= 1.3 && s.year > 0)
        s.year = h.GetInt(Year);
    if (h.GetByte(TransportValid) != 0)
    {
        s.metronomeOn = h.GetByte(MetronomeOn) != 0;
        s.loopOn = h.GetByte(LoopOn) != 0;
        s.loopStart = h.GetInt(LoopStart);
        s.loopEnd = h.GetInt(LoopEnd);
    }
    s.punchOn = h.GetByte(PunchOn) != 0;
    s.punchIn = s.punchOn ? h.GetInt(PunchIn) : 0;
    s.punchOut = s.punchOn ? h.GetInt(PunchOut) : 0;
    if (v >= 1.5)
    {
        std::int32_t page = h.GetInt(DetailsPage);
        if (v <= 1.5 && page > 0)
            --page;
        s.detailsPage = (page >= 0 && page <= 4) ? page : 1;
        s.masterEnvelopeType = h.GetInt(MasterEnvelopeType);
    }
    // The snap level is read from 1.5 on; older numbering is six lower.
    if (v >= 1.5 && h.GetByte(SnapValid) != 0)
    {
        std::int32_t snap = h.GetInt(Snap);
        if (v < 1.7 && snap > 0)
            snap += 6;
        if (snap != 0)
            s.snapLevel = snap;
    }
    if (v >= 1.7)
    {
        s.midiStep = h.GetInt(MidiStep);
        s.automationMode = h.GetInt(AutomationMode) == 1 ? 1 : 0;
        s.metronomeRecording = h.GetByte(MetronomeRecording) != 0;
        if (h.GetByte(MetronomeOn) != 0 && h.GetInt(CountIn) > 0)
            s.countIn = h.GetInt(CountIn);
    }
    if (v >= 1.8)
    {
        s.recordAll = h.GetByte(RecordAll) != 0;
        s.markerListVisible = h.GetByte(MarkerListVisible) != 0;
        s.infoTab = h.GetInt(InfoTab);
    }
    s.previewVolume = (v >= 1.9) ? h.GetDouble(PreviewVolume) : 1.0;
    s.previewGain = (v >= 1.91) ? h.GetDouble(PreviewGain) / 30.0 + 0.5 : 0.5;
    if (v > 1.91)
    {
        const std::int32_t zoom = h.GetInt(ZoomLevel);
        s.zoomLevel = (zoom < 0 || zoom > 34) ? 10 : zoom;
        s.hScroll = h.GetInt(HScroll);
        s.vScroll = h.GetInt(VScroll);
        s.zoomAnchor = h.GetDouble(ZoomAnchor);
        s.playbackTime = h.GetDouble(PlaybackTime);
        s.caretTime = h.GetDouble(CaretTime);
    }
    s.performancePanelShown = false;
    if (v >= 2.0)
    {
        s.showTrackRegions = h.GetByte(ShowTrackRegions) != 0;
        s.projectTimeMode = h.GetByte(ProjectTimeMode) != 0;
        s.performancePanelShown = h.GetByte(PerformancePanelShown) != 0;
        s.scaleSnap = h.GetByte(ScaleSnap) != 0;
        s.autoWarp = h.GetByte(AutoWarp) != 0;
        if (s.autoWarp)
            s.detectTempo = true;
        s.previewInMixer = h.GetByte(PreviewInMixer) != 0;
        s.language = h.GetText(Language, 32);
    }
}

void FillProjectHeader(const ProjectSettings& s, ProjectHeader& h)
{
    using namespace ProjHdr;
    h.SetDouble(Version, kProjectFormatVersion);
    h.SetText(RecordingFolder, 260, s.recordingFolder);
    h.SetByte(DetectTempo, s.detectTempo ? 1 : 0);
    h.SetByte(MetronomePlayback, s.metronomePlayback ? 1 : 0);
    h.SetText(Author, 256, s.author);
    h.SetText(Album, 256, s.album);
    h.SetText(Copyright, 256, s.copyright);
    h.SetText(Title, 256, s.title);
    h.SetText(Comments, 1024, s.comments);
    h.SetText(Genre, 256, s.genre);
    h.SetInt(TimeLineMode, s.timeLineMode);
    h.SetDouble(MasterVolume, s.masterVolume);
    h.SetInt(Year, s.year);
    h.SetByte(GlobalVolumeEnvelope, 0);
    h.SetInt(DetailsPage, s.detailsPage);
    h.SetInt(MasterEnvelopeType, s.masterEnvelopeType);
    h.SetByte(SnapValid, 1);
    h.SetInt(Snap, s.snapLevel);
    h.SetByte(TransportValid, 1);
    h.SetByte(MetronomeOn, s.metronomeOn ? 1 : 0);
    h.SetByte(LoopOn, s.loopOn ? 1 : 0);
    h.SetInt(LoopStart, s.loopStart);
    h.SetInt(LoopEnd, s.loopEnd);
    h.SetByte(PunchOn, s.punchOn ? 1 : 0);
    h.SetInt(PunchIn, s.punchOn ? s.punchIn : 0);
    h.SetInt(PunchOut, s.punchOn ? s.punchOut : 0);
    h.SetInt(WriterId, 2);
    h.SetInt(MidiStep, s.midiStep);
    h.SetInt(AutomationMode, s.automationMode);
    h.SetByte(MetronomeRecording, s.metronomeRecording ? 1 : 0);
    h.SetInt(CountIn, s.countIn);
    h.SetByte(MarkerListVisible, s.markerListVisible ? 1 : 0);
    h.SetInt(InfoTab, s.infoTab);
    h.SetByte(RecordAll, s.recordAll ? 1 : 0);
    h.SetDouble(PreviewVolume, s.previewVolume);
    h.SetDouble(PreviewGain, (s.previewGain - 0.5) * 30.0);
    h.SetInt(ZoomLevel, s.zoomLevel);
    h.SetInt(HScroll, s.hScroll);
    h.SetInt(VScroll, s.vScroll);
    h.SetDouble(ZoomAnchor, s.zoomAnchor);
    h.SetDouble(PlaybackTime, s.playbackTime);
    h.SetDouble(CaretTime, s.caretTime);
    h.SetByte(ShowTrackRegions, s.showTrackRegions ? 1 : 0);
    h.SetByte(ProjectTimeMode, s.projectTimeMode ? 1 : 0);
    h.SetByte(PerformancePanelShown, s.performancePanelShown ? 1 : 0);
    h.SetByte(ScaleSnap, s.scaleSnap ? 1 : 0);
    h.SetByte(AutoWarp, s.autoWarp ? 1 : 0);
    h.SetByte(PreviewInMixer, s.previewInMixer ? 1 : 0);
    h.SetText(Language, 32, s.language);
}
