#include "editorcontrols/GuiWarpMarker.h"

#include "controls/GuiColorPanel.h"
#include "controls/KYRGuiControl.h"
#include "editorcontrols/EditorHosts.h"
#include "menus/VyoPopupMenu.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "utilities/CUndoMgr.h"
#include "valuecontrols/SimplePanels.h"

#include "platform/win32/winuser.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kAutoScrollZone = 60;
constexpr int kAutoScrollDelayMs = 200;
constexpr int kGridReachPixels = 100;
constexpr int kDeleteItem = 1;

juce::String LoadText(const char* key)
{
    char text[256] = {};
    LoadControlString(key, text, sizeof(text));
    return juce::String::fromUTF8(text);
}
} // namespace

GuiWarpMarker::GuiWarpMarker(IAudioEditorHost* editor, unsigned markerId) : m_editor(editor), m_markerId(markerId)
{
    m_handle = new CResizableGuiTexture("audioeditor-warp-marker", gGuiToolkit.imageManager, &GetGlobalSkin());
    m_handle->m_zoneBody = true;
    m_handle->m_reportHover = true;
    m_handle->SetZoneCursor(kZoneBody, LoadCursorA(nullptr, IDC_SIZEWE));
    m_handle->SetTransparent(true);
    m_line = new GuiColorPanel(1, 10);
    m_line->m_filled = true;
    m_line->SetColorRef(GetSkinElementColour("warp-line", 0xFFFFFF));
    m_line->setInterceptsMouseClicks(false, false);
    AddChild(m_line, m_handle->GetWidth() / 2, m_handle->GetHeight() - 2);
    AddChild(m_handle, 0, 0);
    m_handle->AddObserver(this);
    SetTransparent(true);
    KYRGuiObject::SetSize(std::max(1, m_handle->GetWidth()), 10);
    showMenu = [](VyoPopupMenu& menu, juce::Component& at) { return menu.ShowBelow(&at); };
}

GuiWarpMarker::~GuiWarpMarker()
{
    HideDisplacement();
    m_handle->RemoveObserver(this);
    RemoveChild(m_handle, true);
    RemoveChild(m_line, true);
    delete m_handle;
    delete m_line;
    RemoveAllObservers();
}

int GuiWarpMarker::HandleCentre() const { return GetX() + m_handle->GetWidth() / 2; }

void GuiWarpMarker::MoveToX(int x) { SetPosition(x - m_handle->GetWidth() / 2, GetY()); }

void GuiWarpMarker::UpdatePosition()
{
    if (!m_editor || !m_editor->HasSound())
        return;
    double unwarped = 0.0, warped = 0.0;
    const double tpp = m_editor->GetTimePerPixel();
    if (tpp > 0.0 && m_editor->GetWarpMarker(m_markerId, unwarped, warped))
        MoveToX(static_cast<int>(warped / tpp));
}

void GuiWarpMarker::ShowDisplacement(double unwarpedTime, double warpedTime)
{
    if (!m_editor)
        return;
    if (unwarpedTime < 0.0 && !m_editor->GetWarpMarker(m_markerId, unwarpedTime, warpedTime))
        return;
    KYRGuiObject* parent = GetParent();
    const double tpp = m_editor->GetTimePerPixel();
    if (!parent || tpp <= 0.0)
        return;
    if (!m_band)
    {
        m_band = new CAlphaRect(GetSkinElementColour("gui-marker-drag-diff-color", 0xFFFFFF), kBandOpacity);
        m_band->SetLayer(kBandLayer);
        parent->AddChild(m_band, 0, 0);
    }
    const double low = std::min(unwarpedTime, warpedTime);
    const double high = std::max(unwarpedTime, warpedTime);
    m_band->SetPosition(static_cast<int>(low / tpp), 0);
    m_band->SetSize(static_cast<int>((high - low) / tpp), kBandHeight);
}

void GuiWarpMarker::HideDisplacement()
{
    if (!m_band)
        return;
    if (KYRGuiObject* parent = m_band->GetParent())
        parent->RemoveChild(m_band, true);
    delete m_band;
    m_band = nullptr;
}

void GuiWarpMarker::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    m_line->SetSize(1, height);
}

bool GuiWarpMarker::hitTest(int x, int y) { return y <= m_handle->GetHeight() && x >= 0 && x < GetWidth(); }

bool GuiWarpMarker::IsRectVisible(const RECT* rect)
{
    RepaintRect(rect);
    return KYRGuiObject::IsRectVisible(rect);
}

void GuiWarpMarker::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kTextureHoverEnter, kTextureHoverLeave, kTextureRightClick, 0x60000003,
                               kTextureDrag, -1);
}

void GuiWarpMarker::Notify(int message, void* data, Observable*)
{
    switch (message)
    {
    case kTextureRightClick:
        if (data)
            static_cast<TTextureRightClickRecord*>(data)->handled = true;
        OnRightClick();
        break;
    case kTextureHoverEnter:
        ShowDisplacement(-1.0, -1.0);
        break;
    case kTextureHoverLeave:
        HideDisplacement();
        break;
    case kTextureDrag:
        if (data)
            OnDrag(*static_cast<const TTextureDragRecord*>(data));
        break;
    default:
        break;
    }
}

void GuiWarpMarker::OnRightClick()
{
    if (!m_editor)
        return;
    VyoPopupMenu menu("warp");
    menu.AddItem(kDeleteItem, LoadText("GWM_Delete"), {}, true, false);
    if (showMenu(menu, *m_handle) != kDeleteItem)
        return;
    if (CUndoMgr* undo = m_editor->GetUndoManager())
        undo->NextUndoSet("UNDO_DeleteWarpMarker");
    m_editor->DeleteWarpMarker(m_markerId, true, true);
}

void GuiWarpMarker::OnDrag(const TTextureDragRecord& record)
{
    if (!m_editor || !m_editor->HasSound())
        return;
    const double tpp = m_editor->GetTimePerPixel();
    if (tpp <= 0.0)
        return;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    m_editor->SuspendSnapForModifiers((shift ? 4 : 0) | (ctrl ? 8 : 0) | (alt ? 32 : 0));
    m_editor->ShowNoSnapping(shift);

    KYRGuiObject* wave = m_editor->GetWaveView();
    if (record.phase == 0)
    {
        m_unwarpedDrag = (record.keyFlags & MK_SHIFT) != 0;
        if (wave)
            wave->SetAutoScrollHorizontal(true, -kAutoScrollZone, wave->GetWidth() - kAutoScrollZone,
                                          kAutoScrollDelayMs);
        m_editor->GetWarpMarker(m_markerId, m_unwarpedAtPress, m_warpedAtPress);
        ShowDisplacement(m_unwarpedAtPress, m_warpedAtPress);
    }
    else if (record.phase == 2)
    {
        if (wave)
            wave->SetAutoScrollHorizontal(false, 0, 0, kAutoScrollDelayMs);
        HideDisplacement();
    }

    if (m_unwarpedDrag)
    {
        const double t = m_editor->SnapTime(record.offsetX * tpp + m_unwarpedAtPress, false, true, kGridReachPixels,
                                            false, true);
        if (record.phase == 2)
        {
            m_editor->AdjustWarpMarkerOriginalTime(m_markerId, m_unwarpedAtPress);
            if (CUndoMgr* undo = m_editor->GetUndoManager())
                undo->NextUndoSet("UNDO_MoveWarpMarker");
            m_editor->MoveWarpMarker(m_markerId, m_warpedAtPress, true, t);
        }
        else
        {
            m_editor->AdjustWarpMarkerOriginalTime(m_markerId, t);
            ShowDisplacement(-1.0, -1.0);
        }
    }
    else
    {
        if (record.phase == 0)
            m_pressX = HandleCentre();
        const double t =
            m_editor->SnapTime((m_pressX + record.offsetX) * tpp, false, true, kGridReachPixels, false, true);
        MoveToX(static_cast<int>(t / tpp));
        if (record.phase == 2)
        {
            double unwarped = 0.0, warped = 0.0;
            m_editor->GetWarpMarker(m_markerId, unwarped, warped);
            m_editor->MoveWarpMarker(m_markerId, m_warpedAtPress, false, -1.0);
            if (CUndoMgr* undo = m_editor->GetUndoManager())
                undo->NextUndoSet("UNDO_MoveWarpMarker");
            m_editor->MoveWarpMarker(m_markerId, warped, true, -1.0);
            m_editor->SetLastWarpPosition(warped);
            return;
        }
        if (!m_editor->AdjustWarpMarker(m_markerId, t))
            UpdatePosition();
        ShowDisplacement(-1.0, -1.0);
    }
    m_editor->UpdateTransients();
    m_editor->Refresh();
    m_editor->RepaintClip();
}
