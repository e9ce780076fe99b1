#include "utilities/CPromoScript.h"

#include "utilities/LanguageStrings.h"
#include "utilities/TextHelpers.h"

#include "FileAccess.h"

#include "platform/winsync.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// The player that receives timer calls (message thread only).
CPromoScript* gRunningPlayer = nullptr;

constexpr int kTextSize = 1024;
constexpr int kPanelSize = 2048;
constexpr int kMaxPasses = 64;
constexpr size_t kBitmapInfoSize = 1064;

void CopyName(char (&target)[260], const char* source)
{
    if (source == nullptr || std::strlen(source) >= sizeof target)
        target[0] = 0;
    else
        std::snprintf(target, sizeof target, "%s", source);
}

bool EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// "\n" -> CR LF, "\t" -> tab.
void ConvertEscapes(char* text, size_t size)
{
    std::string out;
    for (const char* p = text; *p; ++p)
    {
        if (p[0] == '\\' && p[1] == 'n')
        {
            out += "\r\n";
            ++p;
        }
        else if (p[0] == '\\' && p[1] == 't')
        {
            out += '\t';
            ++p;
        }
        else
            out += *p;
    }
    std::snprintf(text, size, "%s", out.c_str());
}

struct NamedColour
{
    const char* name;
    COLORREF value;
};
const NamedColour kNamedColours[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0x0000FF},          {"green", 0x00FF00},
    {"blue", 0xFF0000},  {"gray", 0x808080},   {"pink", 0xFF80FF},         {"yellow", 0x00FFFF},
    {"light yellow", 0x80FFFF}, {"maroon", 0x000080}, {"orange", 0x0080FF}, {"cyan", 0xFFFF00},
    {"navy", 0x800000},
};
struct SystemColour
{
    const char* name;
    int index;
};
const SystemColour kSystemColours[] = {
    {"BTNFACE", COLOR_BTNFACE}, {"BTNTEXT", COLOR_BTNTEXT}, {"MENU", COLOR_MENU},
    {"MENUTEXT", COLOR_MENUTEXT}, {"WINDOW", COLOR_WINDOW}, {"WINDOWTEXT", COLOR_WINDOWTEXT},
};

const char* const kEffectNames[] = {"none", "per-char delay", "color fade", "frames crossfade", "frames fade",
                                    "color frame fade pop", "color rect out", "color rect in", "wipe LR",
                                    "wipe RL", "color wipe LR", "color wipe RL"};

bool FileExists(const char* path)
{
    struct stat st{};
    return ::stat(ut::detail::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int RowBytes(int width)
{
    return ((width * 24 + 31) / 32) * 4;
}
}

// --- Construction ------------------------------------------------------------

CPromoScript::CPromoScript()
{
    m_clock = &GetTickCount;
    m_scriptFile[0] = m_startScript[0] = m_currentScript[0] = m_returnScript[0] = 0;
    m_panelText[0] = m_pending[0] = m_bgName[0] = 0;
    m_bgColour = GetSysColor(COLOR_BTNFACE);
    m_textColour = GetSysColor(COLOR_BTNTEXT);
    m_textFormat = DT_WORDBREAK | DT_NOPREFIX;
    m_fontDesc.lfHeight = -14;
    m_fontDesc.lfWeight = FW_NORMAL;
    m_fontDesc.lfCharSet = DEFAULT_CHARSET;
    m_fontDesc.lfQuality = PROOF_QUALITY;
    char face[32];
    MyLoadString("DefaultPromoFont", face, sizeof face, GetUtilitiesStringFile());
    std::snprintf(m_fontDesc.lfFaceName, sizeof m_fontDesc.lfFaceName, "%s", face);
    std::srand(GetTickCount());
}

CPromoScript::~CPromoScript()
{
    Stop();
    // A destroyed player must get neither timer calls nor its window's messages.
    if (gRunningPlayer == this)
        gRunningPlayer = nullptr;
    if (m_prevProc != nullptr && IsWindow(m_output) &&
        GetWindowLongPtrA(m_output, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
    {
        SetWindowLongPtrA(m_output, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
        SetWindowLongPtrA(m_output, GWLP_USERDATA, 0);
    }
    m_specialHandler = nullptr;
    m_backgroundHandler = nullptr;
    ClearResources();
    if (m_transitionBrush)
        DeleteObject(m_transitionBrush);
    DeleteBitmaps();
    std::free(m_bitmapInfo);
}

void CPromoScript::SetOutputWindow(HWND window)
{
    m_output = window;
}

void CPromoScript::SetSourceFile(const char* path)
{
    CopyName(m_scriptFile, path);
}

void CPromoScript::SetSourceBuffer(const unsigned char* data, int size)
{
    m_sourceBuffer = data;
    m_sourceSize = size;
}

void CPromoScript::SetStartScriptName(const char* name)
{
    CopyName(m_startScript, name);
}

void CPromoScript::SetSpecialEventHandler(TPromoSpecialEventHandler handler, void* userData)
{
    m_specialHandler = handler;
    m_specialUserData = userData;
}

void CPromoScript::SetOwnerDrawBackgroundHandler(TPromoBackgroundHandler handler, void* userData)
{
    m_backgroundHandler = handler;
    m_backgroundUserData = userData;
}

DWORD CPromoScript::Now() const
{
    return m_clock ? m_clock() : GetTickCount();
}

// --- Reading the script ------------------------------------------------------

bool CPromoScript::Load()
{
    bool ok;
    if (m_sourceBuffer != nullptr && m_sourceSize > 0)
        ok = m_reader.InitFromBuffer(m_sourceBuffer, static_cast<unsigned>(m_sourceSize), false);
    else
        ok = m_scriptFile[0] != 0 && FileExists(m_scriptFile) && m_reader.Init(m_scriptFile, false);
    if (!ok)
        return false;
    m_panelText[0] = 0;
    char value[kTextSize];
    if (m_reader.GetString("general", "wait", "", value, sizeof value) && StringIsNumericA(value) && atoi(value) >= 0)
        m_defaultWait = static_cast<DWORD>(atoi(value));
    if (m_reader.GetString("general", "clear pause", "", value, sizeof value) && StringIsNumericA(value) &&
        atoi(value) >= 0)
        m_clearPause = static_cast<DWORD>(atoi(value));
    LoadCurrentTextProperties("general", 0);
    if (m_memDC != nullptr)
        ApplyPropertiesToDC();
    return true;
}

bool CPromoScript::GetColorFromString(const char* text, COLORREF& colour)
{
    if (text == nullptr || *text == 0)
        return false;
    if (StringIsNumericA(text))
    {
        const long long v = std::atoll(text);
        if (v < 0)
            return false;
        colour = static_cast<COLORREF>(v);
        return true;
    }
    for (const auto& c : kSystemColours)
        if (EqualNoCase(text, c.name))
        {
            colour = GetSysColor(c.index);
            return true;
        }
    for (const auto& c : kNamedColours)
        if (EqualNoCase(text, c.name))
        {
            colour = c.value;
            return true;
        }
    return false;
}

void CPromoScript::LoadCurrentTextProperties(const char* section, int suffix)
{
    if (section == nullptr || *section == 0 || !m_reader.SectionExists(section))
        return;
    char key[96];
    char value[kTextSize];
    auto read = [&](const char* name) {
        if (suffix > 0)
            std::snprintf(key, sizeof key, "%s.%d", name, suffix);
        else
            std::snprintf(key, sizeof key, "%s", name);
        if (!m_reader.KeyExists(section, key))
            return false;
        m_reader.GetString(section, key, "", value, sizeof value);
        return true;
    };
    auto readNumber = [&](const char* name, int& out, bool nonNegative) {
        if (!read(name) || !StringIsNumericA(value))
            return false;
        const int v = std::atoi(value);
        if (nonNegative && v < 0)
            return false;
        out = v;
        return true;
    };
    auto readSwitch = [&](const char* name, bool& out) {
        if (read(name) && (std::strcmp(value, "1") == 0 || std::strcmp(value, "0") == 0))
            out = value[0] == '1';
    };

    if (read("typeface") && value[0] != 0 && std::strlen(value) <= 31)
        std::snprintf(m_fontDesc.lfFaceName, sizeof m_fontDesc.lfFaceName, "%s", value);
    int size = 0;
    if (readNumber("font size", size, true))
        m_fontDesc.lfHeight = -size;
    char sizedName[48];
    std::snprintf(sizedName, sizeof sizedName, "font size@%d", GetSystemMetrics(SM_CXFULLSCREEN));
    if (readNumber(sizedName, size, true))
        m_fontDesc.lfHeight = -size;
    bool on = m_fontDesc.lfWeight >= FW_BOLD;
    readSwitch("bold", on);
    m_fontDesc.lfWeight = on ? FW_BOLD : FW_NORMAL;
    on = m_fontDesc.lfItalic != 0;
    readSwitch("italic", on);
    m_fontDesc.lfItalic = on ? 1 : 0;
    on = m_fontDesc.lfUnderline != 0;
    readSwitch("underline", on);
    m_fontDesc.lfUnderline = on ? 1 : 0;

    if (read("horz"))
    {
        if (EqualNoCase(value, "left"))
            m_horzAlign = 0;
        else if (EqualNoCase(value, "center"))
            m_horzAlign = 1;
        else if (EqualNoCase(value, "right"))
            m_horzAlign = 2;
    }
    if (read("vert"))
    {
        if (EqualNoCase(value, "top"))
            m_vertAlign = 0;
        else if (EqualNoCase(value, "center"))
            m_vertAlign = 1;
        else if (EqualNoCase(value, "bottom"))
            m_vertAlign = 2;
    }
    m_textFormat = DT_WORDBREAK | DT_NOPREFIX | (m_horzAlign == 1 ? DT_CENTER : m_horzAlign == 2 ? DT_RIGHT : 0);
    if (read("text color"))
        GetColorFromString(value, m_textColour);
    if (read("bg color"))
        GetColorFromString(value, m_bgColour);

    // A side given only in pixels drops its percentage, and the other way round.
    struct Side
    {
        const char* pixelKey;
        const char* pctKey;
        int& pixels;
        int& pct;
    } sides[] = {{"left margin", "left pct margin", m_leftMargin, m_leftPct},
                 {"right margin", "right pct margin", m_rightMargin, m_rightPct},
                 {"top margin", "top pct margin", m_topMargin, m_topPct},
                 {"bottom margin", "bottom pct margin", m_bottomMargin, m_bottomPct}};
    for (auto& side : sides)
    {
        const bool pixelGiven = readNumber(side.pixelKey, side.pixels, false);
        const bool pctGiven = readNumber(side.pctKey, side.pct, false);
        if (pctGiven && !pixelGiven)
            side.pixels = 0;
        if (pixelGiven && !pctGiven)
            side.pct = 0;
    }

    int number = 0;
    if (readNumber("owner draw bg", number, false))
        m_ownerDrawBg = number == 1;
    if (read("owner draw bg name"))
        std::snprintf(m_bgName, sizeof m_bgName, "%s", value);
    readNumber("owner draw bg refresh", m_bgRefresh, false);
    readNumber("transition time", m_transitionTime, false);
    if (read("transition color"))
        GetColorFromString(value, m_transitionColour);
    if (read("transition effect"))
        for (unsigned i = 0; i < sizeof kEffectNames / sizeof kEffectNames[0]; ++i)
            if (EqualNoCase(value, kEffectNames[i]))
                m_transitionEffect = i;
}

bool CPromoScript::RetrieveRandomText(const char* section, int subStep, char* text)
{
    char key[64];
    int count = 0;
    for (int i = 1;; ++i)
    {
        std::snprintf(key, sizeof key, "random.%d.%d", subStep, i);
        char value[kTextSize];
        m_reader.GetString(section, key, "", value, sizeof value);
        if (value[0] == 0)
            break;
        count = i;
    }
    if (count == 0)
        return false;
    std::snprintf(key, sizeof key, "random.%d.%d", subStep, std::rand() % count + 1);
    m_reader.GetString(section, key, "", text, kTextSize);
    return text[0] != 0;
}

bool CPromoScript::GetTextBuffer(const char* script, int step, int subStep, char* text)
{
    text[0] = 0;
    char section[300];
    std::snprintf(section, sizeof section, "%s.%d", script, step);
    char key[64];
    std::snprintf(key, sizeof key, "text.%d", subStep);
    m_reader.GetString(section, key, "", text, kTextSize);
    if (text[0] == 0)
        RetrieveRandomText(section, subStep, text);
    if (text[0] == 0)
        return false;
    if (m_specialHandler != nullptr)
    {
        char eventName[kTextSize];
        std::snprintf(key, sizeof key, "special event.%d", m_subStep);
        m_reader.GetString(section, key, "", eventName, sizeof eventName);
        if (eventName[0] != 0)
        {
            char before[520];
            if (std::strlen(text) < sizeof before)
                std::snprintf(before, sizeof before, "%s", text);
            else
                before[0] = 0;
            if (!m_specialHandler(eventName, before, text, kTextSize, m_specialUserData))
                text[0] = 0;
            text[kTextSize - 1] = 0;
        }
    }
    return text[0] != 0;
}

bool CPromoScript::GetNextTextBuffer(char* text)
{
    char section[300];
    char value[kTextSize];
    for (int pass = 0; pass < kMaxPasses; ++pass)
    {
        ++m_subStep;
        if (GetTextBuffer(m_currentScript, m_step, m_subStep, text))
            return true;
        ++m_step;
        m_subStep = 1;
        std::snprintf(section, sizeof section, "%s.%d", m_currentScript, m_step);
        m_reader.GetString(section, "goto.script", "", value, sizeof value);
        if (value[0] != 0 && std::strlen(value) < 260)
        {
            char jumpingFrom[260];
            std::snprintf(jumpingFrom, sizeof jumpingFrom, "%s", m_currentScript);
            std::snprintf(m_currentScript, sizeof m_currentScript, "%s", value);
            m_step = 1;
            m_subStep = 0;
            m_reader.GetString(section, "returnto.script", "", value, sizeof value);
            CopyName(m_returnScript, value);
            m_reader.GetString(section, "returnto.step", "", value, sizeof value);
            m_returnStep = value[0] != 0 && StringIsNumericA(value) ? std::atoi(value) : -1;
            // A return step alone names a step of the script that jumped.
            if (m_returnScript[0] == 0 && m_returnStep >= 1)
                std::snprintf(m_returnScript, sizeof m_returnScript, "%s", jumpingFrom);
            continue;
        }
        if (GetTextBuffer(m_currentScript, m_step, m_subStep, text))
            return true;
        // The script has ended.
        if (m_returnScript[0] != 0)
        {
            std::snprintf(m_currentScript, sizeof m_currentScript, "%s", m_returnScript);
            m_step = std::max(1, m_returnStep);
            m_subStep = 0;
            m_returnScript[0] = 0;
            m_returnStep = -1;
        }
        else if (m_returnStep < 1)
        {
            m_step = 1;
            m_subStep = 1;
            if (GetTextBuffer(m_currentScript, m_step, m_subStep, text))
                return true;
        }
        else
        {
            m_step = m_returnStep;
            m_subStep = 0;
            m_returnStep = -1;
        }
    }
    return false;
}

bool CPromoScript::ScriptExists(const char* name)
{
    if (name == nullptr || *name == 0 || std::strlen(name) > 260)
        return false;
    char text[kTextSize];
    if (GetTextBuffer(name, 1, 1, text))
        return true;
    char section[300];
    std::snprintf(section, sizeof section, "%s.1", name);
    char value[kTextSize];
    m_reader.GetString(section, "goto.script", "", value, sizeof value);
    return value[0] != 0;
}

// --- Playing -----------------------------------------------------------------

void CPromoScript::StopTimer(UINT_PTR& timer)
{
    if (timer != 0)
        KillTimer(nullptr, timer);
    timer = 0;
}

void CPromoScript::Stop()
{
    StopTimer(m_mainTimer);
    StopTimer(m_refreshTimer);
    StopTimer(m_transitionTimer);
}

void CPromoScript::Resume()
{
    ExecuteNextStep();
}

void CPromoScript::ClearResources()
{
    if (m_memDC != nullptr)
    {
        if (m_oldBackBuffer != nullptr)
            SelectObject(m_memDC, m_oldBackBuffer);
        DeleteDC(m_memDC);
    }
    m_memDC = nullptr;
    m_oldBackBuffer = nullptr;
    if (m_backBuffer)
        DeleteObject(m_backBuffer);
    m_backBuffer = nullptr;
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
    std::memset(&m_fontInUse, 0, sizeof m_fontInUse);
    if (m_bgBrush)
        DeleteObject(m_bgBrush);
    m_bgBrush = nullptr;
    m_brushColour = static_cast<COLORREF>(-1);
}

bool CPromoScript::Go()
{
    Stop();
    ClearResources();
    if (!Load() || !IsWindow(m_output))
        return false;
    std::snprintf(m_currentScript, sizeof m_currentScript, "%s", m_startScript);
    if (m_currentScript[0] == 0)
        return false;
    gRunningPlayer = this;
    if (!InitializePaintStuff())
        return false;
    SetWindowLongPtrA(m_output, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const LONG_PTR previous =
        SetWindowLongPtrA(m_output, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPromoScript::StaticWndFunc));
    if (m_prevProc == nullptr)
        m_prevProc = reinterpret_cast<WNDPROC>(previous);
    m_step = 1;
    m_subStep = 0;
    m_returnScript[0] = 0;
    m_returnStep = -1;
    LoadCurrentTextProperties("general", 0);
    ApplyPropertiesToDC();
    ExecuteNextStep();
    return true;
}

bool CPromoScript::InitializePaintStuff()
{
    RECT client{};
    GetClientRect(m_output, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0)
        return false;
    HDC windowDC = GetDC(m_output);
    if (windowDC == nullptr)
        return false;
    m_memDC = CreateCompatibleDC(windowDC);
    m_backBuffer = m_memDC ? CreateCompatibleBitmap(windowDC, w, h) : nullptr;
    ReleaseDC(m_output, windowDC);
    if (m_memDC == nullptr || m_backBuffer == nullptr)
    {
        ClearResources();
        return false;
    }
    m_oldBackBuffer = SelectObject(m_memDC, m_backBuffer);
    SetBkMode(m_memDC, TRANSPARENT);
    ApplyPropertiesToDC();
    if (m_bitmapInfo == nullptr)
    {
        m_bitmapInfo = static_cast<BITMAPINFO*>(std::calloc(1, kBitmapInfoSize));
        if (m_bitmapInfo == nullptr)
            return false;
        m_bitmapInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    }
    return true;
}

void CPromoScript::ApplyPropertiesToDC()
{
    if (m_memDC == nullptr)
        return;
    if (m_font == nullptr || std::memcmp(&m_fontDesc, &m_fontInUse, sizeof m_fontDesc) != 0)
    {
        HFONT font = CreateFontIndirectA(&m_fontDesc);
        if (font != nullptr)
        {
            SelectObject(m_memDC, font);
            if (m_font)
                DeleteObject(m_font);
            m_font = font;
            m_fontInUse = m_fontDesc;
        }
    }
    SetTextColor(m_memDC, m_textColour);
    if (m_bgBrush == nullptr || m_bgColour != m_brushColour)
    {
        HBRUSH brush = CreateSolidBrush(m_bgColour);
        SelectObject(m_memDC, brush);
        if (m_bgBrush)
            DeleteObject(m_bgBrush);
        m_bgBrush = brush;
        m_brushColour = m_bgColour;
    }
}

void CPromoScript::ResetProperties()
{
    std::snprintf(m_fontDesc.lfFaceName, sizeof m_fontDesc.lfFaceName, "%s", "Arial");
    m_fontDesc.lfHeight = -14;
    m_fontDesc.lfWeight = FW_NORMAL;
    m_fontDesc.lfItalic = 0;
    m_fontDesc.lfUnderline = 0;
    m_horzAlign = m_vertAlign = 0;
    m_textFormat = DT_WORDBREAK | DT_NOPREFIX;
    m_bgColour = GetSysColor(COLOR_BTNFACE);
    m_textColour = GetSysColor(COLOR_BTNTEXT);
    m_leftMargin = m_topMargin = m_rightMargin = m_bottomMargin = 0;
    m_leftPct = m_topPct = m_rightPct = m_bottomPct = 0;
    m_ownerDrawBg = false;
    m_bgRefresh = 0;
    m_transitionTime = 0;
    m_transitionEffect = kEffectNone;
    m_transitionColour = 0;
}

bool CPromoScript::FrameTransitionSet() const
{
    return m_transitionTime > 0 && m_transitionEffect >= kEffectColorFade;
}

void CPromoScript::ExecuteNextStep()
{
    m_clearPausePending = false;
    m_waitingForNotify = false;
    m_solidSourceMade = false;
    m_destCaptured = false;
    m_transitionStart = 0;
    StopTimer(m_mainTimer);
    StopTimer(m_transitionTimer);
    if (m_transitionBrush)
        DeleteObject(m_transitionBrush);
    m_transitionBrush = nullptr;

    char text[kTextSize];
    if (!IsWindow(m_output) || !GetNextTextBuffer(text))
        return;
    ConvertEscapes(text, sizeof text);

    char section[300];
    std::snprintf(section, sizeof section, "%s.%d", m_currentScript, m_step);
    char key[64];
    char value[kTextSize];
    m_wait = m_defaultWait;
    if (m_reader.GetString(section, "wait", "", value, sizeof value) && StringIsNumericA(value) && atoi(value) >= 0)
        m_wait = static_cast<DWORD>(atoi(value));
    std::snprintf(key, sizeof key, "wait.%d", m_subStep);
    m_reader.GetString(section, key, "", value, sizeof value);
    if (EqualNoCase(value, "notify"))
        m_waitingForNotify = true;
    else if (StringIsNumericA(value) && atoi(value) >= 0)
        m_wait = static_cast<DWORD>(atoi(value));

    char previousBackground[260];
    std::snprintf(previousBackground, sizeof previousBackground, "%s", m_bgName);
    m_bgName[0] = 0;
    ResetProperties();

    char style[300];
    LoadCurrentTextProperties("general", 0);
    m_reader.GetString(section, "style", "", value, sizeof value);
    if (value[0] != 0)
    {
        std::snprintf(style, sizeof style, "style.%.255s", value);
        LoadCurrentTextProperties(style, 0);
    }
    LoadCurrentTextProperties(section, 0);
    std::snprintf(key, sizeof key, "style.%d", m_subStep);
    m_reader.GetString(section, key, "", value, sizeof value);
    if (value[0] != 0)
    {
        std::snprintf(style, sizeof style, "style.%.255s", value);
        LoadCurrentTextProperties(style, 0);
    }
    LoadCurrentTextProperties(section, m_subStep);
    ApplyPropertiesToDC();

    m_currentClearPause = m_clearPause;
    m_pending[0] = 0;
    if (m_transitionTime > 0 && m_transitionEffect == kEffectPerCharDelay)
        std::snprintf(m_pending, sizeof m_pending, "%s", text);

    std::snprintf(key, sizeof key, "clear.%d", m_subStep);
    m_reader.GetString(section, key, "", value, sizeof value);
    if (std::strcmp(value, "1") == 0 || m_subStep == 1)
    {
        if (DoingPerCharDelay())
            m_panelText[0] = 0;
        else
            std::snprintf(m_panelText, sizeof m_panelText, "%s", text);
        if (m_currentClearPause > 0)
            m_clearPausePending = true;
    }
    else if (!DoingPerCharDelay() && std::strlen(m_panelText) + std::strlen(text) < kPanelSize)
        std::strcat(m_panelText, text);

    if (strcasecmp(previousBackground, m_bgName) != 0)
    {
        m_bgStartTick = 0;
        m_refreshCount = 0;
        StopTimer(m_refreshTimer);
    }
    LaunchCurrentStep();
}

void CPromoScript::LaunchCurrentStep()
{
    StopTimer(m_mainTimer);
    if (!m_waitingForNotify && !FrameTransitionSet())
        ActivateMainTimer();
    InvalidateRect(m_output, nullptr, FALSE);
}

void CPromoScript::ActivateMainTimer()
{
    DWORD interval = m_clearPausePending ? m_currentClearPause : m_wait;
    m_lastCharacter = false;
    if (m_transitionTime > 0 && DoingPerCharDelay())
    {
        interval = static_cast<DWORD>(m_transitionTime);
        m_lastCharacter = std::strlen(m_pending) == 1;
    }
    StopTimer(m_mainTimer);
    m_mainTimer = SetTimer(nullptr, 0, interval, &CPromoScript::TimerProc);
}

void CPromoScript::TimerProc(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (gRunningPlayer != nullptr)
        gRunningPlayer->OnTimer(timer);
}

void CPromoScript::OnTimer(UINT_PTR timer)
{
    if (timer == 0)
        return;
    if (timer == m_refreshTimer)
    {
        ++m_refreshCount;
        InvalidateRect(m_output, nullptr, FALSE);
    }
    else if (timer == m_transitionTimer)
        InvalidateRect(m_output, nullptr, FALSE);
    else if (timer == m_mainTimer)
    {
        if (m_clearPausePending)
        {
            m_clearPausePending = false;
            LaunchCurrentStep();
        }
        else if (m_transitionTime <= 0 || (!DoingPerCharDelay() && !m_lastCharacter))
            ExecuteNextStep();
        else
            LaunchCurrentStep();
    }
}

// --- Painting ----------------------------------------------------------------

LRESULT CPromoScript::StaticWndFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CPromoScript*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return 0;
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT client{};
        GetClientRect(window, &client);
        if (self->m_memDC != nullptr)
        {
            self->OnPaint(client);
            BitBlt(dc, 0, 0, client.right, client.bottom, self->m_memDC, 0, 0, SRCCOPY);
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_NOTIFYFORMAT:
        return 1;
    case WM_SIZE:
    {
        // A new back buffer of the new size; the font and brush are made again.
        self->ClearResources();
        self->InitializePaintStuff();
        break;
    }
    default:
        break;
    }
    return self->m_prevProc ? CallWindowProcA(self->m_prevProc, window, message, wParam, lParam)
                            : DefWindowProcA(window, message, wParam, lParam);
}

int CPromoScript::MarginInEffect(int pixels, int percent, int extent) const
{
    return std::max(pixels, percent * extent / 100);
}

int CPromoScript::LeftMargin(const RECT* rect)
{
    RECT r{};
    if (rect == nullptr)
        GetClientRect(m_output, &r);
    else
        r = *rect;
    return MarginInEffect(m_leftMargin, m_leftPct, r.right);
}

int CPromoScript::RightMargin(const RECT* rect)
{
    RECT r{};
    if (rect == nullptr)
        GetClientRect(m_output, &r);
    else
        r = *rect;
    return MarginInEffect(m_rightMargin, m_rightPct, r.right);
}

int CPromoScript::TopMargin(const RECT* rect)
{
    RECT r{};
    if (rect == nullptr)
        GetClientRect(m_output, &r);
    else
        r = *rect;
    return MarginInEffect(m_topMargin, m_topPct, r.bottom);
}

int CPromoScript::BottomMargin(const RECT* rect)
{
    RECT r{};
    if (rect == nullptr)
        GetClientRect(m_output, &r);
    else
        r = *rect;
    return MarginInEffect(m_bottomMargin, m_bottomPct, r.bottom);
}

bool CPromoScript::EffectUsesPrevFrame() const
{
    switch (m_transitionEffect)
    {
    case kEffectFramesCrossfade:
    case kEffectFramesFade:
    case kEffectColorFramePop:
    case kEffectWipeLR:
    case kEffectWipeRL: return true;
    default: return false;
    }
}

bool CPromoScript::EffectUsesSolidColorSource() const
{
    switch (m_transitionEffect)
    {
    case kEffectColorFade:
    case kEffectColorRectOut:
    case kEffectColorRectIn:
    case kEffectColorWipeLR:
    case kEffectColorWipeRL: return true;
    default: return false;
    }
}

void CPromoScript::DeleteBitmaps()
{
    for (HBITMAP* b : {&m_srcBitmap, &m_dstBitmap, &m_workBitmap})
    {
        if (*b)
            DeleteObject(*b);
        *b = nullptr;
    }
    m_srcBits = m_dstBits = m_workBits = nullptr;
    m_bitmapWidth = m_bitmapHeight = 0;
}

bool CPromoScript::CreateBitmap()
{
    RECT client{};
    GetClientRect(m_output, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0 || m_bitmapInfo == nullptr)
        return false;
    if (w != m_bitmapWidth || h != m_bitmapHeight)
        DeleteBitmaps();
    BITMAPINFOHEADER& header = m_bitmapInfo->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(RowBytes(w) * h);
    auto make = [&](HBITMAP& bitmap, BYTE*& bits) {
        if (bitmap != nullptr)
            return true;
        void* memory = nullptr;
        bitmap = CreateDIBSection(nullptr, m_bitmapInfo, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = static_cast<BYTE*>(memory);
        if (bitmap == nullptr || bits == nullptr)
            return false;
        std::memset(bits, 0, header.biSizeImage);
        return true;
    };
    const bool ok = make(m_srcBitmap, m_srcBits) && make(m_dstBitmap, m_dstBits) && make(m_workBitmap, m_workBits);
    m_bitmapWidth = w;
    m_bitmapHeight = h;
    return ok;
}

bool CPromoScript::CreateSolidSourceBitmap(COLORREF colour)
{
    if (!CreateBitmap())
        return false;
    const int row = RowBytes(m_bitmapWidth);
    for (int y = 0; y < m_bitmapHeight; ++y)
    {
        BYTE* p = m_srcBits + static_cast<size_t>(y) * row;
        for (int x = 0; x < m_bitmapWidth; ++x, p += 3)
        {
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    }
    return true;
}

namespace
{
// Copies between the back buffer (in its memory DC) and a DIB section.
void CopyBitmap(HDC from, HBITMAP fromBitmap, HDC to, HBITMAP toBitmap, int w, int h)
{
    HDC work = CreateCompatibleDC(nullptr);
    if (work == nullptr)
        return;
    if (fromBitmap != nullptr)
    {
        HGDIOBJ old = SelectObject(work, fromBitmap);
        BitBlt(to, 0, 0, w, h, work, 0, 0, SRCCOPY);
        SelectObject(work, old);
    }
    else
    {
        HGDIOBJ old = SelectObject(work, toBitmap);
        BitBlt(work, 0, 0, w, h, from, 0, 0, SRCCOPY);
        SelectObject(work, old);
    }
    DeleteDC(work);
}
}

void CPromoScript::EndTransition()
{
    StopTimer(m_transitionTimer);
    m_transitionTime = 0;
    ActivateMainTimer();
}

void CPromoScript::OnPaint(const RECT& panel)
{
    if (m_memDC == nullptr)
        return;
    const bool frameTransition = FrameTransitionSet();
    if (frameTransition && m_transitionTimer == 0 && EffectUsesPrevFrame() && CreateBitmap())
        CopyBitmap(m_memDC, nullptr, nullptr, m_srcBitmap, m_bitmapWidth, m_bitmapHeight);

    ApplyPropertiesToDC();
    RECT textRect = panel;
    textRect.left += LeftMargin(&panel);
    textRect.top += TopMargin(&panel);
    textRect.right -= RightMargin(&panel);
    textRect.bottom -= BottomMargin(&panel);

    if (DoingPerCharDelay())
    {
        const size_t length = std::strlen(m_panelText);
        if (length + 1 < kPanelSize)
        {
            m_panelText[length] = m_pending[0];
            m_panelText[length + 1] = 0;
        }
        std::memmove(m_pending, m_pending + 1, std::strlen(m_pending));
    }

    if (m_vertAlign != 0)
    {
        RECT measured = panel;
        DrawTextA(m_memDC, m_panelText, -1, &measured, m_textFormat | DT_CALCRECT);
        const int h = measured.bottom - measured.top;
        if (m_vertAlign == 1)
            textRect.top = (textRect.bottom - h) / 2;
        else
        {
            TEXTMETRICA tm{};
            GetTextMetricsA(m_memDC, &tm);
            textRect.top = textRect.bottom - tm.tmHeight / 2 - h;
        }
        if (textRect.top < 0)
            textRect.top = 0;
    }

    FillRect(m_memDC, &panel, m_bgBrush);

    if (m_ownerDrawBg && m_backgroundHandler != nullptr)
    {
        const int saved = SaveDC(m_memDC);
        if (m_bgStartTick == 0)
            m_bgStartTick = Now();
        m_backgroundHandler(m_memDC, panel, m_bgName, Now() - m_bgStartTick, static_cast<unsigned>(m_refreshCount),
                            m_backgroundUserData);
        RestoreDC(m_memDC, saved);
        if (m_bgRefresh > 0 && m_refreshTimer == 0)
        {
            m_refreshTimer = SetTimer(nullptr, 0, static_cast<UINT>(m_bgRefresh), &CPromoScript::TimerProc);
            m_refreshCount = 0;
        }
    }

    const bool blank = m_clearPausePending && !m_waitingForNotify;
    if (!blank && !(frameTransition && m_destCaptured) && m_transitionTimer == 0)
    {
        RECT inner = textRect;
        inner.left += 2;
        inner.right -= 2;
        DrawTextA(m_memDC, m_panelText, -1, &inner, m_textFormat);
    }

    if (!frameTransition)
        return;
    bool ready = CreateBitmap();
    if (ready && EffectUsesSolidColorSource() && !m_solidSourceMade)
        m_solidSourceMade = ready = CreateSolidSourceBitmap(m_transitionColour);
    if (ready && !m_destCaptured)
    {
        CopyBitmap(m_memDC, nullptr, nullptr, m_dstBitmap, m_bitmapWidth, m_bitmapHeight);
        m_destCaptured = true;
    }
    if (!ready || m_srcBits == nullptr || m_dstBits == nullptr || m_workBits == nullptr)
    {
        EndTransition();
        return;
    }
    const DWORD now = Now();
    if (m_transitionStart == 0)
        m_transitionStart = now;
    long long p = static_cast<long long>(now - m_transitionStart) * 100 / m_transitionTime;
    if (p < 0)
        p = 0;
    const bool finished = p >= 100;
    if (finished)
        p = 100;
    ComposeFrame(static_cast<int>(p));
    CopyBitmap(nullptr, m_workBitmap, m_memDC, nullptr, m_bitmapWidth, m_bitmapHeight);
    if (finished)
        EndTransition();
    else if (m_transitionTimer == 0)
        m_transitionTimer = SetTimer(nullptr, 0, 5, &CPromoScript::TimerProc);
}

void CPromoScript::ComposeFrame(int p)
{
    const int w = m_bitmapWidth, h = m_bitmapHeight, row = RowBytes(w);
    const BYTE colour[3] = {GetBValue(m_transitionColour), GetGValue(m_transitionColour),
                            GetRValue(m_transitionColour)};
    // Centred rectangle for the rectangle effects (rows counted from the top).
    int rectW = 0, rectH = 0;
    if (m_transitionEffect == kEffectColorRectOut)
    {
        rectW = p * w / 100;
        rectH = p * h / 100;
    }
    else if (m_transitionEffect == kEffectColorRectIn)
    {
        rectW = (100 - p) * w / 100;
        rectH = (100 - p) * h / 100;
    }
    const int rectLeft = (w - rectW) / 2, rectTop = (h - rectH) / 2;
    const int wipe = p * w / 100;
    for (int y = 0; y < h; ++y)
    {
        const size_t offset = static_cast<size_t>(y) * row;
        const BYTE* src = m_srcBits + offset;
        const BYTE* dst = m_dstBits + offset;
        BYTE* out = m_workBits + offset;
        const int top = h - 1 - y; // DIB rows are bottom-up
        const bool rowInRect = top >= rectTop && top < rectTop + rectH;
        for (int x = 0; x < w; ++x)
        {
            const bool inRect = rowInRect && x >= rectLeft && x < rectLeft + rectW;
            for (int c = 0; c < 3; ++c)
            {
                const int i = x * 3 + c;
                int v = dst[i];
                switch (m_transitionEffect)
                {
                case kEffectColorFade:
                case kEffectFramesCrossfade: v = src[i] * (100 - p) / 100 + dst[i] * p / 100; break;
                case kEffectFramesFade:
                {
                    const int q = p <= 50 ? 2 * p : 200 - 2 * p;
                    const int base = p <= 50 ? src[i] : dst[i];
                    v = colour[c] * q / 100 + base * (100 - q) / 100;
                    break;
                }
                case kEffectColorFramePop: v = p < 100 ? colour[c] * p / 100 + src[i] * (100 - p) / 100 : dst[i]; break;
                case kEffectColorRectOut: v = inRect ? dst[i] : src[i]; break;
                case kEffectColorRectIn: v = inRect ? src[i] : dst[i]; break;
                case kEffectWipeLR:
                case kEffectColorWipeLR: v = x < wipe ? dst[i] : src[i]; break;
                case kEffectWipeRL:
                case kEffectColorWipeRL: v = x >= w - wipe ? dst[i] : src[i]; break;
                default: break;
                }
                out[i] = static_cast<BYTE>(v);
            }
        }
    }
}
