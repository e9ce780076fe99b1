// The handle of one warp marker of the audio editor's sound: a small handle
// with a line below it, dragged sideways to move the marker's warped time (or,
// with Shift held at the press, its unwarped time), a translucent band showing
// how far the marker is displaced, a context menu to delete it, and one undo
// step per drag.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <functional>

class CAlphaRect;
class CResizableGuiTexture;
class GuiColorPanel;
class IAudioEditorHost;
class VyoPopupMenu;
struct TTextureDragRecord;

class GuiWarpMarker : public KYRGuiObject, public Observer, public Observable
{
public:
    static constexpr int kBandHeight = 20;
    static constexpr int kBandLayer = 500;
    static constexpr int kBandOpacity = 80;

    GuiWarpMarker(IAudioEditorHost* editor, unsigned markerId);
    ~GuiWarpMarker() override;

    void UpdatePosition();
    void MoveToX(int x);
    // A negative first time reads both from the marker.
    void ShowDisplacement(double unwarpedTime, double warpedTime);
    void HideDisplacement();

    void SetSize(int width, int height) override;
    bool hitTest(int x, int y) override;
    bool IsRectVisible(const RECT* rect) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    unsigned GetMarkerId() const { return m_markerId; }
    CResizableGuiTexture* GetHandle() const { return m_handle; }
    GuiColorPanel* GetLine() const { return m_line; }
    CAlphaRect* GetBand() const { return m_band; }
    bool IsUnwarpedDrag() const { return m_unwarpedDrag; }
    // Shows the context menu and answers the chosen item (the handle's menu by default).
    std::function<int(VyoPopupMenu& menu, juce::Component& at)> showMenu;

private:
    void OnDrag(const TTextureDragRecord& record);
    void OnRightClick();
    int HandleCentre() const;

    IAudioEditorHost* m_editor;
    unsigned m_markerId;
    CResizableGuiTexture* m_handle = nullptr;
    GuiColorPanel* m_line = nullptr;
    CAlphaRect* m_band = nullptr;
    int m_pressX = 0;
    double m_unwarpedAtPress = 0.0;
    double m_warpedAtPress = 0.0;
    bool m_unwarpedDrag = false;
};
