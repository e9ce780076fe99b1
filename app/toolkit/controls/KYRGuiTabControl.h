// Container controls: the tab control (a strip of tab buttons over a body
// showing one page of template controls at a time, the shown page's controls
// in the dialog's tab order) and the group box (a frame with its caption set
// into the top edge).
#pragma once

#include "controls/KYRGuiControl.h"
#include "dialogs/DialogControls.h"
#include "utilities/CMyArrayList.h"
#include "utilities/Observer.h"

#include "platform/win32/wingdi.h"

class GuiButton;
class GuiTextPanel;
class GuiTexturePanel;

constexpr int kTabStripHeight = 29;
constexpr int kTabOrderPageOffset = 10000;

class KYRGuiTabControl : public KYRGuiObject, public Observer, public Observable
{
public:
    KYRGuiTabControl(int width, int height, const char* skinPrefix, Observer* observer, KYRGuiObject* tabOrderOwner);
    ~KYRGuiTabControl() override;

    int AddPage(const char* captionKey, const char* tooltipKey, int resourceId);
    GuiTexturePanel* GetPageBody(int page) const;
    KYRGuiObject* GetPageControl(int page, int controlId) const;
    GuiButton* GetTabButton(int page) const;
    int GetPageCount() const { return m_pages.NumNodes(); }
    int GetCurrentPage() const { return m_currentPage; }
    void SetPageControlText(int page, int controlId, const char* text);
    void SetPageControlTextByKey(int page, int controlId, const char* key, int maximumLength);
    // Adds a control of the owner's making to a page (pages filled in code rather than from a template).
    void AddPageControl(int page, KYRGuiObject* control, int controlId, int x, int y);
    void SelectPage(int page);
    // The dialog that observes the page controls and owns the tab order (when made by a factory).
    void SetOwners(Observer* observer, KYRGuiObject* tabOrderOwner)
    {
        m_observer = observer;
        m_tabOrderOwner = tabOrderOwner;
    }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    struct Page
    {
        GuiButton* button = nullptr;
        GuiTexturePanel* body = nullptr;
        CMyArrayList controls{10};
    };
    Page* PageAt(int page) const;
    std::string Name(const char* format) const;

    char m_prefix[256] = {};
    CMyArrayList m_pages{10};
    GuiTexturePanel* m_strip = nullptr;
    GuiTexturePanel* m_body = nullptr;
    int m_currentPage = -1;
    int m_tabWidth = 85;
    Observer* m_observer;
    KYRGuiObject* m_tabOrderOwner;
};

class GuiGroupBox : public KYRGuiObject, public DialogControl
{
public:
    GuiGroupBox(int width, int height, const char* caption, COLORREF outline, int captionIndent);
    ~GuiGroupBox() override;

    void SetText(const char* text);
    RECT GetInnerRect(int margin, bool inParent) const;
    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;
    GuiTextPanel* GetLabel() const { return m_label.get(); }

    void SetControlText(const char* text) override { SetText(text); }
    int GetControlText(char* buffer, int length) const override;

private:
    std::unique_ptr<GuiTextPanel> m_label;
    juce::Colour m_outline;
    int m_indent;
};
