// Groups of tracks and linked clips: members filed under 64-bit group ids
// (0 is no group), with what selecting a member and dissolving a group of one
// do to tracks and to clips.
#pragma once

#include "utilities/CMyArrayList.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class CTrack;

class CGroupManager
{
public:
    CGroupManager();
    virtual ~CGroupManager();
    CGroupManager(const CGroupManager&) = delete;
    CGroupManager& operator=(const CGroupManager&) = delete;

    virtual void SelectMember(void* /*member*/) {}
    virtual void DissolveLoneMember(void* /*member*/, bool /*withUndo*/) {}

    void AddToGroup(void* member, std::uint64_t id);
    void RemoveFromGroup(void* member, std::uint64_t id);
    void Clear();
    void SelectGroup(std::uint64_t id);
    void RefreshLoneMembers(bool withUndo);
    // Entry (id x 4) mod palette size; the first entry when out of range;
    // transparent black for an empty palette.
    static juce::Colour GetGroupColour(std::uint64_t id, const std::vector<juce::Colour>& palette);
    juce::Colour GetGroupColour(std::uint64_t id) const;

    std::uint64_t GetLastGroupID() const { return lastGroupID; }
    void SetLastGroupID(std::uint64_t id) { lastGroupID = id; }
    std::uint64_t NewGroupID() const { return lastGroupID + 1; }
    int GetGroupCount() const { return groups.NumNodes(); }
    // Members of a group in member order (empty for no group).
    std::vector<void*> GetMembers(std::uint64_t id) const;

protected:
    CMyArrayList* FindGroup(std::uint64_t id, int* index = nullptr) const;

    CMyArrayList groups{10};
    CMyArrayList spareA{10};
    CMyArrayList spareB{10};
    std::uint64_t lastGroupID = 1;
};

class CTrackGroupManager : public CGroupManager
{
public:
    ~CTrackGroupManager() override = default;
    void SelectMember(void* member) override;
    void DissolveLoneMember(void* member, bool withUndo) override;
    // Group id 0 for the track, as one state undo record when asked.
    static void Ungroup(CTrack& track, bool withUndo, bool newSet);
    // The arrangement's group strip goes when no group is left.
    void HideStripWhenEmpty();
};

class CClipGroupManager : public CGroupManager
{
public:
    ~CClipGroupManager() override = default;
    void SelectMember(void* member) override;
    void DissolveLoneMember(void* member, bool withUndo) override;
};
