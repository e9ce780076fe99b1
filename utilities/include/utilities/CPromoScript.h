// Plays a promotion script in a window: an animated text panel that shows one
// text after another with per-step fonts, colours, alignment, margins and
// display times, random texts, jumps between scripts, typing character by
// character, an owner-drawn background and transitions between frames.
//
// A script is an ini file (from disk or memory). Script S consists of the
// sections "S.1", "S.2", ...; each holds the texts "text.1", "text.2", ...
// (the sub-steps) and their keys; "general" holds the defaults and style
// sections are named "style.<name>". The player subclasses its output window
// and runs on the message thread's timers until stopped or destroyed; only
// the player that called Go last receives timer calls.
#pragma once

#include "utilities/CIniFileReader.h"

#include "platform/win32/winuser.h"

// May rewrite text (textSize bytes) in place; false skips the sub-step.
using TPromoSpecialEventHandler = bool (*)(const char* eventName, const char* textBefore, char* text, int textSize,
                                           void* userData);
using TPromoBackgroundHandler = void (*)(HDC dc, const RECT& panel, const char* backgroundName, unsigned elapsedMs,
                                         unsigned refreshCount, void* userData);

class CPromoScript
{
public:
    CPromoScript();
    ~CPromoScript();
    CPromoScript(const CPromoScript&) = delete;
    CPromoScript& operator=(const CPromoScript&) = delete;

    void SetOutputWindow(HWND window);
    void SetSourceFile(const char* path);
    // Plays from memory; the buffer is not copied and must live until Load.
    void SetSourceBuffer(const unsigned char* data, int size);
    void SetStartScriptName(const char* name);
    void SetSpecialEventHandler(TPromoSpecialEventHandler handler, void* userData);
    void SetOwnerDrawBackgroundHandler(TPromoBackgroundHandler handler, void* userData);
    bool Load();
    bool Go();
    void Stop();
    // Goes on with the next sub-step (ends a "notify" wait).
    void Resume();
    bool ScriptExists(const char* name);
    const char* CurrentScript() const { return m_currentScript; }
    int CurrentStep() const { return m_step; }
    int CurrentSubStep() const { return m_subStep; }
    int LeftMargin(const RECT* rect);
    int RightMargin(const RECT* rect);
    int TopMargin(const RECT* rect);
    int BottomMargin(const RECT* rect);

    // Transition effects.
    enum : unsigned
    {
        kEffectNone = 0,
        kEffectPerCharDelay = 1,
        kEffectColorFade = 2,
        kEffectFramesCrossfade = 3,
        kEffectFramesFade = 4,
        kEffectColorFramePop = 5,
        kEffectColorRectOut = 6,
        kEffectColorRectIn = 7,
        kEffectWipeLR = 8,
        kEffectWipeRL = 9,
        kEffectColorWipeLR = 10,
        kEffectColorWipeRL = 11,
    };

protected:
    void ActivateMainTimer();
    void ClearResources();
    bool CreateBitmap();
    bool CreateSolidSourceBitmap(COLORREF colour);
    void DeleteBitmaps();
    bool DoingPerCharDelay() const { return m_pending[0] != 0; }
    bool EffectUsesPrevFrame() const;
    bool EffectUsesSolidColorSource() const;
    void ExecuteNextStep();
    static bool GetColorFromString(const char* text, COLORREF& colour);
    bool GetNextTextBuffer(char* text);
    bool GetTextBuffer(const char* script, int step, int subStep, char* text);
    bool InitializePaintStuff();
    void LaunchCurrentStep();
    // Reads the property keys of a section (suffix 0: the plain keys).
    void LoadCurrentTextProperties(const char* section, int suffix);
    void OnPaint(const RECT& panel);
    void OnTimer(UINT_PTR timer);
    bool RetrieveRandomText(const char* section, int subStep, char* text);
    static LRESULT StaticWndFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void TimerProc(HWND window, UINT message, UINT_PTR timer, DWORD time);

    // The tick source of the timing (milliseconds); tests may replace it.
    DWORD (*m_clock)() = nullptr;
    // A transition that blends frames (not per-character typing).
    bool FrameTransitionSet() const;
    void ApplyPropertiesToDC();
    void ResetProperties();
    void EndTransition();
    void ComposeFrame(int progress);
    void StopTimer(UINT_PTR& timer);
    DWORD Now() const;
    int MarginInEffect(int pixels, int percent, int extent) const;

    HWND m_output = nullptr;
    CIniFileReader m_reader;
    int m_step = -1;
    int m_subStep = -1;
    int m_returnStep = -1;
    DWORD m_defaultWait = 2000;
    DWORD m_wait = 2000;
    DWORD m_clearPause = 0;
    DWORD m_currentClearPause = 0;
    UINT_PTR m_mainTimer = 0;
    UINT_PTR m_refreshTimer = 0;
    UINT_PTR m_transitionTimer = 0;
    TPromoSpecialEventHandler m_specialHandler = nullptr;
    void* m_specialUserData = nullptr;
    TPromoBackgroundHandler m_backgroundHandler = nullptr;
    void* m_backgroundUserData = nullptr;
    char m_scriptFile[260];
    char m_startScript[260];
    char m_currentScript[260];
    char m_panelText[2048];
    char m_pending[2048];
    char m_returnScript[260];
    const unsigned char* m_sourceBuffer = nullptr;
    int m_sourceSize = 0;
    HBITMAP m_backBuffer = nullptr;
    HGDIOBJ m_oldBackBuffer = nullptr;
    HDC m_memDC = nullptr;
    WNDPROC m_prevProc = nullptr;
    HFONT m_font = nullptr;
    LOGFONTA m_fontDesc{};
    LOGFONTA m_fontInUse{};
    HBRUSH m_bgBrush = nullptr;
    COLORREF m_bgColour = 0;
    COLORREF m_brushColour = static_cast<COLORREF>(-1);
    COLORREF m_textColour = 0;
    int m_horzAlign = 0;
    int m_vertAlign = 0;
    UINT m_textFormat = 0;
    bool m_clearPausePending = false;
    bool m_waitingForNotify = false;
    bool m_lastCharacter = false;
    int m_leftMargin = 0, m_topMargin = 0, m_rightMargin = 0, m_bottomMargin = 0;
    int m_leftPct = 0, m_topPct = 0, m_rightPct = 0, m_bottomPct = 0;
    bool m_ownerDrawBg = false;
    char m_bgName[260];
    int m_bgRefresh = 0;
    DWORD m_bgStartTick = 0;
    int m_refreshCount = 0;
    bool m_solidSourceMade = false;
    bool m_destCaptured = false;
    BITMAPINFO* m_bitmapInfo = nullptr;
    HBITMAP m_srcBitmap = nullptr;
    BYTE* m_srcBits = nullptr;
    HBITMAP m_dstBitmap = nullptr;
    BYTE* m_dstBits = nullptr;
    HBITMAP m_workBitmap = nullptr;
    BYTE* m_workBits = nullptr;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    DWORD m_transitionStart = 0;
    int m_transitionTime = 0;
    unsigned m_transitionEffect = 0;
    COLORREF m_transitionColour = 0;
    HBRUSH m_transitionBrush = nullptr;
};
