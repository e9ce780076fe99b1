#include "ClipEnvelopeEditorView.h"

#include "CClip.h"

#include <algorithm>
#include <cstring>
#include <string>

CClipEnvelopeEditorView::CClipEnvelopeEditorView(CClip& owner) : clip(owner), host(owner) {}

CClipEnvelopeEditorView::~CClipEnvelopeEditorView()
{
    if (juce::Component* parent = editor.getParentComponent())
        parent->removeChildComponent(&editor);
}

TClipEnvelopeGeometry CClipEnvelopeEditorView::MakeGeometry(double realStart, double adjustedStart, double realEnd,
                                                            double adjustedEnd, double referenceStart) const
{
    TClipEnvelopeGeometry g;
    g.realStart = realStart;
    g.adjustedStart = adjustedStart;
    g.realEnd = realEnd;
    g.adjustedEnd = adjustedEnd;
    g.referenceStart = referenceStart;
    const double perPixel = clip.GetTimePerPixel();
    g.msPerPixel = perPixel > 0.0 ? perPixel : 10.0;
    g.audio = clip.GetKind() != kClipMIDI;
    g.followsTempo = clip.GetObeyTempoMap();
    const double tempo = clip.GetTempo();
    g.midiTempo = tempo > 0.0 ? tempo : 120.0;
    return g;
}

TClipEnvelopeGeometry CClipEnvelopeEditorView::CurrentGeometry() const
{
    return MakeGeometry(clip.GetAbsoluteOffset(false), clip.GetTempoAdjustedStart(), clip.GetEndTime(false),
                        clip.GetTempoAdjustedEnd(), clip.GetVirtualTimeStart());
}

void CClipEnvelopeEditorView::SetEnvelope(CEnvelope* envelope, int type, double realStart, double adjustedStart,
                                          double realEnd, double adjustedEnd, double cropOffset, double /*loops*/,
                                          double offset)
{
    editor.SetEnvelope(&host, envelope, type,
                       MakeGeometry(realStart, adjustedStart, realEnd, adjustedEnd, cropOffset + offset));
}

void CClipEnvelopeEditorView::UpdateVisibility() { editor.UpdateVisibility(!host.ShowsEnvelopes()); }

void CClipEnvelopeEditorView::SetVisible(bool visible)
{
    editor.FadeTo(visible && editor.GetEnvelope() != nullptr && host.ShowsEnvelopes(), false);
}

bool CClipEnvelopeEditorView::IsVisible() const { return editor.isVisible(); }

void CClipEnvelopeEditorView::SwitchTimeBase(int timeBase) { editor.SetTimeBase(timeBase, CurrentGeometry(), true); }

void CClipEnvelopeEditorView::Realign()
{
    // While the clip's edge is dragged the trimmed points stay: they go only
    // when the trim ends, so dragging back loses nothing.
    editor.ApplyClipBoundsChange(CurrentGeometry(), !clip.resizing);
    editor.repaint();
}

bool CClipEnvelopeEditorView::GetTooltipText(POINT point, char* buffer)
{
    if (buffer == nullptr)
        return false;
    std::string text;
    const juce::Point<int> at(point.x - editor.getX(), point.y - editor.getY());
    if (!editor.GetTooltipText(at, text))
        return false;
    const std::size_t n = std::min<std::size_t>(text.size(), 1023);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
}

bool CClipEnvelopeEditorView::HandleKey(bool /*up*/, int /*keyCode*/, int flags) { return editor.HandleKey(flags); }

int CClipEnvelopeEditorView::AddPoint(const CEnvelopePoint& point) { return editor.InsertPoint(point, true); }

void CClipEnvelopeEditorView::SetPoint(int index, const CEnvelopePoint& point) { editor.EditPointByIndex(index, point); }

void CClipEnvelopeEditorView::RemovePoint(int index) { editor.RemovePointByIndex(index); }

IClipEnvelopeHost* CClipEnvelopeDirectory::FindClipEnvelopeHost(std::int32_t clipID)
{
    CClip* clip = CClip::FindByID(clipID);
    found.reset();
    if (clip == nullptr)
        return nullptr;
    found.emplace(*clip);
    return &*found;
}

IClipEnvelopeEditor* CClipEnvelopeEditorFactory::CreateEnvelopeEditor(CClip& clip)
{
    return new CClipEnvelopeEditorView(clip);
}

void CClipEnvelopeEditorFactory::Install()
{
    static CClipEnvelopeEditorFactory factory;
    static CClipEnvelopeDirectory directory;
    ClipViews().envelopeEditors = &factory;
    ClipEnvelopeDirectory() = &directory;
}
