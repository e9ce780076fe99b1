// The program's model of the open project: the arrangement's track list, the
// ruler's markers, the loop and punch ranges, and the services the tracks,
// clips and automation reach at run time. Start-up makes one after the
// project and the mixer exist; it follows the project's document (a load or a
// new project hands over the tracks the loader made) and writes the list's
// order, markers and ranges back into the document before a save.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CProject;
class CPCMMixer;
class CUndoMgr;
class CAllTracks;
class CRulerMarkers;
class CProjectEditor;
class CChainPresetList;
namespace transport
{
class SectionRange;
}

class CProgramModel
{
public:
    // mixer may be null (no engine: no tempo map, tracks without engine objects).
    CProgramModel(CProject& project, CPCMMixer* mixer, CUndoMgr& undo);
    ~CProgramModel();
    CProgramModel(const CProgramModel&) = delete;
    CProgramModel& operator=(const CProgramModel&) = delete;

    // The one that start-up made (null before and after).
    static CProgramModel* Current();

    CProject& Project();
    CAllTracks& AllTracks();
    // Editing the project over the list (its undo steps go to the program's undo manager).
    CProjectEditor& Editor();
    // Null without a mixer (the markers live on the engine's tempo map).
    CRulerMarkers* RulerMarkers();
    transport::SectionRange& LoopRange();
    transport::SectionRange& PunchRange();
    // The merged effect-chain presets of the user's and the meta-effects folder.
    CChainPresetList& ChainPresets();

    // Takes the tracks, markers and ranges of the project's current document
    // when it is not the one already taken (the project's notifications call
    // it after a load or a new project).
    void FollowDocument();
    // Writes the list's tracks in its order, the markers and the ranges into
    // the document; call before saving.
    void StoreIntoDocument();
    // Loads, saves and starts a project through the project object, keeping the
    // model in step.
    bool LoadProject(const std::string& path, std::string& error);
    bool SaveProject(const std::string& path, std::string& error);
    void NewProject();

    // Where the tracks' error boxes go (a title key and a filled-in text).
    void SetErrorPresenter(std::function<void(const char* titleKey, const std::string& body)> presenter);
    void ShowError(const char* titleKey, const std::string& body);
    // The problems the clips met while the last project loaded: kept with the
    // document and shown once.
    void ReportClipLoadErrors();
    const std::vector<std::string>& ClipLoadErrors() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
