// The editing tests' world: a mixer on no device, real tracks of the track
// kinds in a small flattened track list with folders, the editor over it, the
// clips' project, and the saved bytes of every track and clip.
#pragma once

#include "../trackkinds/MixTrackTestSupport.h"

#include "CAudioClip.h"
#include "CAudioTrack.h"
#include "CClip.h"
#include "EditTrackList.h"
#include "EditorClipProject.h"
#include "FXSendTrack.h"
#include "ProjectEditor.h"
#include "SubMixTrack.h"

#include "AudioClipServices.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace edittest
{
// The arrangement's list as editing sees it, kept in the tracks tests' list
// (so the tracks and the submix routing see the same order and folders).
class EditList : public IEditTrackList
{
public:
    explicit EditList(trackstest::TestTrackList& storage) : list(storage) {}
    ~EditList() { ReleaseAll(); }

    void ReleaseAll()
    {
        std::vector<CTrack*> held;
        held.swap(list.tracks);
        list.parents.clear();
        if (master != nullptr && std::find(held.begin(), held.end(), master) == held.end())
        {
            master->IncrementRefCount();
            held.push_back(master);
        }
        master = nullptr;
        for (CTrack* t : held)
            DeleteMyObject(t);
    }

    int GetTrackCount() const override { return list.GetTrackCount(); }
    CTrack* GetTrack(int index) const override { return list.GetTrack(index); }
    int IndexOfTrack(const CTrack* track) const override
    {
        auto it = std::find(list.tracks.begin(), list.tracks.end(), track);
        return it == list.tracks.end() ? -1 : static_cast<int>(it - list.tracks.begin());
    }
    bool InsertTrack(CTrack* track, int index) override
    {
        if (track == nullptr || IndexOfTrack(track) >= 0)
            return false;
        list.InsertTrack(track, index < 0 ? GetTrackCount() : index, false);
        track->IncrementRefCount();
        return true;
    }
    CTrack* RemoveTrack(int index) override
    {
        CTrack* track = list.GetTrack(index);
        if (track == nullptr)
            return nullptr;
        list.tracks.erase(list.tracks.begin() + index);
        list.parents.erase(track);
        list.Renumber();
        return track;
    }
    CTrack* GetParentTrack(const CTrack* track) const override
    {
        return list.GetParentTrack(const_cast<CTrack*>(track));
    }
    void SetParentTrack(CTrack* track, CTrack* parent) override
    {
        if (parent == nullptr)
            list.parents.erase(track);
        else
            list.parents[track] = parent;
    }
    bool IsTrackShown(const CTrack* track) const override
    {
        for (CTrack* p = GetParentTrack(track); p != nullptr; p = GetParentTrack(p))
            if (list.collapsed.count(p) != 0)
                return false;
        return true;
    }
    CTrack* GetMasterTrack() const override { return master; }
    bool IsMasterShown() const override { return master != nullptr && IndexOfTrack(master) == 0; }
    void SetMasterShown(bool shown) override
    {
        if (master == nullptr || shown == IsMasterShown())
            return;
        if (shown)
            InsertTrack(master, 0);
        else
            DeleteMyObject(RemoveTrack(0));
    }
    int GetTrackTop(int index) const override { return index * trackHeight; }
    int GetTrackHeight(int) const override { return trackHeight; }

    trackstest::TestTrackList& list;
    CTrack* master = nullptr;
    int trackHeight = 80;
};

// One world: real audio, submix and send tracks; kind 1 is an audio-path
// track of the MIDI kind (the MIDI track class comes with its own subsystem).
struct EditWorld : mixkinds::MixWorld, IEditTrackFactory
{
    EditWorld()
        : editList(project.list), editor(editList, undo, this),
          clipProject(editor, project.group, 38)
    {
        AudioClips().project = &clipProject;
        editor.SetViewport(0, 400, 0, 800);
    }
    ~EditWorld()
    {
        editor.DeselectClips();
        undo.ClearUndoHistory();
        editList.ReleaseAll();
        AudioClips() = AudioClipEnvironment{};
    }

    CTrack* CreateTrack(int kind) override
    {
        if (failNextCreate)
        {
            failNextCreate = false;
            return nullptr;
        }
        CPCMAudTrack* track = nullptr;
        switch (kind)
        {
        case kTrackAudio:
            track = new CAudioTrack();
            break;
        case kTrackMIDI:
            track = new audiotest::AudioTrack(kTrackMIDI);
            break;
        case kTrackSubmix:
            track = new CSubMixTrack();
            break;
        case kTrackSend:
            track = new CFXSendTrack();
            break;
        default:
            return nullptr;
        }
        track->SetMixerTrack(std::make_unique<audiotest::EngineStrip>(*track));
        return track;
    }

    // A track of a kind appended without undo, as a loaded project has it.
    CTrack* Append(int kind)
    {
        CTrack* t = CreateTrack(kind);
        editList.InsertTrack(t, -1);
        return t;
    }

    // The saved bytes of every track in list order (clips are inside their tracks).
    std::vector<std::uint8_t> SavedTracks()
    {
        return mixkinds::MemoryRiff::Write([this](CRIFF& riff) {
            for (int i = 0; i < editList.GetTrackCount(); ++i)
                editList.GetTrack(i)->Save(&riff);
        });
    }

    static std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        std::string text = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
        if (i < a.size() || i < b.size())
        {
            // The nearest chunk name before the difference.
            std::size_t at = i;
            while (at >= 4 && !(std::isalpha(a[at - 4]) && std::isalpha(a[at - 3]) && std::isalpha(a[at - 2]) &&
                                std::isalnum(a[at - 1])))
                --at;
            text += ", first difference at byte " + std::to_string(i);
            if (at >= 4)
                text += " after '" + std::string(a.begin() + static_cast<long>(at) - 4, a.begin() + static_cast<long>(at)) +
                        "' at " + std::to_string(at - 4);
        }
        return text;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < editList.GetTrackCount(); ++i)
            names.emplace_back(editList.GetTrack(i)->GetName());
        return names;
    }

    // Undo, then redo, must give back the bytes of after; undo alone those of before.
    void ExpectUndoRedo(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after)
    {
        undo.Undo();
        const auto undone = SavedTracks();
        EXPECT_TRUE(before == undone) << "undo restores the project: " << FirstDifference(before, undone);
        undo.Redo();
        const auto redone = SavedTracks();
        EXPECT_TRUE(after == redone) << "redo gives the edited project back: " << FirstDifference(after, redone);
    }

    EditList editList;
    CProjectEditor editor;
    CEditorClipProject clipProject;
    bool failNextCreate = false;
};

// A world with one sound file made by sox and real audio clips of it.
struct SoundWorld : EditWorld
{
    explicit SoundWorld(const std::string& name = "Take", const std::string& sox = "-c 2 -b 16",
                        const std::string& effects = "synth 2 sine 440")
    {
        static int worlds = 0;
        dir = std::filesystem::temp_directory_path() /
              ("pv-editing-" + std::to_string(::getpid()) + "-" + std::to_string(++worlds));
        std::filesystem::create_directories(dir);
        path = (dir / (name + ".wav")).string();
        ok = std::system(("sox -n -r 44100 " + sox + " '" + path + "' " + effects + " >/dev/null 2>&1").c_str()) == 0;
    }
    ~SoundWorld() { std::filesystem::remove_all(dir); }
    // A clip of the sound at a start (ms); a length cuts it, select adds it to the selection.
    CAudioClip* Clip(CTrack* track, double start, double length = -1.0, bool select = false)
    {
        auto* clip = new CAudioClip();
        EXPECT_TRUE(clip->LoadFromFile(path.c_str(), false, false, true));
        EXPECT_TRUE(track->AddClip(clip, start, false, 0));
        if (length > 0.0)
            clip->SetLength(length, false);
        if (select)
            editor.SelectClip(clip, false);
        return clip;
    }
    std::filesystem::path dir;
    std::string path;
    bool ok = false;
};
} // namespace edittest
