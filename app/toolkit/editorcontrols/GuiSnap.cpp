#include "editorcontrols/GuiSnap.h"

#include "controls/GuiColorPanel.h"
#include "editorcontrols/EditorHosts.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kAutoScrollZone = 60;
constexpr int kAutoScrollDelayMs = 200;
constexpr int kSnapReachPixels = 4;

CResizableGuiTexture* MakeHandle(const char* element)
{
    auto* handle = new CResizableGuiTexture(element, gGuiToolkit.imageManager, &GetGlobalSkin());
    handle->m_zoneBody = true;
    handle->SetTransparent(true);
    return handle;
}
} // namespace

GuiSnap::GuiSnap(IAudioEditorHost* editor) : m_editor(editor)
{
    m_top = MakeHandle("snap-top");
    m_bottom = MakeHandle("snap-bottom");
    m_line = new GuiColorPanel(1, 10);
    m_line->m_filled = true;
    m_line->SetColorRef(GetSkinElementColour("snap-line", 0xFFFFFF));
    m_line->setInterceptsMouseClicks(false, false);
    AddChild(m_line, HalfHandle(), 0);
    AddChild(m_top, 0, 0);
    AddChild(m_bottom, 0, m_top->GetHeight() + 10);
    m_top->AddObserver(this);
    m_bottom->AddObserver(this);
    SetTransparent(true);
    setInterceptsMouseClicks(false, true);
    KYRGuiObject::SetSize(std::max({1, m_top->GetWidth(), m_bottom->GetWidth()}),
                          m_top->GetHeight() + 10 + m_bottom->GetHeight());
}

GuiSnap::~GuiSnap()
{
    m_top->RemoveObserver(this);
    m_bottom->RemoveObserver(this);
    for (KYRGuiObject* child : {static_cast<KYRGuiObject*>(m_top), static_cast<KYRGuiObject*>(m_bottom),
                                static_cast<KYRGuiObject*>(m_line)})
    {
        RemoveChild(child, true);
        delete child;
    }
    RemoveAllObservers();
}

int GuiSnap::HalfHandle() const { return m_top->GetWidth() / 2; }

void GuiSnap::UpdatePosition()
{
    if (!m_editor)
        return;
    const double tpp = m_editor->GetTimePerPixel();
    const double offset = m_editor->HasSound() ? m_editor->GetSnapOffset() : 0.0;
    const int x = tpp > 0.0 ? static_cast<int>(offset / tpp) : 0;
    SetPosition(x - HalfHandle(), GetY());
}

void GuiSnap::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    const int bottomHeight = m_bottom->GetHeight();
    m_line->SetSize(1, std::max(0, height - bottomHeight));
    m_bottom->SetPosition(m_bottom->GetX(), height - bottomHeight);
}

void GuiSnap::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kTextureHoverEnter, kTextureHoverLeave, kTextureRightClick, 0x60000003,
                               kTextureDrag, -1);
}

void GuiSnap::Notify(int message, void* data, Observable*)
{
    if (message == kTextureRightClick && data)
        static_cast<TTextureRightClickRecord*>(data)->handled = true;
    else if (message == kTextureDrag && data)
        OnDrag(*static_cast<const TTextureDragRecord*>(data));
}

void GuiSnap::OnDrag(const TTextureDragRecord& record)
{
    if (!m_editor || !m_editor->HasSound())
        return;
    const double tpp = m_editor->GetTimePerPixel();
    if (tpp <= 0.0)
        return;
    if (record.phase == 0)
        m_pressX = GetX() + HalfHandle();
    double t = m_editor->SnapTime((m_pressX + record.offsetX) * tpp, true, false, kSnapReachPixels, true, true);
    t = t >= 0.0 ? std::min(t, m_editor->GetSoundLength()) : 0.0;
    SetPosition(static_cast<int>(t / tpp) - HalfHandle(), GetY());
    KYRGuiObject* wave = m_editor->GetWaveView();
    if (record.phase == 2)
    {
        // One undo step from the press value to the dropped one.
        m_editor->SetSnapOffset(m_offsetAtPress, false);
        if (CUndoMgr* undo = m_editor->GetUndoManager())
            undo->NextUndoSet("UNDO_SetSnapOffset");
        m_editor->SetSnapOffset(t, true);
        if (wave)
            wave->SetAutoScrollHorizontal(false, 0, 0, kAutoScrollDelayMs);
        return;
    }
    if (record.phase == 0)
    {
        m_offsetAtPress = m_editor->GetSnapOffset();
        if (wave)
            wave->SetAutoScrollHorizontal(true, -kAutoScrollZone, wave->GetWidth() - kAutoScrollZone,
                                          kAutoScrollDelayMs);
    }
    m_editor->SetSnapOffset(t, false);
    m_editor->Refresh();
    m_editor->TriggerProjectUpdate();
}
