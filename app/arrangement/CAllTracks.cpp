#include "CAllTracks.h"

#include "AllTracksEditList.h"
#include "CProject.h"
#include "CTrack.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
CAllTracks* g_currentList = nullptr;

struct ListGuard
{
    explicit ListGuard(CLock& l) : lock(l) { lock.Lock(); }
    ~ListGuard() { lock.Unlock(); }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
    CLock& lock;
};

int FrameHeight(const CTrack* track)
{
    const juce::Component* frame = track != nullptr ? track->GetHeaderFrame() : nullptr;
    return frame != nullptr ? frame->getHeight() : 0;
}

int FrameTop(const CTrack* track)
{
    const juce::Component* frame = track != nullptr ? track->GetHeaderFrame() : nullptr;
    return frame != nullptr ? frame->getY() : 0;
}

// The manager takes the record; one it refuses (adding disabled, undo running) is dropped.
void AddRecord(CUndoAtom* record)
{
    if (TrackUndoManager().AddUndoNode(record) < 0)
        delete record;
}

int ClampHeight(const CTrack& track, int height)
{
    const int low = track.GetMinHeight(false);
    return std::clamp(height, low, std::max(low, track.GetMaxHeight()));
}

int DecimalDigits(int count)
{
    int digits = 1;
    for (int n = std::max(count, 0); n >= 10; n /= 10)
        ++digits;
    return digits;
}
}

// ---- the list as the tracks reach it ----

class CAllTracks::TrackListAdapter : public ITrackList
{
public:
    explicit TrackListAdapter(CAllTracks& owner) : list(owner) {}
    virtual ~TrackListAdapter() = default;

    int GetTrackCount() const override { return list.GetTrackCount(); }
    CTrack* GetTrack(int trackNumber) const override { return list.GetTrackAtIndex(trackNumber); }
    void AddTrack(CTrack* track, bool withUndo) override { list.AddTrack(track, withUndo); }
    void InsertTrack(CTrack* track, int position, bool withUndo) override { list.InsertTrack(track, position, withUndo); }
    void ResizeTrack(int trackNumber, int height, bool layout, bool withUndo, bool relayout, int oldHeight) override
    {
        list.ResizeTrack(trackNumber, height, layout, withUndo, relayout, oldHeight);
    }
    CTrack* GetParentTrack(CTrack* track) const override { return list.GetParentTrack(track); }
    int GetChildTrackCount(CTrack* track) const override { return list.GetChildCount(track, false); }
    int GetDeepestNestingLevel() const override { return list.GetNestingDepth(); }
    bool IsFolderExpanded(CTrack* folder) const override { return list.ExpandedState(folder) == 0; }
    void SetFolderExpanded(CTrack* folder, bool expanded) override
    {
        list.SetExpandedState(folder, expanded ? 0 : 1, false);
    }
    bool GroupsExist() const override { return list.GroupsPresent(); }
    void SetGroupsExist(bool exist) override { list.SetGroupsPresent(exist); }
    void LayoutArrangement() override { list.UpdateHeaderWidth(); }
    CTrack* GetMasterTrack() const override { return list.GetMasterTrack(); }

private:
    CAllTracks& list;
};

// Runs the project's refresh once for any number of relayouts before it.
class CAllTracks::RefreshTrigger : public juce::AsyncUpdater
{
public:
    explicit RefreshTrigger(CAllTracks& owner) : list(owner) {}
    ~RefreshTrigger() override { cancelPendingUpdate(); }
    void Request()
    {
        if (!pending)
        {
            pending = true;
            triggerAsyncUpdate();
        }
    }
    void handleAsyncUpdate() override
    {
        pending = false;
        if (ITrackListHost* h = list.GetHost())
            h->RefreshArrangement();
    }

private:
    CAllTracks& list;
    bool pending = false;
};

// ---- construction ----

CAllTracks::CAllTracks(juce::Component* headerParent, juce::Component* bodyParent)
    : headerContainer(headerParent), bodyContainer(bodyParent)
{
    UseOwnContainersWhereNone();
    for (auto& list : kindLists)
        list.reserve(10);
    adapter = std::make_unique<TrackListAdapter>(*this);
    editAdapter = std::make_unique<CAllTracksEditList>(*this);
    refresh = std::make_unique<RefreshTrigger>(*this);
    g_currentList = this;
}

CAllTracks::~CAllTracks()
{
    if (g_currentList == this)
        g_currentList = nullptr;
    std::vector<CTrack*> release;
    {
        ListGuard guard(*this);
        InvalidateFlatList();
        for (int i = root.ChildCount() - 1; i >= 0; --i)
        {
            TTrackNode* child = root.Child(i);
            juce::Array<CTrack*> tracks;
            if (child->track != nullptr)
                release.push_back(child->track);
            CollectDescendants(child->track, tracks);
            for (CTrack* t : tracks)
                release.push_back(t);
            DeleteSubtree(child);
        }
        root.children.reset();
        trackCount = 0;
    }
    for (CTrack* track : release)
        DetachFrames(track);
    release.insert(release.end(), keptTracks.begin(), keptTracks.end());
    keptTracks.clear();
    for (CTrack* track : release)
        DeleteMyObject(track);
}

void CAllTracks::DeleteSubtree(TTrackNode* node)
{
    for (int i = 0; i < node->ChildCount(); ++i)
        DeleteSubtree(node->Child(i));
    delete node;
}

CAllTracks* CAllTracks::Current() { return g_currentList; }

ITrackList& CAllTracks::AsTrackList() { return *adapter; }

IEditTrackList& CAllTracks::AsEditList() { return *editAdapter; }

// ---- lookups ----

void CAllTracks::InvalidateFlatList()
{
    ListGuard guard(*this);
    flatList.clearQuick();
    flatValid = false;
}

TTrackNode* CAllTracks::WalkToIndex(TTrackNode* node, int index, int& counter)
{
    for (int i = 0; i < node->ChildCount(); ++i)
    {
        TTrackNode* child = node->Child(i);
        if (++counter == index)
            return child;
        if (TTrackNode* found = WalkToIndex(child, index, counter))
            return found;
    }
    return nullptr;
}

TTrackNode* CAllTracks::GetNodeAtIndex(int index, TTrackNode* start, int* counter, bool useCache)
{
    if (index < 0)
        return nullptr;
    ListGuard guard(*this);
    if (useCache && start == nullptr && counter == nullptr)
    {
        if (!flatValid)
            RebuildFlatList();
        return index < flatList.size() ? flatList.getUnchecked(index) : nullptr;
    }
    int ownCounter = -1;
    return WalkToIndex(start != nullptr ? start : &root, index, counter != nullptr ? *counter : ownCounter);
}

void CAllTracks::RebuildFlatList()
{
    ListGuard guard(*this);
    flatList.clearQuick();
    // One depth-first pass gives the same order as a walk per index.
    std::vector<TTrackNode*> stack;
    for (int i = root.ChildCount() - 1; i >= 0; --i)
        stack.push_back(root.Child(i));
    while (!stack.empty())
    {
        TTrackNode* node = stack.back();
        stack.pop_back();
        flatList.add(node);
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            stack.push_back(node->Child(i));
    }
    flatValid = true;
}

TTrackNode* CAllTracks::FindNodeLocked(const CTrack* track, TTrackNode* start)
{
    for (int i = 0; i < start->ChildCount(); ++i)
    {
        TTrackNode* child = start->Child(i);
        if (child->track == track)
            return child;
        if (TTrackNode* found = FindNodeLocked(track, child))
            return found;
    }
    return nullptr;
}

TTrackNode* CAllTracks::FindNode(const CTrack* track, TTrackNode* start)
{
    if (track == nullptr)
        return nullptr;
    ListGuard guard(*this);
    return FindNodeLocked(track, start != nullptr ? start : &root);
}

int CAllTracks::GetFlatIndex(const CTrack* track)
{
    if (track == nullptr)
        return -1;
    ListGuard guard(*this);
    if (!flatValid)
        RebuildFlatList();
    for (int i = 0; i < flatList.size(); ++i)
        if (flatList.getUnchecked(i)->track == track)
            return i;
    return -1;
}

int CAllTracks::IndexInParent(const TTrackNode* node) const
{
    const TTrackNode* parent = node != nullptr ? node->parent : nullptr;
    if (parent == nullptr || parent->children == nullptr)
        return -1;
    const auto& siblings = *parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    return it != siblings.end() ? static_cast<int>(it - siblings.begin()) : -1;
}

int CAllTracks::GetIndexInParent(const CTrack* track)
{
    ListGuard guard(*this);
    return IndexInParent(FindNode(track));
}

CTrack* CAllTracks::GetTrackAtIndex(int index)
{
    ListGuard guard(*this);
    TTrackNode* node = GetNodeAtIndex(index);
    return node != nullptr ? node->track : nullptr;
}

bool CAllTracks::VisitTrackAtIndex(int index, const std::function<void(CTrack&)>& visit)
{
    ListGuard guard(*this);
    TTrackNode* node = GetNodeAtIndex(index);
    if (node == nullptr || node->track == nullptr)
        return false;
    visit(*node->track);
    return true;
}

int CAllTracks::FindFlatIndexWhere(const std::function<bool(const CTrack&)>& match)
{
    ListGuard guard(*this);
    if (!flatValid)
        RebuildFlatList();
    for (int i = 0; i < flatList.size(); ++i)
        if (const CTrack* track = flatList.getUnchecked(i)->track; track != nullptr && match(*track))
            return i;
    return -1;
}

CTrack* CAllTracks::FindAudioTrackByID(std::uint32_t trackID)
{
    const int index = FindFlatIndexWhere([trackID](const CTrack& t) { return t.GetTrackID() == trackID; });
    return index >= 0 ? GetTrackAtIndex(index) : nullptr;
}

CTrack* CAllTracks::GetChildTrack(const CTrack* track, int i)
{
    ListGuard guard(*this);
    TTrackNode* node = FindNode(track);
    if (node == nullptr || i < 0 || i >= node->ChildCount())
        return nullptr;
    return node->Child(i)->track;
}

int CAllTracks::CountDescendants(const TTrackNode* node) const
{
    int count = node->ChildCount();
    for (int i = 0; i < node->ChildCount(); ++i)
        count += CountDescendants(node->Child(i));
    return count;
}

int CAllTracks::GetChildCount(const CTrack* track, bool recursive)
{
    ListGuard guard(*this);
    TTrackNode* node = FindNode(track);
    if (node == nullptr)
        return 0;
    return recursive ? CountDescendants(node) : node->ChildCount();
}

void CAllTracks::CollectDescendants(const CTrack* track, juce::Array<CTrack*>& out)
{
    ListGuard guard(*this);
    TTrackNode* node = FindNode(track);
    if (node == nullptr)
        return;
    std::function<void(TTrackNode*)> walk = [&](TTrackNode* n) {
        for (int i = 0; i < n->ChildCount(); ++i)
        {
            out.add(n->Child(i)->track);
            walk(n->Child(i));
        }
    };
    walk(node);
}

bool CAllTracks::IsInSubtree(const TTrackNode* node, const TTrackNode* ancestor) const
{
    if (node == nullptr || ancestor == nullptr)
        return false;
    for (const TTrackNode* n = node->parent; n != nullptr; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

bool CAllTracks::IsChildOf(const CTrack* track, const CTrack* folder)
{
    ListGuard guard(*this);
    return IsInSubtree(FindNode(track), FindNode(folder));
}

int CAllTracks::ExpandedState(const CTrack* track)
{
    TTrackNode* node = FindNode(track);
    if (node == nullptr)
    {
        LogMissing("CAllTracks::ExpandedState - track %X DOES NOT EXIST!! returning via bullet proofing.", track);
        return 0;
    }
    return node->expanded ? 0 : 1;
}

CTrack* CAllTracks::GetParentTrack(const CTrack* track)
{
    ListGuard guard(*this);
    TTrackNode* node = FindNode(track);
    return node != nullptr && node->parent != nullptr ? node->parent->track : nullptr;
}

const std::vector<CTrack*>& CAllTracks::TracksOfKind(int kind) const
{
    static const std::vector<CTrack*> none;
    return kind >= 0 && kind < kKindCount ? kindLists[static_cast<std::size_t>(kind)] : none;
}

int CAllTracks::NumTracksOfKind(int kind) const
{
    if (kind == kAnyKind)
        return trackCount;
    return static_cast<int>(TracksOfKind(kind).size());
}

CTrack* CAllTracks::GetMasterTrack() const
{
    const auto& masters = TracksOfKind(kTrackMaster);
    return masters.empty() ? nullptr : masters.front();
}

bool CAllTracks::IsShown(const CTrack* track) const
{
    const juce::Component* frame = track != nullptr ? track->GetHeaderFrame() : nullptr;
    return frame != nullptr && frame->getParentComponent() == headerContainer;
}

// ---- header column and labels ----

int CAllTracks::GetHeaderColumnWidth() const
{
    const bool wide = Tracks().project != nullptr ? Tracks().project->IsTrackHeaderEffectAreaShown() : wideHeaders;
    return 10 * nestingDepth + (wide ? 423 : 323) - (groupsPresent ? 0 : 8);
}

std::string CAllTracks::FormatTrackNumber(const TTrackNode* node, bool zeroPadded)
{
    const bool projectHasMaster = host == nullptr || host->HasMasterTrack();
    ListGuard guard(*this);
    bool masterShown = false;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (const CTrack* t = root.Child(i)->track; t != nullptr && t->GetKind() == kTrackMaster && IsShown(t))
            masterShown = projectHasMaster;

    std::string text;
    char part[32];
    for (const TTrackNode* n = node; n != nullptr && n->parent != nullptr; n = n->parent)
    {
        const bool top = n->parent == &root;
        int number = IndexInParent(n) + 1;
        if (top && masterShown)
            number -= 1;
        const int width = DecimalDigits(n->parent->ChildCount());
        if (zeroPadded)
            std::snprintf(part, sizeof part, top ? "%0*d" : ".%0*d", width, number);
        else
            std::snprintf(part, sizeof part, top ? "%d" : ".%d", number);
        text.insert(0, part);
    }
    return text;
}

void CAllTracks::ComputeNestingDepth()
{
    int deepest = 0;
    std::function<void(const TTrackNode*, int)> walk = [&](const TTrackNode* n, int level) {
        for (int i = 0; i < n->ChildCount(); ++i)
        {
            deepest = std::max(deepest, level);
            if (n->Child(i)->expanded)
                walk(n->Child(i), level + 1);
        }
    };
    ListGuard guard(*this);
    walk(&root, 1);
    nestingDepth = std::max(deepest - 1, 0);
}

void CAllTracks::UpdateHeaderWidth()
{
    ComputeNestingDepth();
    if (host != nullptr)
        host->LayoutArrangement(GetHeaderColumnWidth());
}

// ---- frames ----

void CAllTracks::UseOwnContainersWhereNone()
{
    if (headerContainer == nullptr)
    {
        if (ownHeaderContainer == nullptr)
            ownHeaderContainer = std::make_unique<juce::Component>("track headers");
        headerContainer = ownHeaderContainer.get();
    }
    if (bodyContainer == nullptr)
    {
        if (ownBodyContainer == nullptr)
            ownBodyContainer = std::make_unique<juce::Component>("track bodies");
        bodyContainer = ownBodyContainer.get();
    }
}

void CAllTracks::SetContainers(juce::Component* headerParent, juce::Component* bodyParent)
{
    std::vector<CTrack*> shown;
    {
        ListGuard guard(*this);
        RebuildFlatList();
        for (TTrackNode* node : flatList)
            if (node->track != nullptr && IsShown(node->track))
                shown.push_back(node->track);
    }
    for (CTrack* track : shown)
        DetachFrames(track);
    headerContainer = headerParent;
    bodyContainer = bodyParent;
    UseOwnContainersWhereNone();
    for (CTrack* track : shown)
        AttachFrames(track);
    Relayout(false, false);
}

void CAllTracks::AttachFrames(CTrack* track)
{
    juce::Component* header = track->GetHeaderFrame();
    juce::Component* body = track->GetBodyFrame();
    if (body != nullptr && body->getParentComponent() != bodyContainer)
        bodyContainer->addChildComponent(body);
    if (header != nullptr && header->getParentComponent() != headerContainer)
    {
        headerContainer->addChildComponent(header);
        header->setTopLeftPosition(0, 0);
    }
    if (header != nullptr)
        header->setVisible(true);
    if (body != nullptr)
        body->setVisible(true);
}

void CAllTracks::DetachFrames(CTrack* track)
{
    juce::Component* header = track->GetHeaderFrame();
    juce::Component* body = track->GetBodyFrame();
    if (body != nullptr)
    {
        if (body->getParentComponent() == bodyContainer)
            bodyContainer->removeChildComponent(body);
        body->setVisible(false);
    }
    if (header != nullptr)
    {
        if (header->getParentComponent() == headerContainer)
            headerContainer->removeChildComponent(header);
        header->setVisible(false);
    }
}

// ---- notifications ----

Observable* CAllTracks::Notifier() const
{
    if (notifier != nullptr)
        return notifier;
    return Tracks().project;
}

void CAllTracks::SendNotice(int code, int index)
{
    if (Observable* target = Notifier())
        target->SendNotification(code, &index);
}

void CAllTracks::SendNotice(int code)
{
    if (Observable* target = Notifier())
        target->SendNotification(code, nullptr);
}

void CAllTracks::QueueNotice(int code, int index)
{
    if (notifier == nullptr && Tracks().project != nullptr)
    {
        auto* payload = static_cast<int*>(std::malloc(sizeof(int)));
        if (payload != nullptr)
        {
            *payload = index;
            Tracks().project->QueueDeferredEvent(code, payload, true, false);
            return;
        }
    }
    SendNotice(code, index);
}

void CAllTracks::LogMissing(const char* format, const void* track)
{
    LogFmtA(format, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(track)));
    LogFmtA("\n");
}

// ---- heights ----

void CAllTracks::AddHeightToAncestors(TTrackNode* node, int delta)
{
    // A collapsed folder's height leaves its children out, so a change stops there.
    for (TTrackNode* n = node; n != nullptr; n = n->parent)
    {
        n->height += delta;
        if (n->parent != nullptr && !n->parent->expanded)
            break;
    }
}

int CAllTracks::ComputeHeight(TTrackNode* node)
{
    int height = node->track != nullptr ? FrameHeight(node->track) : 0;
    int children = 0;
    for (int i = 0; i < node->ChildCount(); ++i)
        children += ComputeHeight(node->Child(i));
    if (node->expanded)
        height += children;
    node->height = height;
    return height;
}

void CAllTracks::RecomputeHeights(TTrackNode* node)
{
    ListGuard guard(*this);
    if (node == nullptr || node == &root)
    {
        // The root counts the shown tracks only.
        int total = 0;
        for (int i = 0; i < root.ChildCount(); ++i)
            total += ComputeHeight(root.Child(i));
        root.height = total;
        return;
    }
    const int before = node->height;
    ComputeHeight(node);
    if (node->parent != nullptr)
        AddHeightToAncestors(node->parent, node->height - before);
}

// ---- layout ----

void CAllTracks::Relayout(bool notify, bool rebuildKindLists)
{
    if (rebuildKindLists)
        for (auto& list : kindLists)
            list.clear();
    std::vector<TTrackNode*> order;
    {
        ListGuard guard(*this);
        InvalidateFlatList();
        RebuildFlatList();
        order.assign(flatList.begin(), flatList.end());
    }
    int y = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        TTrackNode* node = order[i];
        CTrack* track = node->track;
        if (track == nullptr)
            continue;
        if (IsShown(track))
        {
            if (juce::Component* header = track->GetHeaderFrame())
                header->setTopLeftPosition(0, header->getY());
            if (juce::Component* body = track->GetBodyFrame())
                body->setTopLeftPosition(0, body->getY());
            track->SetPosition(y);
            y += FrameHeight(track);
        }
        if (rebuildKindLists && track->GetKind() >= 0 && track->GetKind() < kKindCount)
            kindLists[static_cast<std::size_t>(track->GetKind())].push_back(track);
        const std::string label = FormatTrackNumber(node, false);
        track->SetTrackNumber(static_cast<int>(i));
        std::snprintf(track->numberText, sizeof track->numberText, "%s", label.c_str());
        track->inTrackDrag = false;
        node->dragStartTop = FrameTop(track);
    }
    root.height = y;
    if (notify && host != nullptr)
        refresh->Request();
}

void CAllTracks::SetDepth(TTrackNode* node, int depth)
{
    if (node == nullptr)
        return;
    if (node->track != nullptr)
        node->track->SetIndent(depth);
    for (int i = 0; i < node->ChildCount(); ++i)
        SetDepth(node->Child(i), depth + 1);
}

// ---- adding and inserting ----

int CAllTracks::InsertNode(CTrack* track, int index)
{
    track->SetHeight(FrameHeight(track), true);
    int position = -1;
    {
        ListGuard guard(*this);
        if (TTrackNode* at = GetNodeAtIndex(index))
        {
            // A new node joins the top level: stand before the folder that holds the index.
            while (at->parent != nullptr && at->parent != &root)
                at = at->parent;
            position = IndexInParent(at);
        }
        InvalidateFlatList();
        auto* node = new TTrackNode;
        node->track = track;
        node->parent = &root;
        node->height = FrameHeight(track);
        root.height += node->height;
        if (root.children == nullptr)
        {
            root.children = std::make_unique<std::vector<TTrackNode*>>();
            root.children->reserve(10);
        }
        if (position < 0)
            root.children->push_back(node);
        else
            root.children->insert(root.children->begin() + position, node);
        ++trackCount;
        RebuildFlatList();
    }
    AttachFrames(track);
    const auto kept = std::find(keptTracks.begin(), keptTracks.end(), track);
    if (kept != keptTracks.end())
        keptTracks.erase(kept); // the reference kept while hidden is the list's again
    else
        track->IncrementRefCount();

    Relayout(true, true);
    if (host != nullptr)
    {
        host->UpdateProjectLength();
        host->RebuildPerformancePanel();
        host->UpdateSelectionOverlays(true);
    }
    return index;
}

int CAllTracks::AddAt(CTrack* track, int index, bool undo, bool queueNotice)
{
    const int oldIndex = GetIndexInParent(track);
    CTrack* oldParent = GetParentTrack(track);
    const int result = InsertNode(track, index);
    if (undo)
        AddRecord(new CTrackPositionUndo(CTrackPositionUndo::kAdded, oldIndex, GetIndexInParent(track), track,
                                         oldParent, GetParentTrack(track)));
    if (queueNotice)
        QueueNotice(1152, GetFlatIndex(track));
    else
        SendNotice(1152, GetFlatIndex(track));
    return result;
}

int CAllTracks::AddTrack(CTrack* track, bool undo)
{
    if (track == nullptr)
        return -1;
    if (FindNode(track) != nullptr)
        return GetFlatIndex(track);
    return AddAt(track, trackCount, undo, true);
}

int CAllTracks::InsertTrack(CTrack* track, int index, bool undo)
{
    if (track == nullptr)
        return -1;
    if (FindNode(track) != nullptr)
        return GetFlatIndex(track);
    int at = std::clamp(index, 0, trackCount);
    if (TTrackNode* node = GetNodeAtIndex(at))
    {
        while (node->parent != nullptr && node->parent != &root)
            node = node->parent;
        at = GetFlatIndex(node->track);
    }
    return AddAt(track, at, undo, false);
}

// ---- removing, hiding and showing ----

void CAllTracks::RemoveNode(TTrackNode* node, bool deleteTrack, bool undo, bool notifyTrack)
{
    for (int i = node->ChildCount() - 1; i >= 0; --i)
        RemoveNode(node->Child(i), deleteTrack, undo, notifyTrack);

    CTrack* track = node->track;
    if (track != nullptr && deleteTrack && notifyTrack)
        track->OnDelete(undo);
    if (track != nullptr && deleteTrack && undo)
        AddRecord(new CTrackPositionUndo(CTrackPositionUndo::kRemoved, IndexInParent(node), 0,
                                                              track, node->parent != nullptr ? node->parent->track
                                                                                             : nullptr,
                                                              nullptr));
    {
        ListGuard guard(*this);
        InvalidateFlatList();
        if (node->parent != nullptr && track != nullptr && IsShown(track))
            AddHeightToAncestors(node, -FrameHeight(track));
        if (node->parent != nullptr && node->parent->children != nullptr)
        {
            auto& siblings = *node->parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        }
        node->children.reset();
        if (node != &root)
        {
            delete node;
            --trackCount;
        }
    }
    if (track == nullptr)
        return;
    DetachFrames(track);
    if (deleteTrack)
        DeleteMyObject(track);
    else
        keptTracks.push_back(track);
}

bool CAllTracks::RemoveTrackAt(int index, bool deleteTrack, bool undo)
{
    TTrackNode* node = GetNodeAtIndex(index);
    if (node == nullptr || node->track == nullptr)
        return false;
    RemoveNode(node, deleteTrack, undo, true);
    Relayout(true, true);
    if (host != nullptr)
    {
        host->UpdateProjectLength();
        host->ClearSelectionRect();
        host->RebuildPerformancePanel();
        host->UpdateSelectionOverlays(true);
    }
    return true;
}

bool CAllTracks::RemoveTrack(int index, bool undo)
{
    const bool removed = RemoveTrackAt(index, true, undo);
    UpdateHeaderWidth();
    if (host != nullptr)
        host->RebuildPerformancePanel();
    SendNotice(1153, index);
    if (host != nullptr)
        host->RefreshControlSurfaceTracks();
    return removed;
}

void CAllTracks::UpdateShowMasterButton(CTrack* track)
{
    if (track == nullptr || track->GetKind() != kTrackMaster || host == nullptr)
        return;
    host->SetShowMasterButtonSkin(host->HasMasterTrack() && !TracksOfKind(kTrackMaster).empty()
                                      ? "header-showmaster-pushed"
                                      : "header-showmaster");
}

bool CAllTracks::HideTrack(int index, bool undo)
{
    TTrackNode* node = GetNodeAtIndex(index);
    if (node == nullptr || node->track == nullptr)
    {
        LogFmtA("CAllTracks::HideTrack - track %d DOES NOT EXIST!! returning via bullet proofing.\n", index);
        return false;
    }
    CTrack* track = node->track;
    if (undo)
        AddRecord(
            new CTrackPositionUndo(CTrackPositionUndo::kHidden, index, index, track, nullptr, nullptr));
    const bool removed = RemoveTrackAt(index, false, false);
    SendNotice(1153, index);
    if (host != nullptr)
        host->RefreshControlSurfaceTracks();
    UpdateShowMasterButton(track);
    return removed;
}

int CAllTracks::ShowTrack(CTrack* track, int index, bool undo)
{
    if (track == nullptr || FindNode(track) != nullptr)
        return -1;
    const int result = InsertNode(track, index);
    if (undo)
        AddRecord(
            new CTrackPositionUndo(CTrackPositionUndo::kShown, index, index, track, nullptr, nullptr));
    SendNotice(1018);
    track->SetHeaderWidth(GetHeaderColumnWidth());
    UpdateShowMasterButton(track);
    return result;
}

// ---- moving and re-parenting ----

bool CAllTracks::MoveTrack(CTrack* track, int newIndex, bool undo)
{
    InvalidateFlatList();
    int oldIndex = -1;
    int placed = -1;
    {
        ListGuard guard(*this);
        TTrackNode* node = FindNode(track);
        if (node == nullptr || node->parent == nullptr || node->parent->children == nullptr)
            return false;
        auto& siblings = *node->parent->children;
        InvalidateFlatList(); // inside the lock: no reader rebuilds from the old order meanwhile
        oldIndex = IndexInParent(node);
        siblings.erase(siblings.begin() + oldIndex);
        // In front of the remaining sibling at the new index; last when none is there.
        if (newIndex >= 0 && newIndex < static_cast<int>(siblings.size()))
            siblings.insert(siblings.begin() + newIndex, node);
        else
            siblings.push_back(node);
        placed = IndexInParent(node);
    }
    Relayout(true, true);
    if (undo && placed != oldIndex)
        AddRecord(
            new CTrackPositionUndo(CTrackPositionUndo::kMoved, oldIndex, placed, track, nullptr, nullptr));
    SendNotice(1018);
    if (host != nullptr && host->IsSelectionRectShown())
    {
        host->ClearSelectionRect();
        SendNotice(1115);
    }
    return true;
}

bool CAllTracks::MoveTrackByOffset(int index, int offset)
{
    TTrackNode* node = GetNodeAtIndex(index);
    if (node == nullptr || node->track == nullptr)
    {
        LogFmtA("CAllTracks::MoveTrackByOffset - resizing track %d DOES NOT EXIST!! returning via bullet proofing.\n",
                index);
        return false;
    }
    int target = IndexInParent(node) + offset;
    if (target < 0)
        target = 0;
    if (target >= node->parent->ChildCount())
        target = -1;
    return MoveTrack(node->track, target, true);
}

bool CAllTracks::CanParentAccept(const CTrack* parent, const CTrack* child)
{
    if (parent == nullptr || child == nullptr || parent == child || !parent->CanHaveChildren())
        return false;
    switch (parent->GetKind())
    {
    case kTrackSubmix:
        return child->GetKind() == kTrackAudio || child->GetKind() == kTrackMIDI || child->GetKind() == kTrackSubmix;
    case kTrackMIDI:
        return child->GetKind() == kTrackInstrumentOutput;
    case kTrackVideo:
        return child->GetKind() == kTrackText;
    default:
        return parent->CanAdoptChild(child);
    }
}

bool CAllTracks::CanChangeParent(const CTrack* track)
{
    return track != nullptr &&
           (track->GetKind() == kTrackAudio || track->GetKind() == kTrackMIDI || track->GetKind() == kTrackSubmix);
}

bool CAllTracks::SetParent(CTrack* track, CTrack* newParent, bool undo)
{
    InvalidateFlatList();
    if (newParent != nullptr && !CanParentAccept(newParent, track))
        return false;
    TTrackNode* node = FindNode(track);
    if (node == nullptr)
    {
        LogMissing("CAllTracks::SetParent - track %X DOES NOT EXIST!! returning via bullet proofing.", track);
        return false;
    }
    TTrackNode* oldParentNode = node->parent;
    CTrack* oldParent = oldParentNode != nullptr ? oldParentNode->track : nullptr;
    if (oldParent == newParent)
        return true;
    TTrackNode* target = newParent != nullptr ? FindNode(newParent) : &root;
    // A parent outside the list, or inside the track's own subtree, cannot take it.
    if (target == nullptr || IsInSubtree(target, node))
        return false;
    const int oldIndex = IndexInParent(node);
    {
        ListGuard guard(*this);
        InvalidateFlatList();
        auto& siblings = *oldParentNode->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        if (target->children == nullptr)
        {
            target->children = std::make_unique<std::vector<TTrackNode*>>();
            target->children->reserve(10);
        }
        target->children->push_back(node);
        node->parent = target;
    }

    bool collapsedAbove = false;
    for (const TTrackNode* n = target; n != nullptr; n = n->parent)
        if (!n->expanded)
            collapsedAbove = true;
    std::function<void(TTrackNode*, bool)> showSubtree = [&](TTrackNode* n, bool show) {
        if (show)
            AttachFrames(n->track);
        else
            DetachFrames(n->track);
        if (n->expanded)
            for (int i = 0; i < n->ChildCount(); ++i)
            {
                showSubtree(n->Child(i), show);
                if (host != nullptr)
                    host->ShowPerformanceColumns(n->Child(i)->track, show);
            }
    };
    if (collapsedAbove)
        showSubtree(node, false);
    else if (!IsShown(track))
        showSubtree(node, true);
    if (host != nullptr)
        host->ShowPerformanceColumns(track, target->expanded);

    Relayout(true, true);
    const int newIndex = IndexInParent(node);
    int depth = 0;
    for (const TTrackNode* n = node->parent; n != nullptr && n != &root; n = n->parent)
        ++depth;
    SetDepth(node, depth);
    ComputeNestingDepth();
    RecomputeHeights();
    Relayout(false, false);

    if (undo)
        AddRecord(new CTrackPositionUndo(CTrackPositionUndo::kParentChanged, oldIndex, newIndex,
                                                              track, oldParent, newParent));
    if (newParent != nullptr && newParent->GetKind() == kTrackSubmix && collapsedAbove && host != nullptr)
    {
        host->DeselectClips(GetFlatIndex(track));
        host->RefindCaretTrack();
    }
    AfterParentChange(track, oldParent, newParent);
    UpdateHeaderWidth();
    return true;
}

// ---- flattened-order edits ----

void CAllTracks::ApplyFoldVisibility(TTrackNode* node, bool shown)
{
    for (int i = 0; i < node->ChildCount(); ++i)
    {
        TTrackNode* child = node->Child(i);
        if (child->track != nullptr && IsShown(child->track) != shown)
        {
            if (shown)
                AttachFrames(child->track);
            else
                DetachFrames(child->track);
            if (host != nullptr)
                host->ShowPerformanceColumns(child->track, shown);
        }
        ApplyFoldVisibility(child, shown && child->expanded);
    }
}

void CAllTracks::AfterStructureChange()
{
    ApplyFoldVisibility(&root, true);
    SetDepth(&root, -1);
    RecomputeHeights();
    Relayout(true, true);
    UpdateHeaderWidth();
    if (host != nullptr)
    {
        host->UpdateProjectLength();
        host->RebuildPerformancePanel();
        host->UpdateSelectionOverlays(true);
    }
}

bool CAllTracks::InsertAtFlatIndex(CTrack* track, int index)
{
    if (track == nullptr || FindNode(track) != nullptr)
        return false;
    track->SetHeight(FrameHeight(track), true);
    {
        ListGuard guard(*this);
        TTrackNode* parent = &root;
        int position = -1;
        if (TTrackNode* at = GetNodeAtIndex(index))
        {
            // A folder that does not take the kind has it stand before the folder instead.
            while (at->parent != &root && !CanParentAccept(at->parent->track, track))
                at = at->parent;
            parent = at->parent;
            position = IndexInParent(at);
        }
        InvalidateFlatList();
        auto* node = new TTrackNode;
        node->track = track;
        node->parent = parent;
        if (parent->children == nullptr)
            parent->children = std::make_unique<std::vector<TTrackNode*>>();
        auto& siblings = *parent->children;
        if (position < 0)
            siblings.push_back(node);
        else
            siblings.insert(siblings.begin() + position, node);
        ++trackCount;
        RebuildFlatList();
    }
    const auto kept = std::find(keptTracks.begin(), keptTracks.end(), track);
    if (kept != keptTracks.end())
        keptTracks.erase(kept); // the reference kept while hidden is the list's again
    else
        track->IncrementRefCount();
    AfterStructureChange();
    SendNotice(1152, GetFlatIndex(track));
    return true;
}

CTrack* CAllTracks::TakeTrackAt(int index)
{
    TTrackNode* node = GetNodeAtIndex(index);
    if (node == nullptr || node->track == nullptr || node->parent == nullptr || node->parent->children == nullptr)
        return nullptr;
    CTrack* track = node->track;
    {
        ListGuard guard(*this);
        InvalidateFlatList();
        TTrackNode* parent = node->parent;
        auto& siblings = *parent->children;
        const auto it = std::find(siblings.begin(), siblings.end(), node);
        if (it == siblings.end())
            return nullptr;
        const auto position = it - siblings.begin();
        siblings.erase(it);
        // The children step up into the taken track's place, keeping the order.
        for (int i = 0; i < node->ChildCount(); ++i)
        {
            TTrackNode* child = node->Child(i);
            child->parent = parent;
            siblings.insert(siblings.begin() + position + i, child);
        }
        node->children.reset();
        if (lastDropParent == node)
            lastDropParent = nullptr;
        delete node;
        --trackCount;
        RebuildFlatList();
    }
    DetachFrames(track);
    AfterStructureChange();
    if (host != nullptr)
        host->ClearSelectionRect();
    SendNotice(1153, index);
    if (host != nullptr)
        host->RefreshControlSurfaceTracks();
    return track; // the list's reference goes to the caller
}

bool CAllTracks::SetParentKeepingPlace(CTrack* track, CTrack* parent)
{
    TTrackNode* node = FindNode(track);
    if (node == nullptr || node->parent == nullptr || node->parent->children == nullptr)
        return false;
    TTrackNode* target = parent != nullptr ? FindNode(parent) : &root;
    if (target == nullptr || target == node || IsInSubtree(target, node))
        return false;
    if (node->parent == target)
        return true;
    if (parent != nullptr && !CanParentAccept(parent, track))
        return false;
    CTrack* oldParent = node->parent->track;
    {
        ListGuard guard(*this);
        if (!flatValid)
            RebuildFlatList();
        // Among the folder's children, after those standing above the track.
        const int at = flatList.indexOf(node);
        int position = 0;
        while (position < target->ChildCount() && flatList.indexOf(target->Child(position)) < at)
            ++position;
        InvalidateFlatList();
        auto& siblings = *node->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        if (target->children == nullptr)
            target->children = std::make_unique<std::vector<TTrackNode*>>();
        target->children->insert(target->children->begin() + position, node);
        node->parent = target;
        RebuildFlatList();
    }
    AfterStructureChange();
    AfterParentChange(track, oldParent, parent);
    return true;
}

bool CAllTracks::IsUnfolded(const CTrack* track)
{
    ListGuard guard(*this);
    const TTrackNode* node = FindNode(track);
    if (node == nullptr)
        return false;
    for (const TTrackNode* n = node->parent; n != nullptr; n = n->parent)
        if (!n->expanded)
            return false;
    return true;
}

int CAllTracks::GetTrackHeightAt(int index)
{
    CTrack* track = GetTrackAtIndex(index);
    return track != nullptr && IsUnfolded(track) ? FrameHeight(track) : 0;
}

int CAllTracks::GetTrackTopAt(int index)
{
    int top = 0;
    for (int i = 0; i < std::min(index, trackCount); ++i)
        top += GetTrackHeightAt(i);
    return top;
}

CTrack* CAllTracks::FindHiddenTrackOfKind(int kind) const
{
    for (CTrack* track : keptTracks)
        if (track != nullptr && track->GetKind() == kind)
            return track;
    return nullptr;
}

void CAllTracks::AfterParentChange(CTrack* track, CTrack* oldParent, CTrack* newParent)
{
    track->UpdateColors(true);
    if (host != nullptr)
        host->RefreshMixerStrip(track);
    if (host == nullptr || !host->IsClipDragMarked())
    {
        if (oldParent != nullptr)
            UpdateParentTrackSummaries(oldParent, nullptr);
        if (newParent != nullptr)
            UpdateParentTrackSummaries(newParent, nullptr);
    }
}

// ---- folding ----

void CAllTracks::ShowChildren(TTrackNode* node, bool show)
{
    // Only the message thread changes child lists, so reading them here needs no lock.
    for (int i = 0; i < node->ChildCount(); ++i)
    {
        TTrackNode* child = node->Child(i);
        CTrack* track = child->track;
        if (!show)
        {
            if (track->IsSelected())
            {
                track->SetSelected(false);
                if (host != nullptr)
                    host->ForgetTrackSelection(track);
            }
            DetachFrames(track);
        }
        else
        {
            AttachFrames(track);
        }
        if (host != nullptr)
            host->ShowPerformanceColumns(track, show);
        if (child->expanded && child->HasChildren())
            ShowChildren(child, show);
    }
}

void CAllTracks::DeselectChildren(TTrackNode* node)
{
    for (int i = 0; i < node->ChildCount(); ++i)
    {
        CTrack* track = node->Child(i)->track;
        if (host == nullptr)
            continue;
        if (track->IsSelected())
            host->DeselectClips(GetFlatIndex(track));
        host->HideTakeLaneColumns(track);
    }
    if (node->HasChildren() && host != nullptr)
        host->RefindCaretTrack();
}

void CAllTracks::SetExpandedState(CTrack* track, int state, bool undo)
{
    const bool expand = state != 1;
    TTrackNode* node = FindNode(track);
    if (node != nullptr && node->expanded == expand)
        return;
    if (node == nullptr)
        LogMissing("CAllTracks::ExpandedState - track %X DOES NOT EXIST!! returning via bullet proofing.", track);
    if (node != nullptr)
    {
        node->expanded = expand;
        if (node->HasChildren())
            ShowChildren(node, expand);
        Relayout(true, false);
    }
    const int index = GetFlatIndex(track);
    if (undo)
        AddRecord(new CTrackPositionUndo(expand ? CTrackPositionUndo::kExpanded
                                                                     : CTrackPositionUndo::kCollapsed,
                                                              index, index, track, nullptr, nullptr));
    if (!expand && node != nullptr)
        DeselectChildren(node);
    UpdateHeaderWidth();
    RecomputeHeights();
    Relayout(false, false);
    if (host != nullptr)
    {
        host->UpdateSelectionOverlays(true);
        host->RebuildPerformancePanel();
        host->ClearSelectionsAfterFold();
        host->ClearSelectionRect();
        host->UpdateProjectLength();
    }
    SendNotice(expand ? 1154 : 1155, index);
}

// ---- heights ----

void CAllTracks::ResizeTrack(int index, int height, bool trackFlag, bool undo, bool relayout, int oldHeight)
{
    TTrackNode* node = GetNodeAtIndex(index);
    if (node == nullptr)
    {
        LogFmtA("CAllTracks::ResizeTrack - resizing track %d DOES NOT EXIST!! returning via bullet proofing.\n",
                index);
        return;
    }
    CTrack* track = node->track;
    if (track == nullptr)
        return;
    const int clamped = ClampHeight(*track, height);
    const int before = oldHeight != -1 ? oldHeight : FrameHeight(track);
    track->SetHeight(clamped, trackFlag);
    const int after = FrameHeight(track);
    // The node follows the frame whatever the caller did to the frame before.
    int own = node->height;
    int children = 0;
    for (int i = 0; i < node->ChildCount(); ++i)
        children += node->Child(i)->height;
    own = after + (node->expanded ? children : 0);
    if (IsShown(track))
        AddHeightToAncestors(node, own - node->height);
    else
        node->height = own;

    if (relayout)
    {
        Relayout(false, false);
        if (host != nullptr)
            host->SetArrangementHeight(root.height);
    }
    if (undo && after != before)
        AddRecord(
            new CTrackPositionUndo(CTrackPositionUndo::kResized, index, index, track, nullptr, nullptr, before, after));
    if (host != nullptr)
        host->UpdateSelectionOverlays(relayout);
}

void CAllTracks::SetAllTrackHeights(int height)
{
    const int count = trackCount;
    for (int i = 0; i < count; ++i)
    {
        TTrackNode* node = GetNodeAtIndex(i);
        CTrack* track = node != nullptr ? node->track : nullptr;
        if (track == nullptr || !IsShown(track))
            continue;
        const int h = ClampHeight(*track, height);
        const int before = FrameHeight(track);
        track->SetHeight(h, true);
        if (!track->automationShown && track->GetAutomationLaneCount() > 0)
            if (juce::Component* lane = track->GetFirstAutomationHeader())
                lane->setSize(lane->getWidth(), track->GetBodyFrameHeight());
        const int after = FrameHeight(track);
        AddHeightToAncestors(node, after - before);
        AddRecord(
            new CTrackPositionUndo(CTrackPositionUndo::kResized, i, i, track, nullptr, nullptr, before, after));
    }
    Relayout(false, false);
    if (host != nullptr)
    {
        host->RebuildPerformancePanel();
        host->UpdateSelectionOverlays(true);
    }
}

// ---- undo ----

CTrackPositionUndo::CTrackPositionUndo(int recordKind, int first, int second, CTrack* t, CTrack* oldP, CTrack* newP,
                                       int oldH, int newH)
    : kind(recordKind), firstIndex(first), oldHeight(oldH), secondIndex(second), newHeight(newH), track(t),
      oldParent(oldP), newParent(newP)
{
    for (CTrack* held : {track, oldParent, newParent})
        if (held != nullptr)
            held->IncrementRefCount();
    if (track != nullptr)
    {
        selected = track->IsSelected();
        if (CAllTracks* list = CAllTracks::Current())
            collapsed = list->FindNode(track) != nullptr && list->ExpandedState(track) == 1;
    }
}

CTrackPositionUndo::CTrackPositionUndo(const CTrackPositionUndo& other)
    : CUndoAtom(other), kind(other.kind), firstIndex(other.firstIndex), oldHeight(other.oldHeight),
      secondIndex(other.secondIndex), newHeight(other.newHeight), selected(other.selected), track(other.track),
      oldParent(other.oldParent), newParent(other.newParent), collapsed(other.collapsed)
{
    for (CTrack* held : {track, oldParent, newParent})
        if (held != nullptr)
            held->IncrementRefCount();
}

CTrackPositionUndo::~CTrackPositionUndo()
{
    for (CTrack* held : {track, oldParent, newParent})
        DeleteMyObject(held);
}

void CTrackPositionUndo::Restore(CAllTracks& list, CTrack* parent, int index)
{
    list.AddTrack(track, false);
    track->OnUnDelete();
    list.SetParent(track, parent, false);
    list.MoveTrack(track, index, false);
    list.SetExpandedState(track, collapsed ? 1 : 0, false);
    if (ITrackListHost* host = list.GetHost())
    {
        const int flat = list.GetFlatIndex(track);
        host->SelectTrack(flat);
        host->ScrollTrackIntoView(flat);
        host->UpdateLiveMIDITracks();
    }
}

void CTrackPositionUndo::Apply(bool redo)
{
    CAllTracks* list = CAllTracks::Current();
    if (list == nullptr || track == nullptr)
        return;
    ITrackListHost* host = list->GetHost();
    auto deleteTrack = [&] {
        const int index = list->GetFlatIndex(track);
        if (index < 0)
            return;
        if (host != nullptr)
            host->DeleteTrack(index);
        else
            list->RemoveTrack(index, false);
    };
    switch (kind)
    {
    case kAdded:
        if (redo)
            Restore(*list, newParent, secondIndex);
        else
            deleteTrack();
        break;
    case kRemoved:
        if (redo)
            deleteTrack();
        else
            Restore(*list, oldParent, firstIndex);
        break;
    case kMoved:
        list->MoveTrack(track, redo ? secondIndex : firstIndex, false);
        break;
    case kResized:
        list->ResizeTrack(firstIndex, redo ? newHeight : oldHeight, true, false, true, -1);
        break;
    case kHidden:
    case kShown:
        if ((kind == kHidden) == redo)
        {
            list->HideTrack(firstIndex, false);
        }
        else
        {
            list->ShowTrack(track, firstIndex, false);
            if (host != nullptr)
            {
                if (kind == kShown)
                    host->ScrollTrackIntoView(firstIndex);
                host->SelectTrack(firstIndex);
                host->UpdateLiveMIDITracks();
            }
        }
        break;
    case kParentChanged:
        list->SetParent(track, redo ? newParent : oldParent, false);
        list->MoveTrack(track, redo ? secondIndex : firstIndex, false);
        break;
    case kExpanded:
    case kCollapsed:
        // Undoing an expand collapses; redoing it expands.
        list->SetExpandedState(track, ((kind == kExpanded) == redo) ? 0 : 1, false);
        break;
    default:
        break;
    }
}
