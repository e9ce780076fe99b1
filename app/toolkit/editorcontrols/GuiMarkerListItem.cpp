#include "editorcontrols/GuiMarkerListItem.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiEditSpin.h"
#include "editorcontrols/GuiTimeControl.h"
#include "menus/CMenuColorComponentContainer.h"
#include "menus/VyoPopupMenu.h"
#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "utilities/CUndoMgr.h"
#include "valuecontrols/CMIDIMapGUIButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kGap = 6;
constexpr int kRowTwoY = 24;
constexpr int kDtCenterLine = 0x25;   // centred, vertically centred, one line
constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 400.0;
constexpr int kMaxSignature = 32;

juce::Colour SkinColour(const char* name) { return ColourFromCOLORREF(GetSkinElementColour(name, 0xFFFFFF)); }

COLORREF ToColorRef(juce::Colour c) { return RGB(c.getRed(), c.getGreen(), c.getBlue()); }

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 20))
        p <<= 1;
    return p;
}
} // namespace

GuiMarkerListItem::GuiMarkerListItem(int markerId, IMarkerListHost* list)
    : GuiColorPanel(kWidth, kHeight), m_markerId(markerId), m_list(list)
{
    m_filled = true;
    showMenu = [](VyoPopupMenu& menu, juce::Component& at) { return menu.ShowBelow(&at); };
}

GuiMarkerListItem::~GuiMarkerListItem()
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        KYRGuiObject* child = *it;
        if (auto* observable = dynamic_cast<Observable*>(child))
            observable->RemoveObserver(this);
        if (KYRGuiObject* parent = child->GetParent())
            parent->RemoveChild(child, true);
        delete child;
    }
    m_children.clear();
}

template <class T>
T* GuiMarkerListItem::Own(T* child)
{
    m_children.push_back(child);
    return child;
}

void GuiMarkerListItem::SplitTime(double a, int fields[3])
{
    const double minutes = std::floor(a / 60000.0);
    const double seconds = std::floor((a - minutes * 60000.0) / 1000.0);
    const double millis = std::floor(a - minutes * 60000.0 - seconds * 1000.0);
    fields[0] = static_cast<int>(minutes);
    fields[1] = static_cast<int>(seconds);
    fields[2] = static_cast<int>(millis);
}

void GuiMarkerListItem::BuildControls(const TMarkerRecord& record)
{
    m_record = record;
    const juce::Font font = GetDefaultControlFont();
    const juce::Font small = GetSmallControlFont();

    // Row 1: play, colour, edit, name (and delete at the right).
    m_play = Own(new CMIDIMapGUIButton(kPlayId, "infowin-marker-play", nullptr, "MarkerMenuItem0", kNotifyClick));
    AddChild(m_play, 3, 4);
    m_play->RegisterMapping(kMarkerMappingKind, m_markerId);

    m_colourBox = Own(new GuiColorPanel(9, 15));
    m_colourBox->m_filled = true;
    m_colourBox->m_clickId = kColourBoxId;
    m_colourBox->SetBorder(1, 1.0f, SkinColour("infowin-marker-box-border-color"),
                           SkinColour("infowin-marker-box-border-hover"));
    AddChild(m_colourBox, m_play->GetRight() + kGap, 4);

    m_edit = Own(new GuiButton(kEditId, "infowin-edit", nullptr, "IT_EditMarker_TT", kNotifyClick, 0, -1, true));
    m_edit->setName("edit marker button");
    AddChild(m_edit, m_colourBox->GetRight() + kGap, 3);

    m_name = Own(new CEditTextPanel(144, 17, font, SkinColour("infowin-marker-name-text-color"), 0x24, nullptr,
                                    kNameId));
    m_name->SetNotifications(kNameId, 0, 0, -1);
    m_name->SetEditBackgroundColour(SkinColour("infowin-marker-name-hover-back-color"));
    m_name->SetTooltip("MSLB_TrackName", true);
    m_name->SetEditable(true);
    m_name->SetTransparent(true);
    AddChild(m_name, m_edit->GetRight() + kGap, 3);

    if (record.eventTime != 0.0)
    {
        m_delete = Own(new GuiButton(kDeleteId, "infowin-del", nullptr, "IT_DelMarker_TT", kNotifyClick, 0, -1, true));
        m_delete->setName("delete marker button");
        AddChild(m_delete, GetWidth() - m_delete->GetWidth() - 30, 4);
    }

    // Row 2: position, tempo, key, time signature.
    const juce::Colour control = SkinColour("iw-marker-control-color");
    m_position = Own(new GuiTimeControl(kPositionId, "iw-time-background", small, SkinColour("iw-time-color"), control,
                                       76, 22));
    m_position->SetEditable(false);
    AddChild(m_position, 3, kRowTwoY);

    m_tempo = Own(new GuiEditSpin(kTempoId, "it-tempo", small, control, kDtCenterLine, 1, 37, 20));
    m_tempo->SetTooltipKey("NPD_Tempo");
    AddChild(m_tempo, m_position->GetRight() + kGap, kRowTwoY);

    m_key = Own(new GuiKeySpinner(kKeyId, "it-pitch-edit-spin", small, control, kDtCenterLine, 1));
    m_key->SetTooltipKey("NPD_Key");
    AddChild(m_key, m_tempo->GetRight() + kGap, kRowTwoY);

    m_signature = Own(new GuiTexturePanel("infowin-sig-background", gGuiToolkit.imageManager, &GetGlobalSkin()));
    AddChild(m_signature, m_key->GetRight() + kGap, kRowTwoY);
    const int half = std::max(1, m_signature->GetWidth() / 2);
    const int fieldHeight = std::max(1, m_signature->GetHeight());
    m_numerator = Own(new CEditTextPanel(half, fieldHeight, small, control, kDtCenterLine, nullptr, kNumeratorId));
    m_denominator = Own(new CEditTextPanel(half, fieldHeight, small, control, kDtCenterLine, nullptr, kDenominatorId));
    for (CEditTextPanel* field : {m_numerator, m_denominator})
    {
        field->SetNotifications(field == m_numerator ? kNumeratorId : kDenominatorId, 0, 0, -1);
        field->SetIntegerRange(0, 999);
        field->SetTooltip("NPD_TimeSignature", true);
        field->SetTransparent(true);
    }
    m_signature->AddChild(m_numerator, 0, 0);
    m_signature->AddChild(m_denominator, half, 0);

    for (KYRGuiObject* child : m_children)
        if (auto* observable = dynamic_cast<Observable*>(child))
            observable->AddObserver(this);

    UpdateFromMarker(record);
    ApplyColours(false);
    RepaintAll();
}

void GuiMarkerListItem::ApplyColours(bool selected)
{
    const juce::Colour marker = ColourFromCOLORREF(m_record.colour);
    m_fillColour = marker.interpolatedWith(SkinColour("iw-makeritem-bg-blend-color"), selected ? 0.3f : 0.5f);
    SetBorderColour(SkinColour(selected ? "iw-markeritem-bg-sel" : "iw-markeritem-bg"));
    RepaintAll();
}

void GuiMarkerListItem::SetSelected(bool selected) { ApplyColours(selected); }

bool GuiMarkerListItem::IsSelected() { return m_list && m_list->IsMarkerSelected(m_markerId); }

void GuiMarkerListItem::ShowTimeSignature()
{
    if (m_record.hasTimeSignature)
    {
        m_numerator->SetTextInt(m_record.numerator);
        m_denominator->SetTextInt(m_record.denominator);
    }
    else
    {
        m_numerator->ClearText(false);
        m_denominator->ClearText(false);
    }
}

void GuiMarkerListItem::UpdateFromMarker(const TMarkerRecord& record)
{
    m_record = record;
    if (!m_colourBox || !m_list)
        return;
    m_colourBox->SetColorRef(record.colour);
    m_name->SetText(record.name.c_str());

    const double a = m_list->GetTempoAdjustedTime(record.eventTime);
    int fields[3] = {0, 0, 0};
    if (m_list->GridShowsTime())
    {
        m_position->SetTimeMode(true);
        SplitTime(a, fields);
    }
    else
    {
        m_position->SetTimeMode(false);
        double fraction = 0.0;
        m_list->GetMeasureAndBeat(m_list->GetRealTime(a) + 0.01, fields[0], fields[1], fraction);
        fields[2] = static_cast<int>(fraction * 1000.0);
    }
    m_position->SetValues(fields);

    const double tempoHere = m_list->GetTempoAtTime(record.markerTime);
    m_tempo->SetStartValue(tempoHere > 0.0 ? tempoHere : 120.0);
    m_tempo->SetRange(0.0, kMaxTempo, 1.0);
    if (record.hasTempo)
        m_tempo->GetField()->SetNumber(record.tempo, 3);
    else
        m_tempo->ShowDash();

    m_key->SetStartValue(m_list->GetKeyAtTime(record.markerTime));
    if (record.hasKey)
        m_key->SetIntValue(record.key);
    else
        m_key->GetField()->ClearText(false);

    if (record.hasTimeSignature)
        ShowTimeSignature();
}

void GuiMarkerListItem::SelectIfNot()
{
    if (m_list && !m_list->IsMarkerSelected(m_markerId))
        m_list->AddToSelection(m_markerId);
}

void GuiMarkerListItem::WriteWithUndo()
{
    if (CUndoMgr* undo = m_list->GetUndoManager())
        undo->NextUndoSet("UNDO_EditMarker");
    m_list->ChangeTempoMarker(m_record);
}

void GuiMarkerListItem::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, 1001, kNotifySpinChanged, kNotifyTimeControlChanged, kNameId, kNumeratorId,
                               kDenominatorId, kNotifyClick, -1);
}

void GuiMarkerListItem::Notify(int message, void* data, Observable* from)
{
    if (!m_list)
        return;
    switch (message)
    {
    case 1001:
    case kNotifyClick:
        OnClick(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
        break;
    case kNotifyTimeControlChanged:
        OnPositionEdited();
        break;
    case kNameId:
        SelectIfNot();
        m_record.name = m_name->GetText();
        WriteWithUndo();
        break;
    case kNumeratorId:
    case kDenominatorId:
        OnTimeSignatureField(message);
        break;
    case kNotifySpinChanged:
        OnSpinChanged(from);
        break;
    default:
        break;
    }
}

void GuiMarkerListItem::OnClick(int id)
{
    switch (id)
    {
    case kPlayId:
        if (m_list->IsLoopOn())
            m_list->SetLoopRegion(m_list->GetTempoAdjustedTime(m_record.eventTime),
                                  m_list->GetTempoAdjustedTime(m_list->GetNextMarkerTime(m_markerId)));
        m_list->GoToMarker(m_markerId);
        break;
    case kDeleteId:
        m_list->DeleteSelectedMarkers();
        break;
    case kEditId:
        m_list->QueueEditMarker(m_markerId);
        break;
    case kColourBoxId:
        ShowColourMenu();
        break;
    default:
        break;
    }
}

void GuiMarkerListItem::OnPositionEdited()
{
    SelectIfNot();
    double time;
    if (m_position->IsTimeMode())
        time = m_position->GetValue(1) * 1000.0 + m_position->GetValue(0) * 60000.0 + m_position->GetValue(2);
    else
        time = m_list->GetTempoAdjustedTime(
            m_list->GetTimeAtMeasureAndBeat(m_position->GetValue(0), m_position->GetValue(1),
                                            m_position->GetValue(2) * 0.001));
    m_record.eventTime = std::trunc(m_list->GetRealTime(std::max(time, 0.0)));
    WriteWithUndo();
}

void GuiMarkerListItem::OnTimeSignatureField(int field)
{
    CEditTextPanel* panel = field == kNumeratorId ? m_numerator : m_denominator;
    const char* text = panel->GetText();
    const bool hasDigit = text && std::strpbrk(text, "0123456789") != nullptr;
    const int value = hasDigit ? std::atoi(text) : 0;
    const bool accepted =
        hasDigit && (m_record.hasTimeSignature ? value >= 2 : value >= 2 && value <= kMaxSignature);
    if (!accepted)
    {
        ShowTimeSignature();
        return;
    }
    int numerator = m_record.numerator;
    int denominator = m_record.denominator;
    if (!m_record.hasTimeSignature)
        m_list->GetTimeSignatureAtTime(m_record.markerTime, numerator, denominator);
    if (field == kNumeratorId)
        numerator = std::min(value, kMaxSignature);
    else
        denominator = std::clamp(NextPowerOfTwo(value), 2, kMaxSignature);
    m_record.numerator = numerator;
    m_record.denominator = denominator;
    m_record.hasTimeSignature = true;
    ShowTimeSignature();
    m_list->ApplyToSelectedMarkers(m_record, field);
}

void GuiMarkerListItem::OnSpinChanged(Observable* from)
{
    if (from == static_cast<Observable*>(m_tempo))
    {
        const double value = m_tempo->GetNumber(true);
        if (value > 0.0)
        {
            m_record.tempo = std::clamp(value, kMinTempo, kMaxTempo);
            m_record.hasTempo = true;
            m_tempo->GetField()->SetNumber(m_record.tempo, 3);
        }
        else
        {
            m_tempo->ShowDash();
            m_record.tempo = 0.0;
            m_record.hasTempo = false;
        }
        m_list->ApplyToSelectedMarkers(m_record, kTempoId);
    }
    else if (from == static_cast<Observable*>(m_key))
    {
        m_record.key = m_key->GetIntValue();
        m_record.hasKey = m_record.key >= 0 && m_record.key < 12;
        m_list->ApplyToSelectedMarkers(m_record, kKeyId);
    }
}

void GuiMarkerListItem::ShowColourMenu()
{
    if (!m_list || !m_colourBox)
        return;
    const std::vector<juce::uint32> palette = m_list->GetTrackPalette();
    if (palette.empty())
        return;
    CMenuColorComponentContainer grid(kColourItemBase, "color chooser");
    grid.setName("color chooser");
    grid.SetColors(palette);
    grid.SetColumns(13);
    const juce::uint32 current = ColourFromCOLORREF(m_record.colour).getARGB();
    for (size_t i = 0; i < palette.size(); ++i)
        if ((palette[i] & 0x00FFFFFF) == (current & 0x00FFFFFF))
            grid.SetSelectedIndex(static_cast<int>(i));
    VyoPopupMenu menu("gui_markers");
    menu.AddColorChooser(grid);
    const int result = showMenu(menu, *m_colourBox);
    if (result < kColourItemBase || result >= kColourItemBase + static_cast<int>(palette.size()))
        return;
    const COLORREF chosen = ToColorRef(juce::Colour(palette[static_cast<size_t>(result - kColourItemBase)]));
    if (CUndoMgr* undo = m_list->GetUndoManager())
        undo->NextUndoSet("UNDO_EditMarker");
    m_list->SetSelectedMarkersColour(chosen);
}

bool GuiMarkerListItem::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    GuiColorPanel::OnMouse(code, point, keyFlags, event);
    if (!m_list)
        return false;
    switch (code)
    {
    case kGuiMouseRightUp:
        m_list->ShowMarkerMenu(event.getScreenPosition(), m_markerId);
        return true;
    case kGuiMouseLeftUp:
    case kGuiMouseLeftDoubleClick:
        if (!m_list->IsMarkerSelected(m_markerId))
            m_list->SelectOnly(m_markerId);
        if (code == kGuiMouseLeftDoubleClick)
            m_list->GoToMarkerById(m_markerId);
        else if (!m_list->IsPlaying())
            m_list->MoveToMarker(m_list->GetTempoAdjustedTime(m_record.eventTime));
        return true;
    default:
        return false;
    }
}
