// Temporary folders, file helpers, the independent Python writer/reader and a
// track that saves itself through the SaveLoad slot, for the project tests.
#pragma once

#include "ProjectFile.h"

#include "fileutil/CRIFF.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace projtest
{
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/pv-project-XXXXXX";
        m_path = mkdtemp(pattern);
        setenv("PALAVEEN_HOME", m_path.c_str(), 1);
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a command and returns its standard output.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr)
        *status = rc;
    return out;
}

inline std::string Fixtures() { return std::string("/usr/bin/python3 ") + PV_PROJECT_FIXTURES + " "; }

// Writes a fixture of that header version; returns its path.
inline std::string WriteFixture(const TempDir& dir, const std::string& version, const std::string& recFolder = "",
                                int projSize = 3256)
{
    const std::string path = dir / ("fixture-" + version + "-" + std::to_string(projSize) + ".plv10");
    RunCommand(Fixtures() + "write " + version + " '" + path + "' '" + (recFolder.empty() ? dir.Path() + "/" : recFolder) +
        "' " + std::to_string(projSize));
    return path;
}

// A track kind that keeps its chunk's bytes and writes them back: the way a
// track of the track subsystem uses its slot.
class ChunkTrack : public SaveLoad
{
public:
    explicit ChunkTrack(DWORD id = 0, std::vector<BYTE> data = {}) : m_id(id), m_data(std::move(data)) {}
    bool Save(CRIFF* riff) override
    {
        if (SaveLoad::Save(riff))
            return false;
        return riff->WriteSubChunk(m_id, m_data.data(), static_cast<DWORD>(m_data.size())) != 0;
    }
    bool Load(CRIFF* riff) override
    {
        if (SaveLoad::Load(riff))
            return false;
        _subChunk c;
        riff->GetCurrentChunkInfo(nullptr, &c);
        m_id = c.chunkID;
        m_data.assign(c.chunkSize, 0);
        return c.chunkSize == 0 ||
               riff->ReadCurrentSubChunk(m_data.data(), static_cast<int>(c.chunkSize)) == static_cast<int>(c.chunkSize);
    }
    const std::vector<BYTE>& Data() const { return m_data; }

private:
    DWORD m_id;
    std::vector<BYTE> m_data;
};

// Makes audio tracks ('TrkA') as ChunkTracks; other kinds stay bytes.
class AudioTrackFactory : public IProjectTrackFactory
{
public:
    SaveLoad* CreateTrackForChunk(unsigned id) override
    {
        return id == MakeChunkID('T', 'r', 'k', 'A') ? new ChunkTrack() : nullptr;
    }
};
} // namespace projtest
