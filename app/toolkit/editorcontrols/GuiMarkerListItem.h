// One row of the tempo and marker list beside the arrangement: shows and edits
// one marker of the ruler (play button, colour, name, position, tempo, key
// and time signature, an edit and a delete button). Changes go to the
// selected markers through the list; the position and the name are written at
// once with undo.
#pragma once

#include "controls/GuiColorPanel.h"
#include "editorcontrols/MarkerListHost.h"
#include "utilities/Observer.h"

#include <functional>

class CEditTextPanel;
class CMIDIMapGUIButton;
class GuiButton;
class GuiEditSpin;
class GuiKeySpinner;
class GuiTexturePanel;
class GuiTimeControl;
class VyoPopupMenu;

class GuiMarkerListItem : public GuiColorPanel, public Observer
{
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 44;
    static constexpr int kPlayId = 528;
    static constexpr int kDeleteId = 529;
    static constexpr int kPositionId = 531;
    static constexpr int kEditId = 534;
    static constexpr int kTempoId = 535;
    static constexpr int kKeyId = 536;
    static constexpr int kColourBoxId = 538;
    static constexpr int kNameId = 1197;
    static constexpr int kNumeratorId = 1198;
    static constexpr int kDenominatorId = 1199;
    static constexpr int kColourItemBase = 22000;
    static constexpr int kMarkerMappingKind = 2;

    GuiMarkerListItem(int markerId, IMarkerListHost* list);
    ~GuiMarkerListItem() override;

    void BuildControls(const TMarkerRecord& record);
    void UpdateFromMarker(const TMarkerRecord& record);
    void SetSelected(bool selected);
    bool IsSelected();
    void ShowColourMenu();
    const TMarkerRecord& GetRecord() const { return m_record; }
    int GetMarkerId() const { return m_markerId; }

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    CMIDIMapGUIButton* GetPlayButton() const { return m_play; }
    GuiColorPanel* GetColourBox() const { return m_colourBox; }
    GuiButton* GetEditButton() const { return m_edit; }
    GuiButton* GetDeleteButton() const { return m_delete; }
    CEditTextPanel* GetNameField() const { return m_name; }
    GuiTimeControl* GetPositionControl() const { return m_position; }
    GuiEditSpin* GetTempoSpin() const { return m_tempo; }
    GuiKeySpinner* GetKeySpinner() const { return m_key; }
    CEditTextPanel* GetNumeratorField() const { return m_numerator; }
    CEditTextPanel* GetDenominatorField() const { return m_denominator; }
    // Shows a menu and answers the chosen item (the colour box's menu by default).
    std::function<int(VyoPopupMenu& menu, juce::Component& at)> showMenu;

    // The three fields of a tempo-adjusted time in time mode: minutes,
    // seconds and milliseconds, split exactly.
    static void SplitTime(double adjusted, int fields[3]);

private:
    void ApplyColours(bool selected);
    void SelectIfNot();
    void WriteWithUndo();
    void OnPositionEdited();
    void OnTimeSignatureField(int field);
    void OnSpinChanged(Observable* from);
    void OnClick(int id);
    void ShowTimeSignature();
    template <class T>
    T* Own(T* child);

    int m_markerId;
    IMarkerListHost* m_list;
    TMarkerRecord m_record;
    CMIDIMapGUIButton* m_play = nullptr;
    GuiColorPanel* m_colourBox = nullptr;
    GuiButton* m_edit = nullptr;
    CEditTextPanel* m_name = nullptr;
    GuiButton* m_delete = nullptr;
    GuiTimeControl* m_position = nullptr;
    GuiEditSpin* m_tempo = nullptr;
    GuiKeySpinner* m_key = nullptr;
    GuiTexturePanel* m_signature = nullptr;
    CEditTextPanel* m_numerator = nullptr;
    CEditTextPanel* m_denominator = nullptr;
    std::vector<KYRGuiObject*> m_children;   // in creation order, deleted in reverse
};
