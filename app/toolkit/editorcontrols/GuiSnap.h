// The audio editor's snap-offset handle: a top and a bottom handle joined by
// a one-pixel line, dragged sideways over the waveform. The drag snaps to
// transients, beat marks, warp markers and the clip's loop points, stays
// within the sound, and its release makes one undo step.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

class CResizableGuiTexture;
class GuiColorPanel;
class IAudioEditorHost;
struct TTextureDragRecord;

class GuiSnap : public KYRGuiObject, public Observer, public Observable
{
public:
    explicit GuiSnap(IAudioEditorHost* editor);
    ~GuiSnap() override;

    // To the shown sound's snap offset at the editor's zoom.
    void UpdatePosition();
    void SetSize(int width, int height) override;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    CResizableGuiTexture* GetTopHandle() const { return m_top; }
    CResizableGuiTexture* GetBottomHandle() const { return m_bottom; }
    GuiColorPanel* GetLine() const { return m_line; }

private:
    void OnDrag(const TTextureDragRecord& record);
    int HalfHandle() const;

    IAudioEditorHost* m_editor;
    CResizableGuiTexture* m_top = nullptr;
    CResizableGuiTexture* m_bottom = nullptr;
    GuiColorPanel* m_line = nullptr;
    int m_pressX = 0;
    double m_offsetAtPress = 0.0;
};
