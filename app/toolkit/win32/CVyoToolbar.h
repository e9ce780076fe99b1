// A child window along an edge of its parent that lays out a strip of items
// in one or more rows: child controls, skinned buttons, plain texts and link
// texts that send a command when clicked.
#pragma once

#include "CWindowBase.h"

#include "imagetools/CImage.h"
#include "imagetools/Gradients.h"
#include "utilities/CDynArray.h"

#include <cstdint>

class CSkinnedButton;

struct TToolbarCreateParams
{
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    std::int32_t rowHeight = 36;
    HCURSOR linkCursor = nullptr;
    bool gradientFace = false;
    bool spreadItems = false;
};

// Item kinds: 0 link text, 2 skinned button, 4 plain text, others child windows.
enum TToolbarItemKind : std::int32_t
{
    kToolbarLink = 0,
    kToolbarSkinnedButton = 2,
    kToolbarComboBox = 3,
    kToolbarText = 4,
};
constexpr std::uint32_t kToolbarItemRight = 0x1;
constexpr std::uint32_t kToolbarItemCentred = 0x2;

struct TToolbarItem
{
    std::int32_t kind = kToolbarText;
    std::int32_t commandId = 0;
    HWND window = nullptr;
    char* text = nullptr;
    COLORREF textColour = 0;
    std::int32_t x = 0;
    std::int32_t textWidth = 0;
    std::int32_t textHeight = 0;
    HPEN underlinePen = nullptr;
    HFONT font = nullptr;
    HCURSOR cursor = nullptr;
    HWND commandWindow = nullptr;
    CSkinnedButton* button = nullptr; // owned; kind 2
    std::uint32_t flags = 0;
    std::int32_t row = 0;

    bool IsText() const { return kind == kToolbarLink || kind == kToolbarText; }
};

class CVyoToolbar : public CWindowBase
{
public:
    CVyoToolbar();
    ~CVyoToolbar() override;

    // True when the parent exists (also when the window itself cannot be made).
    virtual bool Create(const TToolbarCreateParams& params);
    bool AddWindow(HWND child, std::int32_t kind, std::int32_t row);
    bool AddText(const char* text, std::int32_t commandId, COLORREF colour, HFONT font, std::int32_t kind,
                 std::uint32_t flags, std::int32_t row);
    int GetRowHeight() const;
    RECT GetPlacementRect() const;
    // The item under the point (client coordinates), or null.
    TToolbarItem* ItemAtPoint(int x, int y) const;

    int OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnDrawItem(std::int32_t controlId, DRAWITEMSTRUCT* item) override;
    int OnLButtonDown(UINT keys, int x, int y) override;
    int OnLButtonUp(UINT keys, int x, int y) override;
    int OnMouseMove(UINT keys, int x, int y) override;
    int OnPaint(HDC dc, RECT* paintRect) override;
    void FillParent() override;

    // 0 along the top of the parent, 1 along the bottom, 2 filling it.
    void SetPlacement(int placement) { m_placement = placement; }
    void SetRowCount(int rows) { m_rowCount = rows > 0 ? rows : 1; }
    void SetLeftMargin(int margin) { m_leftMargin = margin; }
    int GetItemCount() const { return static_cast<int>(m_items.GetCount()); }
    TToolbarItem* GetItem(int index) const;
    CImage& FacePicture() { return m_face; }

private:
    int NextItemX(int row) const;
    int ItemWidth(const TToolbarItem& item) const;
    void PlaceItem(TToolbarItem& item, int x);
    void LayoutItems();
    void RenderFace();
    void MeasureText(TToolbarItem& item, HDC dc) const;

    CDynArray<TToolbarItem*> m_items{8};
    std::int32_t m_placement = 1;
    std::int32_t m_rowHeight = 36;
    HPEN m_lightPen = nullptr;
    HPEN m_shadowPen = nullptr;
    HCURSOR m_linkCursor = nullptr;
    std::int32_t m_leftMargin = 16;
    bool m_gradientFace = false;
    TColorGradientProperties m_gradient;
    CImage m_face;
    TToolbarCreateParams m_params;
    bool m_spreadItems = false;
    std::int32_t m_verticalSpacing = 3;
    std::int32_t m_rowCount = 1;
};
