#include "CImageViewWdo.h"

#include "ToolkitServices.h"

#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Fills a format from the language file with the picture's width and height
// texts and, when given, its bit depth. Only "%s", "%s" and then an integer
// conversion are taken, in that order; any other conversion is shown as it
// stands, so a bad text never reads arguments that are not there.
std::string FillTitleFormat(const char* format, const char* widthText, const char* heightText, const int* bitDepth)
{
    std::string out;
    int next = 0; // 0 width, 1 height, 2 bit depth
    for (const char* p = format; *p;)
    {
        if (*p != '%')
        {
            out += *p++;
            continue;
        }
        if (p[1] == '%')
        {
            out += '%';
            p += 2;
            continue;
        }
        const char* start = p++;
        p = SkipPrintfFlagsWidthPrecision(p);
        const char conversion = *p;
        if (conversion == 0)
        {
            out.append(start);
            break;
        }
        ++p;
        const std::string directive(start, p);
        char piece[256];
        if (conversion == 's' && next < 2)
        {
            std::snprintf(piece, sizeof piece, directive.c_str(), next == 0 ? widthText : heightText);
            out += piece;
            ++next;
        }
        else if ((conversion == 'd' || conversion == 'i' || conversion == 'u') && next == 2 && bitDepth)
        {
            std::snprintf(piece, sizeof piece, directive.c_str(), *bitDepth);
            out += piece;
            ++next;
        }
        else
            out += directive;
    }
    return out;
}

const char* FilePart(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}
}

CImageViewWdo::CImageViewWdo()
{
    m_eraseFlag = 0;
}

CImageViewWdo::~CImageViewWdo()
{
    m_picture.Delete(true, true, true, true);
}

bool CImageViewWdo::OpenAndShow(HINSTANCE instance, HWND parent, const char* path, const char* titleFormat,
                                char thousandsSeparator)
{
    if (path == nullptr || !m_picture.Open(path, nullptr, true))
        return false;
    return Create(instance, parent, titleFormat, thousandsSeparator, path, true, true);
}

SIZE CImageViewWdo::FrameSize() const
{
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, m_style, FALSE, m_exStyle);
    return SIZE{m_picture.Width() + (frame.right - frame.left + 1), m_picture.Height() + (frame.bottom - frame.top + 1)};
}

bool CImageViewWdo::Create(HINSTANCE instance, HWND parent, const char* titleFormat, char thousandsSeparator,
                           const char* path, bool allowMaximizeBox, bool showBitDepth)
{
    if (!m_picture.IsValid())
        return false;
    if (instance == nullptr && parent)
        instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    if (instance == nullptr)
        instance = GetModuleHandleA(nullptr);
    if (m_picture.IsVectorImage())
        m_eraseFlag = 1;
    if (m_picture.BitsPerPixel() == 32)
        m_picture.FlattenAlphaChannel(m_picture.AverageBrightness(nullptr) > 0.5f ? 0x000000 : 0xFFFFFF);

    CWindowBase::RegisterWindowClass(instance, "ImageViewClass", nullptr, COLOR_WINDOW, 0,
                                     LoadCursorA(nullptr, IDC_ARROW), nullptr);

    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, m_style, FALSE, m_exStyle);
    const int frameWidth = m_picture.Width() + (frame.right - frame.left);
    const int frameHeight = m_picture.Height() + (frame.bottom - frame.top);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int workWidth = work.right - work.left + 1, workHeight = work.bottom - work.top + 1;
    if (allowMaximizeBox && frameWidth >= workWidth && frameHeight >= workHeight)
        m_style |= WS_MAXIMIZEBOX;
    const int width = std::max(0, std::min(frameWidth, workWidth - 64));
    const int height = std::max(0, std::min(frameHeight, workHeight - 64));
    const int x = (workWidth - width) / 2, y = (workHeight - height) / 2;

    std::string title = path ? FilePart(path) : "";
    if (title.size() > 519)
        title.resize(519);
    if (titleFormat && *titleFormat)
    {
        char widthText[32], heightText[32];
        pvtk::FormatNumberWithSeparators(static_cast<std::uint64_t>(m_picture.Width()), widthText, thousandsSeparator);
        pvtk::FormatNumberWithSeparators(static_cast<std::uint64_t>(m_picture.Height()), heightText,
                                         thousandsSeparator);
        const int depth = m_picture.BitsPerPixel();
        title += ": " + FillTitleFormat(titleFormat, widthText, heightText, showBitDepth ? &depth : nullptr);
    }

    if (CWindowBase::Create(m_exStyle, "ImageViewClass", title.c_str(), m_style, x, y, width, height, parent, nullptr,
                            instance) == nullptr)
        return false;
    pvtk::CenterWindow(m_hWnd, parent, true, true, true, false);
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    return true;
}

int CImageViewWdo::Scroll(int bar, int code, int position)
{
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const bool horizontal = bar == SB_HORZ;
    const int clientExtent = horizontal ? client.right - client.left : client.bottom - client.top;
    const int pictureExtent = horizontal ? m_picture.Width() : m_picture.Height();
    std::int32_t& offset = horizontal ? m_horizontalOffset : m_verticalOffset;
    // A picture smaller than the window cannot be scrolled at all.
    const int maximum = std::max(0, pictureExtent - clientExtent + 1);
    int requested = offset;
    switch (code)
    {
    case SB_LINEUP:
        requested = offset - 32;
        break;
    case SB_LINEDOWN:
        requested = offset + 32;
        break;
    case SB_PAGEUP:
        requested = offset - clientExtent;
        break;
    case SB_PAGEDOWN:
        requested = offset + clientExtent;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        requested = position & 0xFFFF;
        break;
    case SB_TOP:
        requested = 0;
        break;
    case SB_BOTTOM:
        requested = maximum;
        break;
    default:
        return 1;
    }
    requested = std::min(std::max(requested, 0), maximum);
    if (requested != offset)
    {
        offset = requested;
        SetScrollPos(m_hWnd, bar, offset, TRUE);
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return 1;
}

int CImageViewWdo::OnHScroll(int code, int position, HWND)
{
    return Scroll(SB_HORZ, code, position);
}

int CImageViewWdo::OnVScroll(int code, int position, HWND)
{
    return Scroll(SB_VERT, code, position);
}

int CImageViewWdo::OnNcDestroy()
{
    delete this;
    return 1;
}

int CImageViewWdo::OnPaint(HDC dc, RECT* paintRect)
{
    if (m_picture.IsVectorImage() && paintRect)
        PatBlt(dc, paintRect->left, paintRect->top, paintRect->right - paintRect->left + 1,
               paintRect->bottom - paintRect->top + 1, WHITENESS);
    const int w = m_picture.Width(), h = m_picture.Height();
    const RECT source{m_horizontalOffset, m_verticalOffset, w - 1, h - 1};
    const RECT dest{0, 0, w - m_horizontalOffset - 1, h - m_verticalOffset - 1};
    m_picture.DrawSection(dc, dest, source);
    return 1;
}

int CImageViewWdo::OnSize(int type, int width, int height)
{
    if (m_hWnd == nullptr)
        return 0;
    if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED)
        return 1;
    const bool wasHorizontal = m_horizontalBarNeeded, wasVertical = m_verticalBarNeeded;
    m_horizontalBarNeeded = m_verticalBarNeeded = false;
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    const int windowWidth = window.right - window.left + 1, windowHeight = window.bottom - window.top + 1;
    const SIZE frame = FrameSize();
    m_horizontalBarNeeded = windowWidth < frame.cx;
    m_verticalBarNeeded = windowHeight < frame.cy;
    if (m_horizontalBarNeeded && !m_verticalBarNeeded)
        m_verticalBarNeeded = windowHeight < frame.cy + GetSystemMetrics(SM_CYHSCROLL);
    if (m_verticalBarNeeded && !m_horizontalBarNeeded)
        m_horizontalBarNeeded = windowWidth < frame.cx + GetSystemMetrics(SM_CXVSCROLL);

    // The system clears what the picture does not cover, with the class brush.
    m_eraseFlag = 0;
    if (width > m_picture.Width() || height > m_picture.Height())
        InvalidateRect(m_hWnd, nullptr, TRUE);

    if (wasHorizontal != m_horizontalBarNeeded || wasVertical != m_verticalBarNeeded)
    {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE));
        style = m_horizontalBarNeeded ? (style | WS_HSCROLL) : (style & ~static_cast<DWORD>(WS_HSCROLL));
        style = m_verticalBarNeeded ? (style | WS_VSCROLL) : (style & ~static_cast<DWORD>(WS_VSCROLL));
        if (!m_horizontalBarNeeded)
        {
            m_horizontalBarShown = false;
            m_horizontalOffset = 0;
        }
        if (!m_verticalBarNeeded)
        {
            m_verticalBarShown = false;
            m_verticalOffset = 0;
        }
        SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        RECT now{};
        GetWindowRect(m_hWnd, &now);
        if (HWND parent = GetParent(m_hWnd); parent && (style & WS_CHILD))
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
        MoveWindow(m_hWnd, now.left, now.top, now.right - now.left, now.bottom - now.top, TRUE);
        UpdateWindow(m_hWnd);
    }
    if (!m_horizontalBarNeeded && !m_verticalBarNeeded)
        return 1;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    auto setBar = [&](int bar, bool needed, int pictureExtent, int page, bool& shown, std::int32_t& offset) {
        if (!needed)
        {
            offset = 0;
            return;
        }
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = pictureExtent;
        info.nPage = static_cast<UINT>(std::max(0, page));
        SetScrollInfo(m_hWnd, bar, &info, TRUE);
        if (!shown)
        {
            shown = true;
            ShowScrollBar(m_hWnd, bar, TRUE);
        }
    };
    setBar(SB_HORZ, m_horizontalBarNeeded, m_picture.Width(), client.right - client.left, m_horizontalBarShown,
           m_horizontalOffset);
    setBar(SB_VERT, m_verticalBarNeeded, m_picture.Height(), client.bottom - client.top, m_verticalBarShown,
           m_verticalOffset);
    return 1;
}

int CImageViewWdo::OnSizing(int edge, RECT* rect)
{
    if (rect == nullptr)
        return 0;
    const SIZE frame = FrameSize();
    const int w = rect->right - rect->left + 1, h = rect->bottom - rect->top + 1;
    const int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
    if (h < frame.cy && w > frame.cx + cxv)
        rect->right = rect->left - 1 + cxv + frame.cx;
    if (h >= frame.cy && w > frame.cx)
        rect->right = rect->left + frame.cx - 1;
    if (w < frame.cx && h > frame.cy + cyh)
        rect->bottom = rect->top - 1 + cyh + frame.cy;
    if (w >= frame.cx && h > frame.cy)
        rect->bottom = rect->top + frame.cy - 1;
    return 1;
}
