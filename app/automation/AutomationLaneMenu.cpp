// The lane body's point menu (edit the value in the point dialog, delete the
// point) and the state overlay the track lays over its lanes.
#include "AutomationLaneBody.h"

#include "CEditEnvPointDlg.h"

#include "CTrack.h"
#include "TrackServices.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
TPointMenuPresenter& MenuPresenter()
{
    static TPointMenuPresenter presenter;
    return presenter;
}

TPointValueAsker& ValueAsker()
{
    static TPointValueAsker asker;
    return asker;
}

juce::String MenuText(const char* key)
{
    return StripMnemonic(juce::String::fromUTF8(LoadKeyText(key).c_str()));
}

// The point dialog in the lane's own variant.
bool AskWithDialog(const TPointValueRequest& request, double& answer)
{
    switch (request.laneKind)
    {
    case kAutoVolume: return CEditEnvPointDlg::EditVolumeValue(nullptr, request.value, answer);
    case kAutoPan: return CEditEnvPointDlg::EditPanValue(nullptr, request.value, answer);
    default:
    {
        CEditEnvPointDlg dialog;
        dialog.SetUp(request.titleKey, 1, request.minValue, request.maxValue, request.value, 1000.0, true);
        if (!dialog.Run(nullptr) || dialog.WasCancelledByUser())
            return false;
        answer = dialog.GetValue();
        return true;
    }
    }
}

void OpenNamedUndoSet(const char* key)
{
    char text[256] = {};
    MyLoadString(key, text, sizeof text);
    TrackUndoManager().NextUndoSet(text);
}
} // namespace

void SetPointMenuPresenter(TPointMenuPresenter presenter) { MenuPresenter() = std::move(presenter); }

void SetPointValueAsker(TPointValueAsker asker) { ValueAsker() = std::move(asker); }

// ---- point menu ---------------------------------------------------------------------------

void CAutomationBody::BuildPointMenu(VyoPopupMenu& menu, int pointIndex) const
{
    menu.AddItem(kPointMenuEditValue, MenuText("TLAMPoint_Item0"), {}, true, false);
    menu.AddSeparator();
    menu.AddItem(kPointMenuDelete, MenuText("TLAMPoint_Item2"), {}, pointIndex > 0, false);
}

void CAutomationBody::ShowPointMenu(int pointIndex, juce::Point<int> screen)
{
    if (envelope == nullptr || pointIndex < 0 || pointIndex >= envelope->GetNumPoints())
        return;
    VyoPopupMenu menu("auto_body_point");
    BuildPointMenu(menu, pointIndex);
    const int item = MenuPresenter() ? MenuPresenter()(menu, screen) : menu.ShowAtPoint(screen);
    ApplyPointMenuChoice(item, pointIndex);
}

bool CAutomationBody::ApplyPointMenuChoice(int item, int pointIndex)
{
    if (envelope == nullptr || pointIndex < 0 || pointIndex >= envelope->GetNumPoints())
        return false;
    const CTrackEnvelopePoint point = *envelope->GetPointAtIndex(pointIndex);
    if (item == kPointMenuDelete)
    {
        // The first point is never removed (the item is disabled for it).
        if (pointIndex == 0)
            return false;
        OpenNamedUndoSet("UNDO_DeleteEnvPt");
        return RemovePoint(point.Time);
    }
    if (item != kPointMenuEditValue)
        return false;

    const bool tempoLane = laneKind == kAutoTempo;
    TPointValueRequest request;
    request.laneKind = laneKind;
    request.value = tempoLane ? TempoEnvelope::TempoFromValue(point.Value) : point.Value;
    request.minValue = tempoLane ? TempoEnvelope::TempoFromValue(envelope->GetMinValue()) : envelope->GetMinValue();
    request.maxValue = tempoLane ? TempoEnvelope::TempoFromValue(envelope->GetMaxValue()) : envelope->GetMaxValue();
    double answer = request.value;
    const bool accepted = ValueAsker() ? ValueAsker()(request, answer) : AskWithDialog(request, answer);
    if (!accepted)
        return false;
    double value = tempoLane ? TempoEnvelope::ValueFromTempo(answer) : answer;
    value = std::clamp(value, envelope->GetMinValue(), envelope->GetMaxValue());
    OpenNamedUndoSet("UNDO_EditAuto");
    return EditPoint(point.Time, point.Time, value, true, false, point.LineType, point.PivotY, point.PivotX, true) >= 0;
}

// ---- the state overlay --------------------------------------------------------------------

void CAutomationBody::ShowOverlay(const char* skinElement)
{
    if (overlay == nullptr)
    {
        overlay = std::make_unique<GuiTexturePanel>(gGuiToolkit.imageManager, &GetGlobalSkin(), getWidth(), getHeight());
        overlay->setName("automationBody overlay texture");
        overlay->SetTransparent(true);
        overlay->setInterceptsMouseClicks(false, false);
        addChildComponent(overlay.get());
        overlay->setBounds(getLocalBounds());
    }
    // A skin without the element shows the lane as it is.
    TSkinElement element;
    if (skinElement == nullptr || !GetGlobalSkin().GetElement(skinElement, element))
    {
        overlay->setVisible(false);
        return;
    }
    const bool same = std::strcmp(overlay->GetElementName(), skinElement) == 0;
    if (!same && !overlay->SetSkinElement(skinElement))
    {
        overlay->setVisible(false);
        return;
    }
    overlay->setVisible(true);
    overlay->repaint();
}

void CAutomationBody::HideOverlay()
{
    if (overlay != nullptr)
        overlay->setVisible(false);
}

void CAutomationBody::resized()
{
    if (overlay != nullptr)
        overlay->SetSize(getWidth(), getHeight());
}
