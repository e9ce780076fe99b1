// The position display of the transport bar: the play position in large
// digits drawn in fixed cells, and at that position the time signature, tempo,
// key and scale of the tempo map, each editable in place or with step
// buttons, plus tap tempo. Every edit changes the ruler's marker in force at
// the shown position in an undo set of its own. Message thread only.
#pragma once

#include "PlayerInfoRules.h"

#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"
#include "valuecontrols/ValueControlSupport.h"

#include <cstdint>
#include <memory>
#include <string>

class CEditTextPanel;
class CMIDIMapGUIButton;
class CUndoMgr;
class GuiButton;
class GuiTextPanel;
class TempoEnvelope;
class TempoMap;
class VyoPopupMenu;

namespace transport
{
// What the display reads and asks of the project and its ruler.
class IPlayerInfoHost
{
public:
    virtual ~IPlayerInfoHost() = default;
    virtual TempoMap& GetTempoMap() = 0;
    // The project's tempo envelope; null when it has none.
    virtual TempoEnvelope* GetTempoEnvelope() = 0;
    // The project's time formatting of a real time.
    virtual std::string FormatPosition(double realTime) = 0;
    // The transport bar records.
    virtual bool IsRecording() = 0;
    virtual CUndoMgr& GetUndoManager() = 0;
    // The ruler's edits of the marker in force at a real time; the display
    // opened the undo set (CTimeGrid::SetTempoAt and its neighbours).
    virtual void SetTempoAt(double realTime, double tempo) = 0;
    virtual void SetTimeSignatureAt(double realTime, int numerator, int denominator) = 0;
    virtual void SetKeyAt(double realTime, int key) = 0;
    // The scale of the last key marker at or before the time (marker 0 when
    // none); the ruler merges it into its own last undo record of that marker.
    virtual void SetScaleAt(double realTime, int scale) = 0;
    // The transport bar's context menu.
    virtual void ShowTransportMenu() = 0;
};

// The fixed cells the position text is drawn in, x relative to the display's
// left edge, for the fraction and seconds areas' widths.
struct PositionCells
{
    int restRight;    // the text before the colon ends here (it starts at -10)
    int colonX, colonWidth;
    int seconds1X, seconds1Width;
    int seconds2X, seconds2Width;
    int dotX, dotWidth;
    int fraction1X, fraction1Width;
    int fraction2X, fraction2Width;
    int fraction3X, fraction3Width;
};
PositionCells ComputePositionCells(int fractionWidth, int secondsWidth);

// The tempo may be edited at a real time: not while recording, and only where
// the tempo envelope stays constant (never on a ramp). A null envelope is in
// its default state.
bool CanEditTempoAt(bool recording, TempoEnvelope* envelope, double realTime);

// The scale names, by the tempo map's scale number: the long key for the menu
// and the short key for the button; null for numbers without a scale.
const char* ScaleLongKey(int scale);
const char* ScaleShortKey(int scale);
} // namespace transport

class CPlayerInfoBar : public KYRGuiObject, public Observer
{
public:
    enum ControlId : int
    {
        kTempoUpId = 1553,
        kTempoDownId = 1554,
        kKeyUpId = 1555,
        kKeyDownId = 1556,
        kTempoId = 1557,
        kNumeratorId = 1558,
        kDenominatorId = 1559,
        kKeyId = 1560,
        kTapId = 1561,
        kScaleId = 1562,
    };
    static constexpr int kClicked = 1001;
    static constexpr int kEditEnded = 0x60000009;
    static constexpr int kWheelStep = 12042;
    static constexpr int kFlashTimer = 502313;
    static constexpr int kTapEndTimer = 502312;
    static constexpr int kFlashMs = 33;
    static constexpr int kTapEndMs = 2000;
    static constexpr int kFractionCellWidth = 47;
    static constexpr int kSecondsCellWidth = 28;

    // project: the observable the recording messages come from (may be null).
    CPlayerInfoBar(transport::IPlayerInfoHost& host, Observable* project);
    ~CPlayerInfoBar() override;

    // The project whose recording messages (1056 to 1059) lock and unlock the fields; null stops.
    void ObserveProject(Observable* project);
    // Shows a real time; force redraws and re-reads even an unchanged text.
    void UpdateDisplay(double realTime, bool force);
    bool CanEditTempo();
    // A press of the tap button at the millisecond tick now.
    void Tap(std::uint32_t now);
    void EndTapSeries();
    void StoreTappedTempo();
    void OnStepButton(int id);
    void CommitEdit(int id, CEditTextPanel* field);
    // The scale menu, and what its choice (1..9 for scales 0..8) does.
    std::unique_ptr<VyoPopupMenu> BuildScaleMenu();
    void ApplyScaleChoice(int result);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void OnTimer(int id) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // State, for the bar and tests.
    double GetShownTime() const { return m_shownTime; }
    const std::string& GetPositionText() const { return m_lastText; }
    int GetFractionWidth() const { return m_fractionWidth; }
    int GetSecondsWidth() const { return m_secondsWidth; }
    const std::string& GetBeforeColon() const { return m_beforeColon; }
    const std::string& GetSecondsDigits() const { return m_seconds; }
    std::string GetFractionDigits() const { return m_fraction[0] + m_fraction[1] + m_fraction[2]; }
    double GetTappedTempo() const { return m_tappedTempo; }
    bool IsTapping() const { return m_tapping; }
    CEditTextPanel* GetField(int id) const;
    GuiButton* GetChildButton(int id) const;
    juce::Colour GetNormalColour() const { return m_normalColour; }
    juce::Colour GetNoEditColour() const { return m_noEditColour; }

private:
    // The marker in force at the shown time (the last at or before it).
    bool MarkerInForce(struct TempoEvent& event);
    void SetAllChildrenEnabled(bool enabled);
    void ShowTempo(double tempo);

    transport::IPlayerInfoHost& m_host;
    Observable* m_project;
    juce::Font m_displayFont;
    juce::Font m_fieldFont;
    juce::Colour m_normalColour;
    juce::Colour m_noEditColour;
    std::string m_lastText;
    double m_shownTime = 0.0;
    std::string m_fraction[3];
    std::string m_seconds;
    std::string m_beforeColon;
    int m_fractionWidth = 0;
    int m_secondsWidth = 0;
    SkinDrawable m_background;

    std::unique_ptr<CEditTextPanel> m_numerator, m_denominator, m_tempo, m_key;
    std::unique_ptr<GuiTextPanel> m_slash;
    std::unique_ptr<CMIDIMapGUIButton> m_tapButton;
    std::unique_ptr<GuiButton> m_tempoUp, m_tempoDown, m_keyUp, m_keyDown, m_scaleButton;

    transport::TapTempo m_taps;
    double m_tappedTempo = 0.0;
    std::uint32_t m_lastTapTick = 0;
    bool m_tapping = false;
    bool m_stepByKey = false;
    int m_tapUndoNode = -1;
};
