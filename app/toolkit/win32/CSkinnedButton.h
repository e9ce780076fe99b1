// An owner-drawn Win32 push button drawn by this object: a picture and a
// caption in one of several layouts, a face in one of four looks, optional
// skin pictures per state, hot tracking, check-button behaviour, a greyed
// picture when disabled, transparent corners and a tooltip.
#pragma once

#include "TOffscreenDC.h"
#include "ThemeBinding.h"

#include "imagetools/CImage.h"
#include "platform/win32/winuser.h"

#include <cstdint>

// Gives the picture the button's corners are cut from (may return null).
using TButtonBackgroundProvider = CImage* (*)(void* user);

// What a button looks like; Attach copies it whole.
struct TSkinnedButtonDesc
{
    TSkinnedButtonDesc();

    std::int32_t layout = 0;    // 0 picture left of caption, 2 picture above, else caption left of picture
    std::int32_t alignment = 0; // 1 centred pair, 2 at the right, 3 picture far / caption centred, 4 opposite edges
    HWND window = nullptr;
    HFONT font = nullptr;       // null: the program's GUI font, else the context's
    std::int32_t marginX = 0;   // defaults from the system metrics (constructor)
    std::int32_t marginY = 0;
    std::int32_t gapX = 0;
    std::int32_t gapY = 0;
    HINSTANCE pictureModule = nullptr;
    std::int32_t pictureId = 0; // 0 or less: none
    HBITMAP pictureBitmap = nullptr;
    CImage* pictureObject = nullptr;
    std::int32_t pictureWidth = 0;  // set when the picture comes from a resource
    std::int32_t pictureHeight = 0;
    std::int32_t pictureDepth = 24; // below 32: a 32-bit resource bitmap loses its transparency channel
    char caption[256] = {};
    char tooltip[512] = {};
    HINSTANCE tooltipModule = nullptr;
    bool useTheme = true;
    bool noSubclass = false;
    bool checkButton = false;
    std::int32_t look = 0; // 0 hand-drawn, 1 classic frame, 2 visual style (else hand-drawn), 3 no face
    TButtonBackgroundProvider backgroundProvider = nullptr;
    void* backgroundUser = nullptr;
    COLORREF captionColour = 0;
    COLORREF checkedColour = 0;
    COLORREF checkedHotColour = 0;
};

class CSkinnedButton
{
public:
    // Face state bits.
    enum : int
    {
        kFaceNormal = 1,
        kFaceHot = 2,
        kFacePressed = 4,
        kFaceDisabled = 8,
        kFaceDefault = 0x10,
    };
    static constexpr int kSkinStates = 5;

    CSkinnedButton();
    ~CSkinnedButton();
    CSkinnedButton(const CSkinnedButton&) = delete;
    CSkinnedButton& operator=(const CSkinnedButton&) = delete;

    // True when the button is ready; false without window, or without both
    // picture and caption (nothing is subclassed then).
    bool Attach(const TSkinnedButtonDesc& description);
    // Draws for WM_DRAWITEM; 1 when drawn, 0 without a context or before Attach.
    int DrawItem(DRAWITEMSTRUCT* item);
    void FitToContent(bool fitWidth, bool fitHeight);
    void SetPictureFromImage(const CImage& picture);
    void SetPictureFromBitmap(HBITMAP bitmap);

    // Skin pictures per face state (index 0 normal, 1 pressed, 2 hot, 3
    // disabled, 4 default): three-part (left cap, tiled middle, right cap) or
    // whole. Copies are taken; a null entry leaves that state without one.
    void SetSkinPictures(const CImage* const left[kSkinStates], const CImage* const middle[kSkinStates],
                         const CImage* const right[kSkinStates]);
    void SetWholeSkinPictures(const CImage* const whole[kSkinStates]);

    void SetToggleMode(bool on) { m_toggleMode = on; }
    void SetDefault(bool on) { m_default = on; }
    void SetChecked(bool on) { m_checked = on; }
    bool IsChecked() const { return m_checked; }
    bool IsHot() const { return m_hot; }
    bool IsPressed() const { return m_pressed; }
    bool IsAttached() const { return m_attached; }
    HWND GetTooltip() const { return m_tooltip; }
    const TSkinnedButtonDesc& Description() const { return m_desc; }
    CImage& Picture() { return m_picture; }
    CImage& DisabledPicture() { return m_disabledPicture; }
    // The face state the last DrawItem used.
    int LastFaceState() const { return m_lastFaceState; }

    // The shared subclass procedure of all attached buttons.
    static LRESULT ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Reset();
    void LoadPicture();
    void AfterPictureChange();
    void MakeDisabledPicture();
    void CreateTooltip();
    void RemoveTooltipTool();
    void DropCachedBackground();
    void MakeCachedBackground(HDC itemDC, int width, int height);
    bool HasSkin() const;
    bool HasThreePartSkin() const;
    bool HasWholeSkin() const;
    int SkinHeight() const;
    int SkinIndexForState(int state) const;
    void DrawSkin(HDC dc, int width, int height, int state);
    void DrawHandDrawnFace(HDC dc, int width, int height, int state);
    bool CursorInside() const;
    bool ForegroundRelated() const;
    void FreeSkins();

    TSkinnedButtonDesc m_desc;
    CImage m_picture;
    CImage m_disabledPicture;
    bool m_attached = false;
    TThemeHandle m_theme;
    WNDPROC m_previousProc = nullptr;
    TOffscreenDC m_buffer;
    int m_systemVersion = 0;
    bool m_themesInUse = false;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_checked = false;
    bool m_toggleMode = false;
    bool m_default = false;
    CImage m_background;
    HRGN m_roundRegion = nullptr;
    HWND m_tooltip = nullptr;
    CImage* m_skinLeft[kSkinStates] = {};
    CImage* m_skinMiddle[kSkinStates] = {};
    CImage* m_skinRight[kSkinStates] = {};
    CImage* m_skinWhole[kSkinStates] = {};
    bool m_skinPresent[kSkinStates] = {};
    int m_lastFaceState = 0;
};
