#include "ProjectFile.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
std::uint32_t ReadU32At(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t ReadI32At(const BYTE* p) { return static_cast<std::int32_t>(ReadU32At(p)); }
double ReadF64At(const BYTE* p)
{
    std::uint64_t bits = static_cast<std::uint64_t>(ReadU32At(p)) | (static_cast<std::uint64_t>(ReadU32At(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
void WriteU32At(BYTE* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}
void WriteF64At(BYTE* p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(bits >> (8 * i));
}
std::string TextAt(const BYTE* p, size_t width)
{
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, width));
}
std::string FourCCText(DWORD id)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((id >> (8 * i)) & 0xFF);
        s[static_cast<size_t>(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// A chunk walk over CRIFF that checks every chunk against the list that holds
// it and against the file before anything is read or allocated.
class BoundedWalk
{
public:
    BoundedWalk(CRIFF* riff, std::int64_t formEnd) : m_riff(riff) { m_ends.push_back(formEnd); }

    DWORD Id() const
    {
        _subChunk c;
        m_riff->GetCurrentChunkInfo(nullptr, &c);
        return c.chunkID;
    }
    DWORD Size() const
    {
        _subChunk c;
        m_riff->GetCurrentChunkInfo(nullptr, &c);
        return c.chunkSize;
    }
    std::int64_t Offset() const { return m_riff->GetCurrentSubChunkOffset(); }
    bool AtEnd() const { return m_atEnd; }
    // Whether the current chunk lies wholly inside its list.
    bool Fits() const { return !m_atEnd && Offset() + 8 + static_cast<std::int64_t>(Size()) <= m_ends.back(); }

    // Moves on; false at the end of the level (AtEnd) or when the next header is damaged.
    bool Next()
    {
        if (m_atEnd)
            return false;
        const std::int64_t size = static_cast<std::int64_t>(Size());
        const std::int64_t end = m_ends.back();
        const std::int64_t next = Offset() + 8 + size + (m_padded && (size & 1) ? 1 : 0);
        if (next + 8 > end)
        {
            // The level ends here (a last odd chunk may lack its pad byte).
            if (Offset() + 8 + size > end)
                m_damaged = true;
            m_atEnd = true;
            return false;
        }
        if (m_riff->SeekToNextChunk() == 0)
        {
            m_damaged = true;
            return false;
        }
        return true;
    }
    bool Damaged() const { return m_damaged; }
    void SetPadded(bool on)
    {
        m_padded = on;
        m_riff->SetRiffChunksMustBeEven(on ? 1 : 0);
    }

    // Reads the current chunk whole (LIST: with its type).
    bool Read(std::vector<BYTE>& out)
    {
        if (!Fits())
            return false;
        out.assign(Size(), 0);
        if (out.empty())
            return true;
        return m_riff->ReadCurrentSubChunk(out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
    }
    bool ReadRaw(CRawChunk& chunk)
    {
        chunk.id = Id();
        return Read(chunk.data);
    }

    // Enters the current LIST; type receives its list type.
    bool Enter(DWORD& type)
    {
        if (Id() != FOURCC_LIST || !Fits() || Size() < 4)
            return false;
        const std::int64_t end = Offset() + 8 + static_cast<std::int64_t>(Size());
        if (m_riff->Descend() == 0)
        {
            // An empty list cannot be entered by every walk: take it as empty.
            return false;
        }
        type = m_riff->GetMasterChunk()->formType;
        m_ends.push_back(end);
        m_atEnd = Offset() + 8 > end;
        if (!m_atEnd && !Fits())
            m_atEnd = true;
        return true;
    }
    // After a track read its own chunks (its record and the chunks that follow
    // it): carries on at the first chunk it left unread. False at the end of
    // the level.
    bool ContinueAfterOwnRead(std::int64_t from, int level)
    {
        const std::int64_t at = Offset();
        CRefObj* stream = m_riff->GetRefObj();
        if (m_riff->LevelsDown() != level || at < from || stream == nullptr)
        {
            // Lost its place: only the record counts as read.
            m_riff->SeekToChunkAtOffset(from);
            return Next();
        }
        if (at + 8 > m_ends.back())
        {
            m_atEnd = true;
            return false;
        }
        // The record itself, or a chunk whose data was read, is done with.
        if (at == from || stream->Tell() > at + 8)
            return Next();
        return true;
    }
    bool Leave()
    {
        if (m_ends.size() < 2 || m_riff->Ascend() == 0)
            return false;
        m_ends.pop_back();
        m_atEnd = false;
        return true;
    }

private:
    CRIFF* m_riff;
    std::vector<std::int64_t> m_ends;
    bool m_atEnd = false;
    bool m_damaged = false;
    bool m_padded = true;
};

struct TrackKind
{
    DWORD id;
    int countField;
    const char* name;
};
constexpr TrackKind kTrackKinds[] = {
    {MakeChunkID('T', 'r', 'k', 'A'), ProjHdr::AudioTracks, "Audio"},
    {MakeChunkID('T', 'r', 'k', 'M'), ProjHdr::MidiTracks, "MIDI"},
    {MakeChunkID('T', 'r', 'k', 'V'), ProjHdr::VideoTracks, "Video"},
    {MakeChunkID('F', 'S', 'M', 'D'), ProjHdr::SubmixTracks, "Submix"},
    {MakeChunkID('F', 'I', 'O', 'T'), ProjHdr::InstrumentOutputTracks, "Instrument Output"},
    {MakeChunkID('F', 'X', 'S', 'D'), ProjHdr::SendTracks, "Send"},
    {MakeChunkID('R', 'E', 'W', 'I'), ProjHdr::RewireTracks, "Rewire"},
    {FOURCC_MASTER_TRACK, ProjHdr::HasMaster, "Master"},
    {MakeChunkID('O', 'P', 'T', 'A'), ProjHdr::OutputTracks, "Output"},
    {FOURCC_TEXT_TRACK, ProjHdr::TextTracks, "Text"},
};

// Pads the odd chunks of a list written without pad bytes, so that it reads
// the same inside a padded file.
std::vector<BYTE> RepadListPayload(const std::vector<BYTE>& in, int depth)
{
    if (in.size() < 4 || depth > 40)
        return in;
    std::vector<BYTE> out(in.begin(), in.begin() + 4);
    size_t pos = 4;
    while (pos + 8 <= in.size())
    {
        const DWORD id = ReadU32At(&in[pos]);
        const std::uint32_t size = ReadU32At(&in[pos + 4]);
        if (size > in.size() - pos - 8)
            return in;
        std::vector<BYTE> body(in.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                               in.begin() + static_cast<std::ptrdiff_t>(pos + 8 + size));
        if (id == FOURCC_LIST)
            body = RepadListPayload(body, depth + 1);
        BYTE head[8];
        WriteU32At(head, id);
        WriteU32At(head + 4, static_cast<std::uint32_t>(body.size()));
        out.insert(out.end(), head, head + 8);
        out.insert(out.end(), body.begin(), body.end());
        if (body.size() & 1)
            out.push_back(0);
        pos += 8 + size;
    }
    return out;
}
} // namespace

// ---- records ----

bool ParseEffectRecord(const std::vector<BYTE>& r, CEffectRecordInfo& info, std::string& error)
{
    info = CEffectRecordInfo{};
    if (r.size() < 8)
    {
        error = "effect record shorter than its version field";
        return false;
    }
    const BYTE* p = r.data();
    info.version = ReadF64At(p);
    size_t head;
    size_t lengthAt;
    if (info.version < 2.0)
    {
        head = 52, lengthAt = 48;
        if (r.size() < head)
        {
            error = "effect record (version 1) shorter than 52 bytes";
            return false;
        }
        std::memcpy(info.guid, p + 12, 16);
        info.active = ReadI32At(p + 28) != 0;
    }
    else
    {
        head = info.version < 8.1 ? 204 : 464;
        lengthAt = info.version < 8.1 ? 200 : 460;
        if (r.size() < head)
        {
            error = "effect record shorter than its " + std::to_string(head) + "-byte head";
            return false;
        }
        std::memcpy(info.guid, p + 8, 16);
        info.active = ReadI32At(p + 24) != 0;
        info.envelopeCount = ReadI32At(p + 72);
        info.name = TextAt(p + 88, 64);
        info.engineId = ReadI32At(p + 188);
    }
    const std::uint32_t length = ReadU32At(p + lengthAt);
    if (length > r.size() - head)
    {
        error = "effect record's settings length (" + std::to_string(length) + ") passes the end of its chunk";
        return false;
    }
    if (info.envelopeCount < 0 || info.envelopeCount > 100000)
    {
        error = "effect record's envelope count is out of range";
        return false;
    }
    info.settingsOffset = static_cast<std::uint32_t>(head);
    info.settingsLength = length;
    return true;
}

std::vector<BYTE> MakeEffectRecord(const CEffectRecordInfo& info, const std::vector<BYTE>& settings)
{
    std::vector<BYTE> r(464 + settings.size(), 0);
    WriteF64At(&r[0], 10.0);
    std::memcpy(&r[8], info.guid, 16);
    WriteU32At(&r[24], info.active ? 1 : 0);
    WriteF64At(&r[48], 1.0);
    r[65] = 127, r[67] = 127;
    WriteU32At(&r[72], static_cast<std::uint32_t>(info.envelopeCount));
    WriteU32At(&r[80], static_cast<std::uint32_t>(-1));
    WriteU32At(&r[84], static_cast<std::uint32_t>(-1));
    std::memcpy(&r[88], info.name.data(), std::min<size_t>(info.name.size(), 63));
    WriteU32At(&r[188], static_cast<std::uint32_t>(info.engineId));
    WriteU32At(&r[460], static_cast<std::uint32_t>(settings.size()));
    std::copy(settings.begin(), settings.end(), r.begin() + 464);
    return r;
}

std::vector<BYTE> MakeEffectChainInfo(bool bypassed, const BYTE chainId[16])
{
    std::vector<BYTE> r(32, 0);
    WriteF64At(&r[0], 1.1);
    r[8] = bypassed ? 1 : 0;
    std::memcpy(&r[12], chainId, 16);
    return r;
}

bool ParseMarkers(const std::vector<BYTE>& chunk, std::vector<CMarkerRecordInfo>& markers, std::string& error)
{
    markers.clear();
    if (chunk.size() < 8)
    {
        error = "marker chunk shorter than 8 bytes";
        return false;
    }
    std::vector<BYTE> buf(chunk);
    if (buf.size() < 80)
        buf.resize(80, 0);
    const double version = ReadF64At(&buf[0]);
    if (!(version >= 1.0))
    {
        error = "marker chunk of unknown version";
        return false;
    }
    const std::int32_t count = ReadI32At(&buf[8]);
    const size_t recordSize = version >= 2.0 ? 504 : 328;
    if (count < 0 || static_cast<std::uint64_t>(count) > (buf.size() - 80) / recordSize)
    {
        error = "marker chunk announces " + std::to_string(count) + " markers but holds " +
                std::to_string((buf.size() - 80) / recordSize);
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        const BYTE* r = &buf[80 + recordSize * static_cast<size_t>(i)];
        CMarkerRecordInfo m;
        m.title = TextAt(r + 4, 256);
        m.timeMs = version >= 2.0 ? ReadF64At(r + 424) : static_cast<double>(ReadI32At(r + 292));
        const double tempo = ReadF64At(r + 296);
        m.tempo = std::isnan(tempo) ? 120.0 : std::clamp(tempo, 20.0, 400.0);
        m.key = std::clamp(ReadI32At(r + 304), 0, 11);
        m.numerator = ReadI32At(r + 308);
        m.denominator = ReadI32At(r + 312);
        markers.push_back(std::move(m));
    }
    return true;
}

std::vector<BYTE> MakeDefaultMarkerChunk()
{
    std::vector<BYTE> c(80 + 504, 0);
    WriteF64At(&c[0], 3.0);
    WriteU32At(&c[8], 1);
    BYTE* r = &c[80];
    WriteF64At(r + 296, 120.0);
    WriteU32At(r + 308, 4);
    WriteU32At(r + 312, 4);
    r[316] = r[317] = r[318] = 1;
    WriteF64At(r + 320, 1.0);
    WriteU32At(r + 328, 1);
    WriteU32At(r + 340, static_cast<std::uint32_t>(-1));
    WriteU32At(r + 408, static_cast<std::uint32_t>(-1));
    WriteU32At(r + 412, static_cast<std::uint32_t>(-3));
    return c;
}

std::vector<BYTE> MakeDefaultPerformancePanel()
{
    std::vector<BYTE> c(96, 0);
    WriteF64At(&c[0], 1.4);
    return c;
}

int TrackCountFieldOfChunk(DWORD id)
{
    for (const TrackKind& k : kTrackKinds)
        if (k.id == id)
            return k.countField;
    return -1;
}

const char* TrackKindName(DWORD id)
{
    for (const TrackKind& k : kTrackKinds)
        if (k.id == id)
            return k.name;
    return "Unknown";
}

// ---- the project ----

CProjectFileData::CProjectFileData()
{
    const BYTE noId[16] = {};
    masterChain.push_back({FOURCC_EFFECT_INFO, MakeEffectChainInfo(false, noId)});
    markers = MakeDefaultMarkerChunk();
    performancePanel = MakeDefaultPerformancePanel();
}

CProjectFileData::~CProjectFileData() = default;

void CProjectFileData::AddLoadError(const std::string& text)
{
    if (std::find(loadErrors.begin(), loadErrors.end(), text) == loadErrors.end())
        loadErrors.push_back(text);
}

bool CProjectFileData::Save(CRIFF* riff, std::string& error)
{
    if (legacy)
    {
        error = "This project of an old format cannot be written until its tracks are converted.";
        return false;
    }
    SaveLoad cancelTest;
    if (cancelTest.Save(riff))
    {
        error = "Project Save cancelled.";
        return false;
    }
    riff->SetRiffChunksMustBeEven(1);

    // Track counts from the track list.
    using namespace ProjHdr;
    for (const TrackKind& k : kTrackKinds)
        if (k.countField != HasMaster)
            header.SetInt(k.countField, 0);
    header.SetByte(HasMaster, 0);
    for (const CProjectTrackEntry& e : tracks)
    {
        if (!e.isTrack)
            continue;
        const int field = TrackCountFieldOfChunk(e.chunkID);
        if (field == HasMaster)
            header.SetByte(HasMaster, 1);
        else if (field >= 0)
            header.SetInt(field, header.GetInt(field) + 1);
    }
    if (header.GetByte(HasMaster) == 0)
        header.SetByte(MasterShown, 0);
    const bool pitchData = std::any_of(trailing.begin(), trailing.end(),
                                       [](const CRawChunk& c) { return c.id == FOURCC_PITCH_EDITOR; });
    if (!pitchData)
    {
        header.SetByte(PitchEditorData, 0);
        header.SetInt(PitchEditorMediaId, 0);
        header.SetInt(PitchEditorModId, 0);
    }
    else
        header.SetByte(PitchEditorData, 1);
    FillProjectHeader(settings, header);
    header.SetByte(GlobalVolumeEnvelope, hasGlobalVolumeEnvelope ? 1 : 0);

    auto fail = [&error](const std::string& line) {
        Log(line.c_str());
        error = line;
        return false;
    };
    if (riff->WriteSubChunk(FOURCC_PROJECT, header.Data(), kProjectHeaderSize) == 0)
        return fail("CProject::Save failed to write FOURCC_PROJECT");
    if (!notes.empty())
    {
        std::vector<BYTE> text(notes.begin(), notes.end());
        text.push_back(0);
        if (text.size() & 1)
            text.push_back(0);
        if (riff->WriteSubChunk(FOURCC_NOTES, text.data(), static_cast<DWORD>(text.size())) == 0)
            return fail("CProject::Save failed to write project notes");
    }
    if (hasGlobalVolumeEnvelope &&
        riff->WriteSubChunk(FOURCC_ENVELOPE, globalVolumeEnvelope.data(), static_cast<DWORD>(globalVolumeEnvelope.size())) == 0)
        return fail("CProject::Save failed to save effectschain");

    Log("About to save Global Effects");
    if (riff->WriteListChunkHeader(FOURCC_EFFECT_LIST) == 0 || riff->Descend() == 0)
        return fail("CProject::Save failed to save effectschain");
    for (const CRawChunk& c : masterChain)
        if (riff->WriteSubChunk(c.id, c.data.data(), static_cast<DWORD>(c.data.size())) == 0)
            return fail("CProject::Save failed to save effectschain");
    if (riff->Ascend() == 0)
        return fail("CProject::Save failed to save effectschain");

    if (riff->WriteSubChunk(FOURCC_MARKERS, markers.data(), static_cast<DWORD>(markers.size())) == 0)
        return fail("CProject::Save failed to save timegrid");
    // The panel's records are part of the project: a failed write fails the save.
    if (riff->WriteSubChunk(FOURCC_PERF_PANEL, performancePanel.data(), static_cast<DWORD>(performancePanel.size())) == 0)
        return fail("CProject::Save failed to save the performance panel");
    for (const CRawChunk& c : performanceSets)
        if (riff->WriteSubChunk(c.id, c.data.data(), static_cast<DWORD>(c.data.size())) == 0)
            return fail("CProject::Save failed to save the performance panel");

    ISaveLoadProgress* progress = SaveLoad::GetProgressSink();
    const size_t n = tracks.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (progress != nullptr)
            progress->SetProgress(std::floor(static_cast<double>(i) * 90.0 / static_cast<double>(n) + 10.0));
        const CProjectTrackEntry& e = tracks[i];
        const bool ok = e.track ? e.track->Save(riff)
                                : riff->WriteSubChunk(e.raw.id, e.raw.data.data(), static_cast<DWORD>(e.raw.data.size())) != 0;
        if (!ok)
        {
            char line[128];
            std::snprintf(line, sizeof line, "CProject::Save failed to save track %d named %s", static_cast<int>(i),
                          TrackKindName(e.chunkID));
            return fail(line);
        }
    }
    for (const CRawChunk& c : trailing)
        if (riff->WriteSubChunk(c.id, c.data.data(), static_cast<DWORD>(c.data.size())) == 0)
            return fail(c.id == FOURCC_PITCH_EDITOR ? "CProject::Save failed to save melodyne data"
                                                    : "CProject::Save failed to save chunk " + FourCCText(c.id));
    return true;
}

bool CProjectFileData::Load(CRIFF* riff, std::int64_t fileSize, IProjectTrackFactory* factory, std::string& error)
{
    SaveLoad cancelTest;
    if (cancelTest.Load(riff))
    {
        error = "Project Load cancelled.";
        return false;
    }
    auto fail = [&error](const std::string& line, const std::string& message) {
        Log(line.c_str());
        error = message;
        return false;
    };
    const std::int64_t formEnd = 8 + static_cast<std::int64_t>(riff->GetMasterStartChunk()->chunkSize);
    if (formEnd > fileSize)
        return fail("CProject::Load - file shorter than its RIFF header says",
                    "The project file is truncated: it holds " + std::to_string(fileSize) + " of " +
                        std::to_string(formEnd) + " bytes.");
    BoundedWalk walk(riff, formEnd);

    // Header.
    while (walk.Id() != FOURCC_PROJECT)
        if (!walk.Next())
            return fail("CProject::Load failed to find FOURCC_PROJECT -  returning false!",
                        "The project file has no project header ('PROJ').");
    if (walk.Size() < 8)
        return fail("CProject::Load failed - returning false!", "The project header ('PROJ') is damaged: too short.");
    if (!walk.Fits())
        return fail("CProject::Load failed to load FOURCC_PROJECT", "The project header ('PROJ') is truncated.");
    std::vector<BYTE> head;
    if (!walk.Read(head))
        return fail("CProject::Load failed to load FOURCC_PROJECT", "The project header ('PROJ') could not be read.");
    std::memcpy(header.Data(), head.data(), std::min<size_t>(head.size(), kProjectHeaderSize));
    const double v = header.Version();
    if (!(v >= kProjectOldestVersion && v <= kProjectFormatVersion))
    {
        char line[160];
        std::snprintf(line, sizeof line, "The project file's format version (%g) is not one this program reads (1.0 to 2.0).", v);
        return fail("CProject::Load failed - returning false!", line);
    }
    for (const TrackKind& k : kTrackKinds)
        if (k.countField != ProjHdr::HasMaster && header.GetInt(k.countField) < 0)
            return fail("CProject::Load failed - returning false!", "The project header's track counts are damaged.");
    header.ClearFieldsNewerThan(v);
    ApplyProjectHeader(header, settings);
    walk.SetPadded(v >= 1.7);
    if (!walk.Next())
        return fail("CProject::Load failed - file ends after the header", "The project file ends after its header.");

    if (v >= 1.7 && walk.Id() == FOURCC_NOTES)
    {
        std::vector<BYTE> text;
        if (!walk.Read(text))
            return fail("CProject::Load failed to read project notes", "The project notes ('Pnot') are truncated.");
        if (!text.empty())
            text.back() = 0;
        notes = TextAt(text.data(), text.size());
        if (!walk.Next())
            return fail("CProject::Load failed - file ends after the notes", "The project file ends after its notes.");
    }
    if (header.GetByte(ProjHdr::GlobalVolumeEnvelope) != 0)
    {
        if (walk.Id() != FOURCC_ENVELOPE || !walk.Read(globalVolumeEnvelope) || !walk.Next())
            return fail("CProject::Load failed loading global volume automation.",
                        "The project's master volume envelope ('TEnv') is damaged.");
        hasGlobalVolumeEnvelope = true;
    }

    // Master effects chain: the next LIST.
    while (walk.Id() != FOURCC_LIST)
        if (!walk.Next())
            return fail("CProject::Load failed loading global effects -  returning false!",
                        "The master effects chain ('EfxL') is missing or damaged.");
    DWORD listType = 0;
    if (!walk.Fits())
        return fail("CProject::Load failed loading global effects -  returning false!",
                    "The master effects chain ('EfxL') is truncated.");
    masterChain.clear();
    if (walk.Enter(listType))
    {
        if (listType != FOURCC_EFFECT_LIST)
            return fail("CProject::Load failed loading global effects -  returning false!",
                        "The master effects chain is of the wrong list type ('" + FourCCText(listType) + "').");
        while (!walk.AtEnd())
        {
            CRawChunk c;
            if (!walk.ReadRaw(c))
                break; // a chunk that reads short ends the list
            if (v < 1.7 && c.id == FOURCC_LIST)
                c.data = RepadListPayload(c.data, 0);
            if (c.id == FOURCC_EFFECT_DATA)
            {
                CEffectRecordInfo info;
                std::string why;
                if (!ParseEffectRecord(c.data, info, why))
                    AddLoadError("Master effect " + std::to_string(masterChain.size()) + ": " + why);
            }
            masterChain.push_back(std::move(c));
            if (!walk.Next())
                break;
        }
        if (!walk.Leave())
            return fail("CProject::Load failed loading global effects -  returning false!",
                        "The master effects chain ('EfxL') is damaged.");
    }
    if (!walk.Next())
        return fail("CProject::Load failed TimeGrid()->Load(riff) -  returning false!",
                    "The project file ends before its markers ('Mark').");

    // Time grid.
    if (walk.Id() != FOURCC_MARKERS || !walk.Read(markers))
        return fail("CProject::Load failed TimeGrid()->Load(riff) -  returning false!",
                    "The markers ('Mark') are missing or truncated.");
    {
        std::vector<CMarkerRecordInfo> parsed;
        std::string why;
        if (!ParseMarkers(markers, parsed, why))
            return fail("CProject::Load failed TimeGrid()->Load(riff) -  returning false!",
                        "The markers ('Mark') are damaged: " + why + ".");
    }
    bool more = walk.Next();

    // Performance panel.
    performancePanel = MakeDefaultPerformancePanel();
    if (more && v >= 1.7 && walk.Id() == FOURCC_PERF_PANEL)
    {
        if (!walk.Read(performancePanel))
            return fail("CProject::Load failed to read the performance panel", "The performance panel ('ppdA') is truncated.");
        std::int32_t sets = performancePanel.size() >= 12 ? ReadI32At(&performancePanel[8]) : 0;
        more = walk.Next();
        while (more && sets > 0 && walk.Id() == FOURCC_PERF_SET)
        {
            CRawChunk c;
            if (!walk.ReadRaw(c))
                return fail("CProject::Load failed to read the performance panel", "A performance set ('SsdA') is truncated.");
            performanceSets.push_back(std::move(c));
            --sets;
            more = walk.Next();
        }
    }
    if (walk.Damaged())
        return fail("CProject::Load - damaged chunk header", "The project file is damaged after its markers.");

    // Tracks.
    const std::int64_t expected = header.ExpectedTrackCount();
    std::int64_t step = 0;
    while (step < expected)
    {
        if (!more)
        {
            if (walk.Damaged())
                return fail("CProject::Load - damaged chunk header", "The project file is damaged in its track " +
                                                                         std::to_string(step + 1) + ".");
            LogFmtA("Warning: File ended during track %i of %i.", static_cast<int>(step), static_cast<int>(expected));
            ++step;
            continue;
        }
        CProjectTrackEntry entry;
        entry.chunkID = walk.Id();
        if (!walk.Fits())
            return fail("CProject::Load - track chunk passes the end of the file",
                        "The project file is truncated in track " + std::to_string(step + 1) + " ('" +
                            FourCCText(entry.chunkID) + "').");
        if (TrackCountFieldOfChunk(entry.chunkID) < 0)
        {
            entry.isTrack = false;
            if (!walk.ReadRaw(entry.raw))
                return fail("CProject::Load - unreadable chunk", "A chunk between the tracks is truncated.");
            if (v < 1.7 && entry.raw.id == FOURCC_LIST)
                entry.raw.data = RepadListPayload(entry.raw.data, 0);
            tracks.push_back(std::move(entry));
            more = walk.Next();
            continue;
        }
        LogFmtA("CProject::Load Before track of type %s :  %d/%d load", TrackKindName(entry.chunkID),
                static_cast<int>(step), static_cast<int>(expected));
        entry.raw.id = entry.chunkID;
        if (factory != nullptr)
        {
            std::unique_ptr<SaveLoad> track(factory->CreateTrackForChunk(entry.chunkID));
            if (track)
            {
                const std::int64_t at = walk.Offset();
                const int level = riff->LevelsDown();
                const bool ok = track->Load(riff);
                if (ok)
                {
                    LogFmtA("CProject::Load Success on track %d/%d load", static_cast<int>(step), static_cast<int>(expected));
                    entry.track = std::move(track);
                    // The chunks the track read belong to it: it writes them again itself.
                    tracks.push_back(std::move(entry));
                    ++step;
                    more = walk.ContinueAfterOwnRead(at, level);
                    continue;
                }
                riff->SeekToChunkAtOffset(at);
                {
                    ISaveLoadProgress* progress = SaveLoad::GetProgressSink();
                    if (progress != nullptr && progress->IsCancelRequested())
                    {
                        error = "Project Load cancelled.";
                        return false;
                    }
                    // Its bytes are kept so that saving does not lose the track.
                    partialLoad = true;
                    LogFmtA("CProject::Load **Failed** on track %d/%d load", static_cast<int>(step), static_cast<int>(expected));
                }
            }
        }
        // A track this build cannot interpret, or that failed to read itself, is kept as bytes.
        if (!walk.Read(entry.raw.data))
            return fail("CProject::Load - unreadable track", "Track " + std::to_string(step + 1) + " is truncated.");
        tracks.push_back(std::move(entry));
        ++step;
        more = walk.Next();
    }

    // Everything after the tracks: MIDI-learn mappings, controllers, pitch-editor data.
    while (more)
    {
        CRawChunk c;
        if (!walk.Fits() || !walk.ReadRaw(c))
            return fail("CProject::Load - trailing chunk passes the end of the file",
                        "The project file is truncated in its chunk '" + FourCCText(walk.Id()) + "'.");
        if (v < 1.7 && c.id == FOURCC_LIST)
            c.data = RepadListPayload(c.data, 0);
        trailing.push_back(std::move(c));
        more = walk.Next();
    }
    if (walk.Damaged())
        return fail("CProject::Load - damaged chunk header", "The project file is damaged after its tracks.");
    if (v >= 1.8 && header.GetByte(ProjHdr::PitchEditorData) != 0 &&
        std::none_of(trailing.begin(), trailing.end(), [](const CRawChunk& c) { return c.id == FOURCC_PITCH_EDITOR; }))
    {
        Log("Melodyne data chunk not found in file.");
        AddLoadError("ErrorLog_Melodyne");
    }
    if (v >= 2.0 && !settings.language.empty())
        LogFmtA("This project was originally saved in the language %s", settings.language.c_str());
    return true;
}

// ---- the oldest format ----

bool CProjectFileData::LegacyLoad(CRIFF* riff, std::int64_t fileSize, std::string& error)
{
    SaveLoad cancelTest;
    if (cancelTest.LegacyLoad(riff))
    {
        error = "Project Legacy Load cancelled.";
        return false;
    }
    auto fail = [&error](const char* line, const std::string& message) {
        Log(line);
        error = message;
        return false;
    };
    const std::int64_t formEnd = 8 + static_cast<std::int64_t>(riff->GetMasterStartChunk()->chunkSize);
    if (formEnd > fileSize)
        return fail("CProject::LegacyLoad - file shorter than its RIFF header says",
                    "The project file is truncated: it holds " + std::to_string(fileSize) + " of " +
                        std::to_string(formEnd) + " bytes.");
    auto project = std::make_unique<CLegacyProject>();
    BoundedWalk walk(riff, formEnd);

    // Track data.
    while (walk.Id() != MakeChunkID('t', 'h', 't', 'd'))
        if (!walk.Next())
            return fail("CProject::LegacyLoad failed on FOURCC_LEGACY_TRACK_DATA_CHUNK 2 - returning false!",
                        "The old project has no track data ('thtd').");
    std::vector<BYTE> td;
    if (walk.Size() < 16 || !walk.Read(td))
        return fail("CProject::LegacyLoad failed on FOURCC_LEGACY_TRACK_DATA_CHUNK (readSize != subChunk.chunkSize) - returning false!",
                    "The old project's track data ('thtd') is damaged.");
    const std::int32_t trackCount = ReadI32At(&td[8]);
    project->masterVolume = ReadI32At(&td[12]);
    if (trackCount < 0 || static_cast<std::uint64_t>(trackCount) > (td.size() - 16) / 288)
        return fail("CProject::LegacyLoad failed on FOURCC_LEGACY_TRACK_DATA_CHUNK 2 - returning false!",
                    "The old project's track data ('thtd') announces " + std::to_string(trackCount) +
                        " tracks but holds fewer.");
    for (std::int32_t i = 0; i < trackCount; ++i)
    {
        const BYTE* r = &td[16 + 288 * static_cast<size_t>(i)];
        CLegacyTrack t;
        t.mute = ReadI32At(r + 8) != 0;
        t.solo = ReadI32At(r + 12) != 0;
        t.display = ReadI32At(r + 20);
        t.name = TextAt(r + 24, 256);
        t.volume = ReadI32At(r + 280);
        t.pan = ReadI32At(r + 284);
        project->tracks.push_back(std::move(t));
    }

    // Effects: the first 'thel' list.
    if (!walk.Next())
        return fail("CProject::LegacyLoad - Markers not found - returning false!", "The old project ends after its track data.");
    auto enterList = [&walk](DWORD wanted) {
        DWORD type = 0;
        if (walk.Id() != FOURCC_LIST || !walk.Enter(type))
            return false;
        if (type != wanted)
        {
            walk.Leave();
            return false;
        }
        return true;
    };
    while (!(walk.Id() == FOURCC_LIST && enterList(MakeChunkID('t', 'h', 'e', 'l'))))
        if (!walk.Next())
            return fail("CProject::LegacyLoad - effect list not found", "The old project's effect list ('thel') is missing.");
    while (!walk.AtEnd())
    {
        if (walk.Id() == MakeChunkID('t', 'h', 'e', 'd'))
        {
            std::vector<BYTE> e;
            if (!walk.Read(e) || e.size() < 56)
                return fail("CProject::LegacyLoad - effect record damaged", "An effect of the old project ('thed') is damaged.");
            if (ReadF64At(&e[0]) == 1.1)
            {
                const std::uint32_t length = ReadU32At(&e[48]);
                if (length > e.size() - 52)
                    return fail("CProject::LegacyLoad - effect settings damaged",
                                "An effect of the old project ('thed') has a settings length past its chunk.");
                CLegacyEffect fx;
                fx.trackIndex = ReadI32At(&e[8]);
                std::memcpy(fx.guid, &e[12], 16);
                fx.active = ReadI32At(&e[28]) != 0;
                fx.settings.assign(e.begin() + 52, e.begin() + 52 + length);
                project->effects.push_back(std::move(fx));
            }
        }
        if (!walk.Next())
            break;
    }
    walk.Leave();

    // Markers: the next LIST.
    if (!walk.Next() || walk.Id() != FOURCC_LIST)
        return fail("CProject::LegacyLoad failed (subChunk.chunkID != FOURCC_LIST) - returning false!",
                    "The old project's marker list is missing.");
    DWORD type = 0;
    if (!walk.Enter(type))
        return fail("CProject::LegacyLoad failed on riff->Descend(); - returning false!", "The old project's marker list is damaged.");
    bool found = false;
    while (!walk.AtEnd())
    {
        const DWORD id = walk.Id();
        if (id == MakeChunkID('t', 'm', 'r', 'k') || id == MakeChunkID('t', 'm', 'k', '2'))
        {
            const bool withIsrc = id == MakeChunkID('t', 'm', 'k', '2');
            const size_t recordSize = withIsrc ? 168 : 144;
            std::vector<BYTE> m;
            if (walk.Size() < 4 || !walk.Read(m))
                return fail("CProject::LegacyLoad failed to find FOURCC_LEGACY_TRACK_MARKER_CHUNKER - returning false!",
                            "The old project's markers are damaged.");
            const std::int32_t count = ReadI32At(&m[0]);
            if (count < 0 || static_cast<std::uint64_t>(count) > (m.size() - 4) / recordSize)
                return fail("CProject::LegacyLoad failed on FOURCC_LEGACY_TRACK_MARKER_CHUNKER (readSize != subChunk.chunkSize) - returning false!",
                            "The old project's marker chunk announces more markers than it holds.");
            for (std::int32_t i = 0; i < count; ++i)
            {
                const BYTE* r = &m[4 + recordSize * static_cast<size_t>(i)];
                CLegacyMarker mk;
                mk.timeMs = ReadI32At(r);
                mk.title = TextAt(r + 4, 128);
                mk.cdTrack = ReadI32At(r + 132) != 0;
                mk.colour = ReadI32At(r + 140);
                if (withIsrc)
                    mk.isrc = TextAt(r + 144, 24);
                project->markers.push_back(std::move(mk));
            }
            project->markersWithIsrc = withIsrc;
            found = true;
            // 'tmrk' wins over 'tmk2'.
            if (!withIsrc)
                break;
        }
        if (!walk.Next())
            break;
    }
    walk.Leave();
    if (!found)
        return fail("CProject::LegacyLoad - Markers not found - returning false!", "The old project has no markers.");

    // Sounds.
    if (!walk.Next() || !enterList(MakeChunkID('s', 'g', 'r', 'p')))
        return fail("CProject::LegacyLoad - sound group not found", "The old project's sound group ('sgrp') is missing.");
    std::vector<BYTE> sgdt;
    if (walk.Id() != MakeChunkID('s', 'g', 'd', 't') || walk.Size() != 4 || !walk.Read(sgdt))
        return fail("CProject::LegacyLoad FOURCC_LEGACY_SOUNDGROUP_DATA_CHUNK not found - returning false!",
                    "The old project's sound count ('sgdt') is damaged.");
    const std::int32_t soundCount = ReadI32At(sgdt.data());
    std::vector<BYTE> sgif;
    if (!walk.Next() || walk.Id() != MakeChunkID('s', 'g', 'i', 'f') || walk.Size() < 2152 || !walk.Read(sgif))
        return fail("CProject::LegacyLoad ~ subChunk.chunkID != FOURCC_LEGACY_SOUNDGROUP_INFO_CHUNK  - returning false!",
                    "The old project's sound group information ('sgif') is damaged.");
    project->comments = TextAt(sgif.data(), 1024);
    for (std::int32_t i = 0; i < soundCount && walk.Next(); ++i)
    {
        CRawChunk c;
        if (walk.Id() != FOURCC_LIST || !walk.ReadRaw(c) || c.data.size() < 4 ||
            ReadU32At(c.data.data()) != MakeChunkID('s', 'n', 'd', 'c'))
            return fail("CProject::LegacyLoad masterChunk.chunkType != FOURCC_SND_CHUNK - returning false!",
                        "Sound " + std::to_string(i + 1) + " of the old project is damaged.");
        project->sounds.push_back(std::move(c));
    }
    walk.Leave();
    settings.comments = project->comments;
    settings.loadedVersion = 0.0;
    legacy = std::move(project);
    return true;
}
