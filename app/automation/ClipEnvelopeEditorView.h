// The clips' envelope editor: one CGuiEnvelope laid over a clip, driven
// through the clip's IClipEnvelopeEditor, and the factory the clips ask for
// it. Undo records find their clip again through CClipEnvelopeDirectory.
#pragma once

#include "ClipEnvelopeEditor.h"
#include "ClipEnvelopeEditorStore.h"

#include "ClipViewServices.h"

#include <optional>

class CClipEnvelopeEditorView : public IClipEnvelopeEditor
{
public:
    // Called while the clip is still being made: nothing of the clip is read here.
    explicit CClipEnvelopeEditorView(CClip& clip);
    ~CClipEnvelopeEditorView() override;

    void SetEnvelope(CEnvelope* envelope, int type, double realStart, double adjustedStart, double realEnd,
                     double adjustedEnd, double cropOffset, double loops, double offset) override;
    CEnvelope* GetShownEnvelope() const override { return editor.GetEnvelope(); }
    int GetShownType() const override { return editor.GetEnvelopeType(); }
    void UpdateVisibility() override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetSplitMode(bool on) override { editor.inhibited = on; }
    void SetBounds(int x, int y, int width, int height) override { editor.setBounds(x, y, width, height); }
    void ClearSelectedPoint() override { editor.ClearSelectedPoint(); }
    void SwitchTimeBase(int timeBase) override;
    void Realign() override;
    void Repaint() override { editor.repaint(); }
    // point is in the clip's coordinates; buffer holds at least 1024 bytes.
    bool GetTooltipText(POINT point, char* buffer) override;
    bool HandleKey(bool up, int keyCode, int flags) override;
    int AddPoint(const CEnvelopePoint& point) override;
    void SetPoint(int index, const CEnvelopePoint& point) override;
    void RemovePoint(int index) override;
    juce::Component* GetComponent() override { return &editor; }

    CGuiEnvelope& GetEditor() { return editor; }
    // Where the clip lies now, with the given times.
    TClipEnvelopeGeometry MakeGeometry(double realStart, double adjustedStart, double realEnd, double adjustedEnd,
                                       double referenceStart) const;
    TClipEnvelopeGeometry CurrentGeometry() const;

private:
    CClip& clip;
    CClipEnvelopeHost host;
    CGuiEnvelope editor;
};

// Finds a live clip by id for the envelope undo records. The host handed out
// stays valid until the next lookup.
class CClipEnvelopeDirectory : public IClipEnvelopeDirectory
{
public:
    IClipEnvelopeHost* FindClipEnvelopeHost(std::int32_t clipID) override;

private:
    std::optional<CClipEnvelopeHost> found;
};

class CClipEnvelopeEditorFactory : public IClipEnvelopeEditorFactory
{
public:
    IClipEnvelopeEditor* CreateEnvelopeEditor(CClip& clip) override;
    // Makes the one factory the clips' views use and the one directory the
    // envelope undo records search.
    static void Install();
};
