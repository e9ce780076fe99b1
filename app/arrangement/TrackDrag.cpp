// Dragging the selected tracks by a header: the block follows the pointer,
// the other tracks make room where it would land, and the release commits the
// new order and folders as one undo set. Message thread only.
#include "CAllTracks.h"

#include "CTrack.h"
#include "TrackServices.h"

#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <climits>

namespace
{
int HeaderTop(const CTrack* track)
{
    const juce::Component* frame = track->GetHeaderFrame();
    return frame != nullptr ? frame->getY() : 0;
}

int HeaderHeight(const CTrack* track)
{
    const juce::Component* frame = track->GetHeaderFrame();
    return frame != nullptr ? frame->getHeight() : 0;
}

// Frames of dragged tracks lie above the others while the drag runs.
void RaiseFrames(CTrack* track, bool raise)
{
    for (juce::Component* frame : {track->GetHeaderFrame(), track->GetBodyFrame()})
        if (frame != nullptr && raise)
            frame->toFront(false);
}

int AncestorCount(const TTrackNode* node)
{
    int count = 0;
    for (const TTrackNode* n = node->parent; n != nullptr; n = n->parent)
        ++count;
    return count;
}

bool IsLastChild(const TTrackNode* node)
{
    const TTrackNode* parent = node->parent;
    return parent != nullptr && parent->HasChildren() && parent->Child(parent->ChildCount() - 1) == node;
}
}

bool CAllTracks::IsDragged(const TTrackNode* node) const
{
    return std::find(dragged.begin(), dragged.end(), node) != dragged.end();
}

bool CAllTracks::IsUnderDraggedNode(const TTrackNode* node) const
{
    for (const TTrackNode* n = node->parent; n != nullptr && n != &root; n = n->parent)
        if (IsDragged(n))
            return true;
    return false;
}

void CAllTracks::MarkSubtreeDragging(TTrackNode* node)
{
    for (int i = 0; i < node->ChildCount(); ++i)
    {
        TTrackNode* child = node->Child(i);
        child->track->inTrackDrag = true;
        child->dragStartTop = HeaderTop(child->track);
        RaiseFrames(child->track, true);
        MarkSubtreeDragging(child);
    }
}

void CAllTracks::BeginTrackDrag(CTrack* grabbed)
{
    dragged.clear();
    draggedAbove.clear();
    draggedBelow.clear();
    draggedHeight = 0;
    heightAbove = 0;
    const int grabbedIndex = GetFlatIndex(grabbed);
    for (int i = 0; i < trackCount; ++i)
    {
        TTrackNode* node = GetNodeAtIndex(i);
        CTrack* track = node != nullptr ? node->track : nullptr;
        if (track == nullptr)
            continue;
        // The grabbed track goes along even when the press did not select it.
        const bool takes = (track->IsSelected() || track == grabbed) && track->GetKind() != kTrackMaster;
        if (takes && IsShown(track))
        {
            track->inTrackDrag = true;
            node->dragStartTop = HeaderTop(track);
            RaiseFrames(track, true);
            MarkSubtreeDragging(node);
            dragged.push_back(node);
            if (i < grabbedIndex)
            {
                draggedAbove.push_back(node);
                heightAbove += node->height;
            }
            else if (i > grabbedIndex)
            {
                draggedBelow.push_back(node);
            }
            draggedHeight += node->height;
        }
        else if (IsShown(track) && !IsUnderDraggedNode(node))
        {
            node->dragStartTop = HeaderTop(track);
            track->inTrackDrag = false;
        }
    }

    // Tracks inside a dragged folder travel with it; tracks that keep their
    // folder only move among their siblings.
    TTrackNode* grabbedNode = FindNode(grabbed);
    const std::vector<TTrackNode*> before = dragged;
    auto leaves = [&](const TTrackNode* n) {
        for (const TTrackNode* p = n->parent; p != nullptr && p != &root; p = p->parent)
            if (std::find(before.begin(), before.end(), p) != before.end())
                return true;
        return grabbedNode != nullptr && !CanChangeParent(n->track) && n->parent != grabbedNode->parent;
    };
    auto prune = [&](std::vector<TTrackNode*>& list, int* height) {
        for (auto it = list.begin(); it != list.end();)
        {
            if (!leaves(*it))
            {
                ++it;
                continue;
            }
            if (height != nullptr)
                *height -= (*it)->height;
            it = list.erase(it);
        }
    };
    prune(draggedAbove, &heightAbove);
    prune(draggedBelow, nullptr);
    prune(dragged, &draggedHeight);
}

int CAllTracks::PlaceSubtree(TTrackNode* node, int y, bool release)
{
    CTrack* track = node->track;
    track->SetPosition(y);
    RaiseFrames(track, !release);
    y += HeaderHeight(track);
    if (node->expanded)
        for (int i = 0; i < node->ChildCount(); ++i)
            if (IsShown(node->Child(i)->track))
                y = PlaceSubtree(node->Child(i), y, release);
    return y;
}

std::pair<int, int> CAllTracks::PlaceDraggedTracks(TTrackNode* grabbed, int dy, bool release)
{
    const int top = std::max(heightAbove, std::min(grabbed->dragStartTop + dy, root.height + 10));
    const int end = PlaceSubtree(grabbed, top, release);
    int highest = top;
    for (auto it = draggedAbove.rbegin(); it != draggedAbove.rend(); ++it)
    {
        highest -= (*it)->height;
        PlaceSubtree(*it, highest, release);
    }
    int lowest = end;
    for (TTrackNode* node : draggedBelow)
        lowest = PlaceSubtree(node, lowest, release);
    return {highest, lowest};
}

TTrackNode* CAllTracks::FindDropParent(int y)
{
    TTrackNode* answer = &root;
    int previousBottom = INT_MIN;
    for (int i = 0; i < trackCount; ++i)
    {
        TTrackNode* node = GetNodeAtIndex(i);
        if (node == nullptr || node->track == nullptr || !IsShown(node->track) || IsDragged(node) ||
            IsUnderDraggedNode(node))
            continue;
        const juce::Component* body = node->track->GetBodyFrame();
        const int t = body != nullptr ? body->getY() : 0;
        const int h = body != nullptr ? body->getHeight() : 0;
        const int m = t + h / 2;
        if (m <= y && y <= t + h)
        {
            answer = node;
            if (IsLastChild(node) && !(node->expanded && node->HasChildren()))
            {
                // The lower half is cut into bands: the lower the drop, the more levels it climbs out.
                const int k = AncestorCount(node);
                const int band = std::max((t + h - m) / k, 1);
                const int climb = k - 1 - (t + h - y) / band;
                for (int step = 0; step < climb; ++step)
                {
                    TTrackNode* parent = answer->parent;
                    if (parent == nullptr || parent == &root)
                        break;
                    if (!(parent->parent == &root || IsLastChild(parent)))
                        break;
                    answer = parent;
                }
            }
            break;
        }
        if (previousBottom < y && y < m)
        {
            answer = node->parent;
            break;
        }
        previousBottom = t + h;
    }
    if (answer != &root && answer->track != nullptr && !answer->track->CanHaveChildren())
        answer = answer->parent;
    return answer;
}

bool CAllTracks::CanDropInto(const TTrackNode* parent) const
{
    if (parent == nullptr)
        return false;
    if (parent != &root && (IsDragged(parent) || IsUnderDraggedNode(parent)))
        return false;
    for (const TTrackNode* node : dragged)
    {
        if (node->track->GetKind() == kTrackInstrumentOutput && node->parent != parent)
            return false;
        if (parent != &root && !CanParentAccept(parent->track, node->track))
            return false;
    }
    return true;
}

void CAllTracks::LayoutAroundDrag(std::pair<int, int> dropRect, TTrackNode* dropParent)
{
    const int gap = dropRect.second - dropRect.first;
    bool gapPlaced = false;
    bool parentPassed = dropParent == &root;
    int y = 0;
    for (int i = 0; i < trackCount; ++i)
    {
        TTrackNode* node = GetNodeAtIndex(i);
        if (node == nullptr || node->track == nullptr || !IsShown(node->track) || IsDragged(node) ||
            IsUnderDraggedNode(node))
            continue;
        const int h = HeaderHeight(node->track);
        if (!gapPlaced)
        {
            const bool parentOrChild = node == dropParent || node->parent == dropParent;
            const bool below = parentOrChild && y + h / 2 > dropRect.first;
            const bool outside = parentPassed && node != dropParent && !IsInSubtree(node, dropParent);
            if (below || outside)
            {
                y += gap;
                gapPlaced = true;
            }
        }
        node->track->SetPosition(y);
        y += h;
        if (node == dropParent)
            parentPassed = true;
    }
}

void CAllTracks::CommitTrackDrag(TTrackNode* dropParent, int dy)
{
    std::vector<TTrackNode*> order;
    for (int i = 0; i < dropParent->ChildCount(); ++i)
        if (TTrackNode* child = dropParent->Child(i); IsShown(child->track) && !IsDragged(child))
            order.push_back(child);
    order.insert(order.end(), dragged.begin(), dragged.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const TTrackNode* a, const TTrackNode* b) { return HeaderTop(a->track) < HeaderTop(b->track); });
    const auto first = std::find_if(order.begin(), order.end(), [&](const TTrackNode* n) { return IsDragged(n); });
    if (first == order.end())
    {
        Relayout(true, true);
        return;
    }
    char title[256] = {};
    MyLoadString("UNDO_MoveTrack", title, sizeof title);
    TrackUndoManager().NextUndoSet(title);

    const int n = static_cast<int>(dragged.size());
    const int i = static_cast<int>(first - order.begin());
    const bool down = dy >= 1;
    const int target = std::max(down ? i + n - 1 : i, 0);
    std::vector<TTrackNode*> handled = dragged;
    std::sort(handled.begin(), handled.end(),
              [](const TTrackNode* a, const TTrackNode* b) { return HeaderTop(a->track) < HeaderTop(b->track); });
    if (!down)
        std::reverse(handled.begin(), handled.end());
    CTrack* folder = dropParent != &root ? dropParent->track : nullptr;
    for (TTrackNode* node : handled)
    {
        CTrack* track = node->track;
        CTrack* oldParent = node->parent != nullptr ? node->parent->track : nullptr;
        if (node->parent != dropParent)
        {
            if (folder != nullptr)
                folder->AddChildTrack(track, target, true); // reroutes the child to the folder
            else if (oldParent != nullptr)
                oldParent->RemoveChildTrack(track, true); // its output goes back to the master
            // The folder kinds re-parent through the project; the list makes sure of it.
            if (GetParentTrack(track) != folder)
                SetParent(track, folder, true);
        }
        MoveTrack(track, target, true);
    }
    Relayout(true, true);
}

void CAllTracks::DragTracks(CTrack* grabbed, TTrackDragRecord& record)
{
    TTrackNode* grabbedNode = FindNode(grabbed);
    if (grabbedNode == nullptr || grabbed->GetKind() == kTrackMaster)
        return;
    if (record.phase == 1)
        BeginTrackDrag(grabbed);

    // The block stays below a shown master and at most 10 pixels past the end.
    const int startTop = grabbedNode->dragStartTop;
    if (CTrack* master = GetMasterTrack(); master != nullptr && IsShown(master))
    {
        const int masterBottom = HeaderTop(master) + HeaderHeight(master);
        if (startTop + record.dy < masterBottom)
            record.dy += masterBottom - (startTop + record.dy);
    }
    const int limit = root.height + 10;
    const int bottom = startTop + record.dy + HeaderHeight(grabbed);
    if (bottom > limit)
        record.dy -= bottom - limit;

    const bool release = record.phase == 3;
    const std::pair<int, int> rect = PlaceDraggedTracks(grabbedNode, record.dy, release);

    TTrackNode* dropParent = FindDropParent(rect.first);
    if (!CanChangeParent(grabbed))
    {
        dropParent = grabbedNode->parent;
    }
    else
    {
        if (dropParent != &root && !CanParentAccept(dropParent->track, grabbed))
            dropParent = dropParent->parent;
        while (!CanDropInto(dropParent) && dropParent->parent != nullptr)
            dropParent = dropParent->parent;
    }
    lastDropParent = dropParent;
    const int depth = AncestorCount(dropParent);
    for (TTrackNode* node : dragged)
        SetDepth(node, depth);
    LayoutAroundDrag(rect, dropParent);

    if (release)
        CommitTrackDrag(dropParent, record.dy);
    if (host != nullptr)
        host->UpdateSelectionOverlays(true);
}
