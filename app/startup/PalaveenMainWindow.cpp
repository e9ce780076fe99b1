#include "PalaveenMainWindow.h"
#include "ProgramClipboard.h"
#include "ProgramPluginSafety.h"

#include "CommandArguments.h"
#include "CommandStates.h"
#include "DetailsPanel.h"
#include "ProgramDetailsPages.h"
#include "KeyRouting.h"
#include "LogArchive.h"
#include "ProgramEditing.h"
#include "ProgramEditingEffectWindows.h"
#include "ProgramClipHosts.h"
#include "ProgramPreferences.h"
#include "StartProjectDialog.h"
#include "StartupContinuation.h"
#include "StartupHelpers.h"
#include "UndoSets.h"

#include "CProject.h"
#include "ProjectFileIO.h"
#include "ProjectLayout.h"
#include "CommandLineSwitches.h"
#include "tonehub/effects/EffectsFactory.h"

#include "dialogs/KYRGuiDialog.h"
#include "display/DisplayHelpers.h"
#include "object/KYRGuiObject.h"

#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "platform/win32/juce_bridge.h"
#include "utilities/CUndoMgr.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"

#include <cstdarg>
#include <cstdio>
#include <functional>

PalaveenMainWindow* g_pMainWindow = nullptr;

std::string LoadLocalText(const char* key)
{
    return LoadKeyText(key, true);
}

namespace
{
constexpr int kStatusBarHeight = 24;

std::string Text(const char* key) { return LoadLocalText(key); }

juce::String JuceText(const char* key) { return juce::String::fromUTF8(Text(key).c_str()); }

// Button captions lose their mnemonic markers.
juce::String ButtonText(const char* key) { return juce::String::fromUTF8(pvcmd::StripMnemonics(Text(key)).c_str()); }
}

void SetInterfaceScale(int percent)
{
    if (!pvcmd::IsAcceptedInterfaceScale(percent))
        return;
    const float scale = static_cast<float>(percent) * 0.01f;
    if (scale <= 0.0f)
        return;
    juce::Desktop::getInstance().setGlobalScaleFactor(scale);
    pvstart::Prefs().palaveenScale = percent;
    LogFmtA("Setting Palaveen scale to %d pct", percent);
}

int ShowMessageBoxByKey(const char* textKey, const char* titleKey, unsigned flags, const std::string& text)
{
    const std::string body = text.empty() ? Text(textKey) : text;
    LogFmtA("Message box %s / %s", titleKey, textKey);
    const unsigned buttons = flags & 0x0F;
    const bool question = buttons == 4;
    const auto icon = (flags & 0xF0) == 16   ? juce::MessageBoxIconType::WarningIcon
                      : (flags & 0xF0) == 48 ? juce::MessageBoxIconType::WarningIcon
                      : (flags & 0xF0) == 32 ? juce::MessageBoxIconType::QuestionIcon
                                             : juce::MessageBoxIconType::InfoIcon;
    if (buttons == 3)
    {
        // Yes, No, Cancel: 6, 7, 2 as message boxes answer.
        const int answer = juce::AlertWindow::showYesNoCancelBox(icon, JuceText(titleKey),
                                                                 juce::String::fromUTF8(body.c_str()), ButtonText("Yes"),
                                                                 ButtonText("No"), ButtonText("Cancel"), nullptr, nullptr);
        return answer == 1 ? 6 : answer == 2 ? 7 : 2;
    }
    if (question)
    {
        const bool yes = juce::AlertWindow::showOkCancelBox(icon, JuceText(titleKey),
                                                            juce::String::fromUTF8(body.c_str()), ButtonText("Yes"),
                                                            ButtonText("No"), nullptr, nullptr);
        return yes ? 6 : 7;
    }
    juce::AlertWindow::showMessageBox(icon, JuceText(titleKey), juce::String::fromUTF8(body.c_str()), ButtonText("OK"));
    return 1;
}

namespace
{
std::string FormatKey(const char* key, va_list args)
{
    char format[2048];
    MyLoadString(key, format, sizeof format, nullptr, true);
    char text[4096];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}
}

std::string LoadTextFmt(const char* key, ...)
{
    va_list args;
    va_start(args, key);
    std::string text = FormatKey(key, args);
    va_end(args);
    return text;
}

int ShowMessageBoxByKeyFmt(const char* textKey, const char* titleKey, unsigned flags, ...)
{
    va_list args;
    va_start(args, flags);
    const std::string text = FormatKey(textKey, args);
    va_end(args);
    return ShowMessageBoxByKey(textKey, titleKey, flags, text);
}


class PalaveenMainWindow::StatusBar : public juce::Component
{
public:
    StatusBar() { setName("status bar"); }
    void SetText(const juce::String& text)
    {
        m_text = text;
        repaint();
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff17191d));
        g.setColour(juce::Colour(0xffaab2bd));
        g.setFont(12.0f);
        g.drawText(m_text, 8, 0, getWidth() - 16, getHeight(), juce::Justification::centredLeft);
    }

private:
    juce::String m_text;
};

// The root object of the main window: it knows its window and lays the
// window's parts out whenever its size changes.
class MainWindowContentComponent : public KYRGuiObject
{
public:
    explicit MainWindowContentComponent(PalaveenMainWindow& owner) : m_owner(owner)
    {
        setName("main window content component");
    }

    int GetWidth() const override { return getWidth(); }
    int GetHeight() const override { return getHeight(); }
    KYRGuiWindowBase* GetWindow() const override { return &m_owner; }
    KYRGuiWindowBase* GetHostWindow() const override { return &m_owner; }
    HWND GetWindowHandle() const override { return m_owner.GetHwnd(); }

    void resized() override
    {
        m_lastX = getX();
        m_lastY = getY();
        m_lastWidth = getWidth();
        m_lastHeight = getHeight();
        const juce::BorderSize<int> border = m_owner.getContentComponentBorder();
        m_owner.LayoutContent(getWidth() - border.getLeftAndRight(), getHeight() - border.getTopAndBottom());
    }

private:
    PalaveenMainWindow& m_owner;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};

// Routes the keys of a top-level window through the one decision function.
class PalaveenMainWindow::KeyRouter : public juce::KeyListener, private pvkeys::IKeyServices
{
public:
    explicit KeyRouter(PalaveenMainWindow& owner) : m_owner(owner) {}

    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        pvkeys::KeyFacts facts;
        facts.message = pvkeys::KeyMessage::KeyDown;
        facts.virtualKey = key.getKeyCode() == juce::KeyPress::spaceKey ? pvkeys::kVkSpace : key.getKeyCode();
        facts.ctrlDown = key.getModifiers().isCtrlDown();
        facts.shiftDown = key.getModifiers().isShiftDown();
        juce::Component* focus = juce::Component::getCurrentlyFocusedComponent();
        facts.focusIsTextEditor = dynamic_cast<juce::TextEditor*>(focus) != nullptr;
        facts.focusClassName = facts.focusIsTextEditor ? "Edit" : "KYRGuiWindow";
        facts.focusIsToolkitWindow = !facts.focusIsTextEditor;
        facts.focusHasParent = focus != nullptr && focus != &m_owner;
        facts.focusIsMainWindow = focus == nullptr || focus == &m_owner;
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            facts.modalFrontIsLabelOrTextEditor =
                dynamic_cast<juce::Label*>(modal) != nullptr || dynamic_cast<juce::TextEditor*>(modal) != nullptr;
        const pvkeys::KeyDecision decision = pvkeys::RouteKey(facts, *this);
        switch (decision.action)
        {
        case pvkeys::KeyAction::RunCommand:
            m_owner.HandleCommand(decision.command, pvcmd::InvocationMethod::KeyPress);
            return true;
        case pvkeys::KeyAction::Swallow:
            return true;
        case pvkeys::KeyAction::Dispatch:
        default:
            return false;
        }
    }

private:
    // Musical typing, plug-in editors and MIDI-learn key mappings take no keys
    // until their subsystems exist.
    bool MusicalTypingHandleKey(bool, int) override { return false; }
    bool OfferToEffectDialog(bool, int) override { return false; }
    bool MidiMappingMatchesKey(int, bool, bool) override { return false; }

    PalaveenMainWindow& m_owner;
};

// The menu bar: one menu per command category of the eight menus, each
// command in registration order, greyed and ticked by the command states.
// Choices come back as "MenuItemSelected:<id>".
class PalaveenMainWindow::MenuBar : public juce::MenuBarModel, public juce::ActionBroadcaster
{
public:
    explicit MenuBar(PalaveenMainWindow& owner) : m_owner(owner) {}

    juce::StringArray getMenuBarNames() override
    {
        juce::StringArray names;
        for (const char* key : kMenuKeys)
            names.add(juce::String::fromUTF8(pvcmd::StripMnemonics(LoadLocalText(key)).c_str()));
        return names;
    }

    juce::PopupMenu getMenuForIndex(int index, const juce::String&) override
    {
        juce::PopupMenu menu;
        if (index < 0 || index >= static_cast<int>(std::size(kMenuKeys)))
            return menu;
        const std::string category = kMenuKeys[index];
        const pvcmd::CommandStateFacts facts = m_owner.GatherCommandFacts();
        std::vector<std::string> reasons;
        for (int i = 0; i < pvcmd::kNumRegisteredCommands; ++i)
        {
            const int id = pvcmd::kRegistrationOrder[i];
            const char* key = pvcmd::GetCommandCategoryKey(id);
            if (key == nullptr || category != key ||
                (pvcmd::GetFixedCommandFlags(id) & pvcmd::kFlagHiddenFromKeyEditor) != 0)
                continue;
            juce::ApplicationCommandInfo info(id);
            m_owner.getCommandInfo(id, info);
            menu.addItem(id, info.shortName, pvcmd::IsCommandEnabled(id, facts), pvcmd::IsCommandTicked(id, facts));
            if (const char* reason = pvcmd::GetCommandUnavailableReason(id))
                if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
                    reasons.push_back(reason);
        }
        // Why the greyed commands cannot run.
        if (!reasons.empty())
            menu.addSeparator();
        for (const std::string& reason : reasons)
            menu.addSectionHeader(juce::String::fromUTF8(LoadLocalText(reason.c_str()).c_str()));
        return menu;
    }

    void menuItemSelected(int id, int) override { sendActionMessage("MenuItemSelected:" + juce::String(id)); }

private:
    static constexpr const char* kMenuKeys[] = {"FileMenu", "EditMenu", "MixMenu", "TrackMenu",
                                                "SoundMenu", "VideoMenu", "ViewMenu", "HelpMenu"};
    PalaveenMainWindow& m_owner;
};

PalaveenMainWindow::PalaveenMainWindow(CProject& project, const pvcmd::CommandTexts& texts)
    : juce::DocumentWindow("Palaveen", juce::Colour(0xff1e2126), juce::DocumentWindow::allButtons, true),
      m_project(project), m_texts(texts), m_dispatcher(*this),
      m_fileActivity([this](bool active) { ShowFileActivity(active); })
{
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    m_commandManager.registerAllCommandsForTarget(this);
    m_commandManager.setFirstCommandTarget(this);
    addKeyListener(m_commandManager.getKeyMappings());
    m_pKeyRouter = std::make_unique<KeyRouter>(*this);
    addKeyListener(m_pKeyRouter.get());
    m_pMenuBarModel = std::make_unique<MenuBar>(*this);
    m_pMenuBarModel->addActionListener(this);
    addActionListener(this);
    setMenuBar(m_pMenuBarModel.get(), 24);
    UpdateResizeLimits();
}

void PalaveenMainWindow::actionListenerCallback(const juce::String& message)
{
    if (message == "mainWndActiveWindowStatusChanged")
    {
        m_project.SetFocusedPane(m_project.GetFocusedPane());
        return;
    }
    if (message == "UpdateResizeLimits")
    {
        UpdateResizeLimits();
        return;
    }
    if (message == CEffectWindowQueue::kActionMessage)
    {
        if (CProgramEffectWindows* windows = CProgramEffectWindows::Current())
            windows->ProcessQueue();
        return;
    }
    if (!message.startsWith("MenuItemSelected:"))
        return;
    const juce::String digits = message.fromFirstOccurrenceOf(":", false, false);
    if (digits.isEmpty() || !digits.containsOnly("0123456789"))
        return;
    HandleCommand(digits.getIntValue(), pvcmd::InvocationMethod::Menu);
}

PalaveenMainWindow::~PalaveenMainWindow()
{
    m_bDestroying = true;
    for (int timer : {kRepaintTimer, kGarbageTimer, kQuitPollTimer})
        stopTimer(timer);
    cancelPendingUpdate();
    removeKeyListener(m_pKeyRouter.get());
    removeKeyListener(m_commandManager.getKeyMappings());
    removeActionListener(this);
    setMenuBar(nullptr);
    if (m_pMenuBarModel)
        m_pMenuBarModel->removeActionListener(this);
    m_pMenuBarModel.reset();
    m_pFileActivityBlocker.reset();
    clearContentComponent();
    if (m_pContent)
        m_pContent->removeAllChildren();
    m_pDetailsView.reset();
    m_pProjectPageHost.reset();
    if (pvmodel::ClipStatusBarHost* clipStatus = pvmodel::InstalledClipStatusBar())
        clipStatus->Detach();
    m_pStatusBar.reset();
    if (GetHoverObject() != nullptr && m_pContent != nullptr &&
        (GetHoverObject() == m_pContent.get() || m_pContent->isParentOf(GetHoverObject())))
        SetHoverObject(nullptr);
    m_pContent.reset();
    if (m_wrappedHandle != nullptr)
        ::DestroyWindow(m_wrappedHandle);
}

bool PalaveenMainWindow::Init()
{
    Log("PalaveenMainWindow::Init() - enter");
    SetInterfaceScale(pvstart::Prefs().palaveenScale);

    if (!PrepareWindowBounds())
        return false;
    const juce::Rectangle<int> bounds = getBounds();
    UpdateTitle();

    m_pStatusBar = std::make_unique<StatusBar>();
    if (pvmodel::ClipStatusBarHost* clipStatus = pvmodel::InstalledClipStatusBar())
        clipStatus->Attach(*m_pStatusBar, [this](const juce::String& text) { SetStatusText(text); },
                           [this](bool on) { SetFileActivity(on); });
    Log("PalaveenMainWindow::Init() - 1");
    if (!m_project.Initialize(bounds.getWidth(), bounds.getHeight()))
        return false;
    Log("PalaveenMainWindow::Init() - 2");
    m_pProjectPageHost = std::make_unique<CProjectPageHost>(&m_project, [this] { return isActiveWindow(); });
    m_pProjectPageHost->confirmRevert = [](const std::string& backup) {
        return ShowMessageBoxByKeyFmt("Revert_ConfirmBody", "Revert_Title", 36, backup.c_str()) == 6;
    };
    m_pProjectPageHost->reportRevertFailure = [](const std::string& error) {
        ShowMessageBoxByKeyFmt("Revert_FailedBody", "Revert_Title", 48, error.c_str());
    };
    DetailsPanelHooks detailsHooks;
    detailsHooks.ownerWindow = [this] { return GetNativeWindow(); };
    detailsHooks.relayout = [this] {
        if (m_pContent != nullptr)
            LayoutContent(m_pContent->getWidth(), m_pContent->getHeight());
    };
    detailsHooks.arrangement = [this]() -> juce::Component* { return &m_project; };
    detailsHooks.setSplitHeight = [this](int height) { SetDetailsSplitPosition(height, false); };
    detailsHooks.firstSelectedClip = [this]() -> const IEditorViewClip* {
        const auto& clips = m_project.GetSelectedClips();
        return clips.empty() ? nullptr : clips.front();
    };
    detailsHooks.focusPane = [this](int pane) {
        if (pane != 1 || m_project.GetFocusedPane() != 1 || !isActiveWindow())
            m_project.SetFocusedPane(pane, pane == 0);
    };
    detailsHooks.arrangementDockRects = [this](const std::string& pane) { return m_project.AddDockRects(pane); };
    detailsHooks.rememberUndocked = [](const std::string& pane, bool undocked) {
        pvstart::ProgramPreferences& prefs = pvstart::Prefs();
        if (pane == "DetailsContainer" || pane == "ProjectTab")
            (pane == "DetailsContainer" ? prefs.bDetailsContainerUndocked : prefs.bProjectTabUndocked) = undocked;
    };
    FillDetailsPageHooks(detailsHooks, m_project, [](const std::string& error) {
        ShowMessageBoxByKeyFmt("Library_ImportFailed", "Details_Library", 48, error.c_str());
    });
    m_pDetailsView = std::make_unique<CDetailsPanel>(m_details, *m_pProjectPageHost, std::move(detailsHooks));
    if (!m_pDetailsView->Init(bounds.getWidth()))
        return false;
    Log("PalaveenMainWindow::Init() - 3");
    m_pContent = std::make_unique<MainWindowContentComponent>(*this);
    m_pContent->addAndMakeVisible(m_project);
    m_pContent->addAndMakeVisible(*m_pDetailsView);
    m_pContent->addAndMakeVisible(*m_pStatusBar);
    m_pContent->setSize(bounds.getWidth(), std::max(800, GetMinimumHeight()));
    setContentNonOwned(m_pContent.get(), false);
    Log("PalaveenMainWindow::Init() - 4");
    m_pStatusBar->SetText(JuceText("Status_Ready"));
    Log("PalaveenMainWindow::Init() - 5");
    setVisible(true);
    toFront(true);
    Log("PalaveenMainWindow::Init() - 6");
    startTimer(kRepaintTimer, m_repaintInterval);
    startTimer(kGarbageTimer, 1000);
    startTimer(kQuitPollTimer, 100);
    Log("PalaveenMainWindow::Init() - 9");
    UpdateResizeLimits();
    Log("PalaveenMainWindow::Init() exit");
    return getPeer() != nullptr;
}

namespace
{
juce::Rectangle<int> RectOf(const pvstart::SavedRect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The saved rectangle is usable when it is not empty or inverted and lies on a display.
bool IsSavedRectUsable(const pvstart::SavedRect& saved, int margin)
{
    if (saved.left >= saved.right || saved.top >= saved.bottom)
        return false;
    juce::Rectangle<int> rect = RectOf(saved);
    return IsRectOnDisplay(rect, margin, margin, margin, margin);
}
}

juce::Rectangle<int> PalaveenMainWindow::GetDefaultPlacement() const
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const juce::Rectangle<int> area = getPeer() != nullptr ? getParentMonitorArea()
                                      : primary != nullptr  ? primary->userArea
                                                            : juce::Rectangle<int>(0, 0, 1280, 1024);
    const int w = std::min(std::max(1260, GetMinimumWidth()), area.getWidth());
    const int h = std::min(std::max(800, GetMinimumHeight()), area.getHeight());
    return juce::Rectangle<int>(w, h).withCentre(area.getCentre());
}

bool PalaveenMainWindow::PrepareWindowBounds()
{
    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    if (!IsSavedRectUsable(prefs.lastMainWinRect, m_nOnScreenMargin))
    {
        const juce::Rectangle<int> placement = GetDefaultPlacement();
        prefs.lastMainWinRect = {placement.getX(), placement.getY(), placement.getRight(), placement.getBottom()};
        m_bDefaultPlacement = true;
    }
    if (getPeer() == nullptr)
        return false;
    ApplySavedBounds(false);
    if (!prefs.bMainWindowMaximized)
    {
        const juce::Rectangle<int> monitor = getParentMonitorArea();
        juce::Rectangle<int> bounds = getBounds();
        if (!monitor.contains(bounds) || bounds.getWidth() > monitor.getWidth() ||
            bounds.getHeight() > monitor.getHeight())
        {
            bounds.setSize(std::min(bounds.getWidth(), monitor.getWidth()),
                           std::min(bounds.getHeight(), monitor.getHeight()));
            setBounds(bounds.withCentre(monitor.getCentre()));
        }
        else if (m_bDefaultPlacement)
            setBounds(bounds.withCentre(monitor.getCentre()));
    }
    return true;
}

void PalaveenMainWindow::ApplySavedBounds(bool fullScreenAllowed)
{
    const pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    const juce::Rectangle<int> saved = RectOf(prefs.lastMainWinRect);
    if (auto* peer = getPeer())
        peer->setNonFullScreenBounds(saved);
    if (prefs.bMainWindowMaximized && fullScreenAllowed)
    {
        setBoundsConstrained(saved);
        setFullScreen(true);
        return;
    }
    if (isFullScreen())
        setFullScreen(false);
    setBoundsConstrained(saved);
}

void PalaveenMainWindow::SetDetailsSplitPosition(int height, bool force)
{
    if (getPeer() == nullptr || m_pContent == nullptr || m_pDetailsView == nullptr)
        return;
    if (!force && height == m_pDetailsView->getHeight())
        return;
    const int status = m_pStatusBar != nullptr ? m_pStatusBar->getHeight() : 0;
    const int available = m_pContent->getHeight() - status;
    int arrangement = std::max(0, available - height);
    if (arrangement < pvlayout::kMinArrangementHeight)
    {
        arrangement = pvlayout::kMinArrangementHeight;
        height = available - pvlayout::kMinArrangementHeight;
    }
    const int width = m_pContent->getWidth();
    if (m_project.getWidth() != width || m_project.getHeight() != arrangement)
        m_project.setSize(width, arrangement);
    m_details.SetExpandedHeight(height);
    m_pDetailsView->setBounds(0, available - height, width, std::max(0, height));
    m_pDetailsView->setVisible(height >= 1);
    repaint();
}

void PalaveenMainWindow::UpdateTitle()
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        m_bTitleUpdatePending = true;
        triggerAsyncUpdate();
        return;
    }
    const std::string base = pvstart::GetProgramNameAndVersion();
    const bool dirty = GetGlobalUndoManager().Dirty() != 0;
    setName(juce::String::fromUTF8(
        pvstart::MakeWindowTitle(base, "", m_project.GetProjectPath(), false, dirty).c_str()));
}

void PalaveenMainWindow::SetFileActivity(bool active)
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        m_fileActivity.Post(active);
        triggerAsyncUpdate();
        return;
    }
    LogFmtA("SetFileActivity: %s  Current activityCount=%d", active ? "TRUE" : "FALSE", m_fileActivity.Count());
    m_fileActivity.Set(active);
    if (!active && m_fileActivity.Count() == 0)
        m_project.grabKeyboardFocus();
    Log("SetFileActivity exiting.");
}

void PalaveenMainWindow::ShowFileActivity(bool active)
{
    Log("Processing FILEACTIVITY");
    m_pDetailsView->setEnabled(!active);
    if (active)
    {
        m_pFileActivityBlocker = std::make_unique<juce::Component>();
        m_pFileActivityBlocker->setInterceptsMouseClicks(true, true);
        m_pFileActivityBlocker->setMouseCursor(juce::MouseCursor::WaitCursor);
        m_pContent->addAndMakeVisible(*m_pFileActivityBlocker);
        m_pFileActivityBlocker->setBounds(0, 0, m_pContent->getWidth(),
                                          m_pContent->getHeight() - m_pStatusBar->getHeight());
        if (auto* bar = getMenuBarComponent())
            bar->setEnabled(false);
        m_project.SendNotification(1193, nullptr);
        m_project.setMouseCursor(juce::MouseCursor::WaitCursor);
    }
    else
    {
        m_pFileActivityBlocker.reset();
        if (auto* bar = getMenuBarComponent())
            bar->setEnabled(true);
        m_project.SendNotification(1193, reinterpret_cast<void*>(1));
        m_project.setMouseCursor(juce::MouseCursor::NormalCursor);
    }
}

void PalaveenMainWindow::handleAsyncUpdate()
{
    if (m_bTitleUpdatePending)
    {
        m_bTitleUpdatePending = false;
        UpdateTitle();
    }
    m_fileActivity.ReplayPosted();
}

int PalaveenMainWindow::DetailsDockedHeight() const
{
    return m_pDetailsView != nullptr ? m_pDetailsView->DockedHeight() : m_details.DockedHeight();
}

void PalaveenMainWindow::LayoutContent(int width, int height)
{
    if (m_bDestroying || m_pContent == nullptr || getPeer() == nullptr)
        return;
    const int w = m_pContent->getWidth() > 0 ? m_pContent->getWidth() : width;
    const int h = m_pContent->getHeight() > 0 ? m_pContent->getHeight() : height;
    const pvlayout::MainSplit split = pvlayout::SplitMainContent(h, kStatusBarHeight, DetailsDockedHeight());
    m_project.setBounds(0, 0, w, std::max(split.arrangementHeight, pvlayout::kMinArrangementHeight));
    if (DetailsDockedHeight() > 0)
        m_pDetailsView->setBounds(0, split.detailsY, w, split.detailsHeight);
    m_pStatusBar->setBounds(0, split.statusBarY, w, kStatusBarHeight);
}

int PalaveenMainWindow::GetMinimumWidth() const { return pvlayout::MinimumMainWidth(0, 0, false); }

int PalaveenMainWindow::GetMinimumHeight() const
{
    const bool haveParts = m_pStatusBar != nullptr;
    const int frame = m_pContent != nullptr ? getHeight() - m_pContent->getHeight() : 0;
    return pvlayout::MinimumMainHeight(haveParts, std::max(0, frame), kStatusBarHeight, DetailsDockedHeight());
}

void PalaveenMainWindow::UpdateResizeLimits()
{
    const int minWidth = std::min(GetMinimumWidth(), 1260);
    const int minHeight = std::min(GetMinimumHeight(), 736);
    if (auto* constrainer = getConstrainer())
        if (constrainer->getMinimumWidth() != minWidth || constrainer->getMinimumHeight() != minHeight)
            setResizeLimits(minWidth, minHeight, 999999999, 999999999);
}

void PalaveenMainWindow::SaveWindowState()
{
    if (m_bDestroying)
        return;
    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    prefs.mainWinState = getWindowStateAsString().toStdString();
    prefs.bMainWindowMaximized = isFullScreen();
    if (!isFullScreen())
    {
        const juce::Rectangle<int> b = getBounds();
        prefs.lastMainWinRect = {b.getX(), b.getY(), b.getRight(), b.getBottom()};
    }
}

void PalaveenMainWindow::resized()
{
    juce::DocumentWindow::resized();
    NoteScaleChange();
    if (m_pFileActivityBlocker && m_pContent)
        m_pFileActivityBlocker->setBounds(0, 0, m_pContent->getWidth(),
                                          m_pContent->getHeight() - kStatusBarHeight);
}

void PalaveenMainWindow::moved()
{
    juce::DocumentWindow::moved();
    NoteScaleChange();
}

void PalaveenMainWindow::NoteScaleChange()
{
    const float scale = GetScaleFactor();
    if (scale == m_fLastScale)
        return;
    m_fLastScale = scale;
    sendActionMessage("main window resized");
    // The effect windows are built again at the new scale.
    if (CProgramEffectWindows* windows = CProgramEffectWindows::Current(); windows != nullptr && windows->QueueOpenWindows() > 0)
        sendActionMessage(CEffectWindowQueue::kActionMessage);
}

void PalaveenMainWindow::parentSizeChanged()
{
    juce::DocumentWindow::parentSizeChanged();
    sendActionMessage("UpdateResizeLimits");
}

void PalaveenMainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    sendActionMessage("mainWndActiveWindowStatusChanged");
}

void PalaveenMainWindow::closeButtonPressed() { HandleCommand(11023, pvcmd::InvocationMethod::Button); }

void PalaveenMainWindow::userTriedToCloseWindow() { Shutdown(); }

void PalaveenMainWindow::SetStatusText(const juce::String& text)
{
    if (m_pStatusBar != nullptr)
        m_pStatusBar->SetText(text);
}

void PalaveenMainWindow::Shutdown()
{
    Log("PalaveenMainWindow::Shutdown");
    if (!AskSaveChanges())
    {
        Log("Shutdown cancelled: the changes were not saved");
        return;
    }
    m_project.OnShutdown();
    SaveWindowState();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void PalaveenMainWindow::timerCallback(int timerID)
{
    if (timerID == kRepaintTimer)
    {
        if (m_repaintHoldCount > 0)
        {
            --m_repaintHoldCount;
            return;
        }
        if (m_pContent != nullptr && m_pContent->IsEnabled())
            InvalidateRegion();
        if (m_objectRepaintsEnabled)
            FlushObjectRepaints();
    }
    else if (timerID == kGarbageTimer)
        CollectGarbage();
    else if (timerID == kQuitPollTimer)
    {
        extern bool TakeQuitRequest();
        if (TakeQuitRequest())
        {
            Log("Quit requested from outside: running Exit");
            HandleCommand(11023, pvcmd::InvocationMethod::Direct);
        }
    }
}

juce::Component* PalaveenMainWindow::GetTopComponent() const { return m_pContent.get(); }

KYRGuiObject* PalaveenMainWindow::GetContentComponent() const { return m_pContent.get(); }

HWND PalaveenMainWindow::GetNativeWindow() const { return GetHwnd(); }

HWND PalaveenMainWindow::GetHwnd() const
{
    if (getPeer() == nullptr)
        return nullptr;
    if (HWND existing = pv::win32::WindowOfComponent(this))
        return existing;
    if (m_wrappedHandle == nullptr)
        m_wrappedHandle = pv::win32::WrapComponent(*const_cast<PalaveenMainWindow*>(this), nullptr, nullptr, 0);
    return m_wrappedHandle;
}

void PalaveenMainWindow::RepaintRect(const RECT& rect)
{
    const juce::Rectangle<int> area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (area.isEmpty())
            repaint();
        else
            repaint(area);
        return;
    }
    juce::Component::SafePointer<PalaveenMainWindow> self(this);
    juce::MessageManager::callAsync([self, area] {
        if (self != nullptr)
            area.isEmpty() ? self->repaint() : self->repaint(area);
    });
}

bool PalaveenMainWindow::HasKeyboardFocus() const
{
    if (hasKeyboardFocus(true))
        return true;
    const HWND window = GetHwnd();
    return (window != nullptr && GetActiveWindow() == window) || isActiveWindow();
}

void PalaveenMainWindow::InvalidateRegion()
{
    KYRGuiWindowBase::InvalidateRegion();
    m_project.SendNotification(1000, nullptr);
}

RECT PalaveenMainWindow::GetSavedBounds() const
{
    const juce::Rectangle<int> b = getBounds();
    return RECT{b.getX(), b.getY(), b.getRight(), b.getBottom()};
}

const juce::Displays::Display* PalaveenMainWindow::GetDisplay() const
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getParentMonitorArea().getCentre());
}

float PalaveenMainWindow::GetScaleFactor() const
{
    const auto* display = GetDisplay();
    return display != nullptr ? static_cast<float>(display->scale) : 1.0f;
}

void PalaveenMainWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    std::vector<int> ids;
    pvcmd::RegisterAllCommands(ids, m_nameMaps);
    for (int id : ids)
        commands.add(id);
}

void PalaveenMainWindow::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (pvcmd::FindCommand(id) == nullptr)
        return;
    pvcmd::ShortNameContext context;
    CUndoMgr& undo = GetGlobalUndoManager();
    context.undoSetName = undo.GetUndoSetName() != nullptr ? undo.GetUndoSetName() : "";
    context.redoSetName = undo.GetRedoSetName() != nullptr ? undo.GetRedoSetName() : "";
    auto loader = [](const char* key) { return Text(key); };
    const pvcmd::CommandStateFacts facts = GatherCommandFacts();
    const int flags = pvcmd::ComposeCommandFlags(id, pvcmd::IsCommandEnabled(id, facts),
                                                 pvcmd::IsCommandTicked(id, facts));
    info.setInfo(juce::String::fromUTF8(pvcmd::GetCommandShortName(id, m_texts, context, loader).c_str()),
                 juce::String::fromUTF8(pvcmd::GetCommandDescription(id, loader).c_str()),
                 juce::String::fromUTF8(m_texts.CategoryTextOf(id).c_str()), flags);
}

bool PalaveenMainWindow::perform(const InvocationInfo& info)
{
    if (info.invocationMethod == InvocationInfo::fromMenu)
        return true;
    const pvcmd::InvocationMethod method = info.invocationMethod == InvocationInfo::fromKeyPress
                                               ? pvcmd::InvocationMethod::KeyPress
                                           : info.invocationMethod == InvocationInfo::fromButton
                                               ? pvcmd::InvocationMethod::Button
                                               : pvcmd::InvocationMethod::Direct;
    return HandleCommand(info.commandID, method);
}

bool PalaveenMainWindow::IsToolkitModalLoopRunning() const
{
    return IsModalDialogShowing() || juce::Component::getCurrentlyModalComponent() != nullptr;
}

int PalaveenMainWindow::NumDraggingMouseSources() const
{
    return juce::Desktop::getInstance().getNumDraggingMouseSources();
}

pvcmd::CommandStateFacts PalaveenMainWindow::GatherCommandFacts() const
{
    pvcmd::CommandStateFacts facts;
    facts.hasProject = true;
    facts.projectReady = m_project.IsInitialized();
    facts.projectPath = m_project.GetProjectPath();
    facts.newProjectFlag = facts.projectPath.empty();
    facts.detailsFocused = m_project.GetFocusedPane() == 1;
    facts.zoomLevel = m_project.GetZoomLevel();
    CUndoMgr& undo = GetGlobalUndoManager();
    facts.canUndo = undo.CanUndo() != 0;
    facts.canRedo = undo.CanRedo() != 0;
    facts.globalScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (IProjectWindowPanes* panes = m_project.GetWindowPanes())
        if (CProgramEditing* editing = GetProgramEditing(*panes))
            editing->FillCommandFacts(facts);
    return facts;
}

void PalaveenMainWindow::LogLine(const std::string& line) { Log(line.c_str()); }

bool PalaveenMainWindow::ReportUnavailable(int id)
{
    const char* reason = pvcmd::GetCommandUnavailableReason(id);
    LogFmtA("Command %d is not available: %s", id, reason != nullptr ? Text(reason).c_str() : "no handler");
    return false;
}

// The recent projects, markers, ReWire, track colours, track commands and
// MIDI note operations belong to subsystems that are not built yet.
bool PalaveenMainWindow::EditMarker(int index) { return ReportUnavailable(20100 + index); }
bool PalaveenMainWindow::GoToMarker(int index)
{
    bool handled = false;
    IProjectWindowPanes* panes = m_project.GetWindowPanes();
    CProgramEditing* editing = panes != nullptr ? GetProgramEditing(*panes) : nullptr;
    const bool result = editing != nullptr && editing->RunCommand(20500 + index, handled);
    return handled ? result : ReportUnavailable(20500 + index);
}
bool PalaveenMainWindow::OpenReWireDevice(int index) { return ReportUnavailable(25000 + index); }
bool PalaveenMainWindow::SetSelectedTracksColour(int paletteIndex) { return ReportUnavailable(40225 + paletteIndex); }
bool PalaveenMainWindow::RunTrackCommand(int id) { return ReportUnavailable(id); }
bool PalaveenMainWindow::RunMidiNoteOperation(int index) { return ReportUnavailable(27150 + index); }
bool PalaveenMainWindow::ProjectWindowKeyCommand(int id)
{
    // The arrangement's keys by their registered names.
    const auto name = m_nameMaps.hexToName.find(pvcmd::CommandHex(id));
    return name != m_nameMaps.hexToName.end() && m_project.HandleKeyCommand(name->second);
}

std::string PalaveenMainWindow::LoadText(const char* key) { return Text(key); }

bool PalaveenMainWindow::OpenWebPage(const std::string& url)
{
    if (!pvcmd::IsWebAddress(url))
    {
        LogFmtA("Not a web address, not opened: %s", url.c_str());
        return false;
    }
    return juce::URL(juce::String::fromUTF8(url.c_str())).launchInDefaultBrowser();
}

bool PalaveenMainWindow::ExecuteCommand(int id, pvcmd::InvocationMethod)
{
    CUndoMgr& undo = GetGlobalUndoManager();
    bool clipboardHandled = false;
    const bool clipboardResult = pvclipboard::RunProgramEditCommand(id, clipboardHandled);
    if (clipboardHandled)
    {
        UpdateTitle();
        return clipboardResult;
    }
    // Zoom, snap, time line, locating, markers and adding tracks go to the window's editing.
    if (IProjectWindowPanes* panes = m_project.GetWindowPanes())
        if (CProgramEditing* editing = GetProgramEditing(*panes))
        {
            bool handled = false;
            const bool result = editing->RunCommand(id, handled);
            if (handled)
            {
                UpdateTitle();
                return result;
            }
        }
    switch (id)
    {
    case 11023:
        // The close request runs once the command has returned, as a posted close would.
        juce::MessageManager::callAsync([this] {
            if (g_pMainWindow == this)
                Shutdown();
        });
        return true;
    case 11000:
        if (!AskSaveChanges())
            return true;
        m_project.EndRecordingIfActive();
        m_project.NewProject();
        undo.ClearUndoHistory();
        undo.SetDirty(0);
        UpdateTitle();
        return true;
    case 11001:
        OpenProjectDialog();
        return true;
    case 11002:
        SaveProject();
        return true;
    case 11003:
        SaveProjectAs(".plv10");
        return true;
    case 11004:
        DoProjectTransfer();
        return true;
    case 11005:
        DoProjectZip();
        return true;
    case 12000:
    case 12001:
    {
        // The pages wait for the whole set and refresh once after it.
        if (m_pDetailsView != nullptr)
            m_pDetailsView->SuspendUpdates(true);
        if (id == 12000 && undo.CanUndo())
            undo.Undo();
        else if (id == 12001 && undo.CanRedo())
            undo.Redo();
        if (m_pDetailsView != nullptr)
            m_pDetailsView->SuspendUpdates(false);
        UpdateTitle();
        return true;
    }
    case 17026:
        if (m_pDetailsView != nullptr)
            m_pDetailsView->SetCollapsedMode(!m_details.IsCollapsed());
        return true;
    case 17038:
        if (m_pDetailsView != nullptr)
            m_pDetailsView->SetDetached(!m_details.IsUndocked());
        return true;
    case 17029:
        m_project.SetZoomLevel(m_project.GetZoomLevel() - 1);
        return true;
    case 17030:
        m_project.SetZoomLevel(m_project.GetZoomLevel() + 1);
        return true;
    case 18010:
    {
        extern int ConfirmAndUploadLogs();
        ConfirmAndUploadLogs();
        return true;
    }
    default:
        if (id >= 17040 && id <= 17052)
        {
            SetInterfaceScale(pvcmd::kInterfaceScales[id - 17040]);
            return true;
        }
        bool handled = false;
        const bool result = RunViewOrHelpCommand(id, handled);
        return handled ? result : ReportUnavailable(id);
    }
}

bool PalaveenMainWindow::RunViewOrHelpCommand(int id, bool& handled)
{
    handled = true;
    switch (id)
    {
    case 17032:
        m_project.SendNotification(1195, nullptr);
        return true;
    case 17033:
        m_project.SendNotification(1194, nullptr);
        return true;
    case 17034:
    case 17035:
    case 17036:
    case 17037:
        // A page this build does not have is reported as such.
        if (m_pDetailsView == nullptr || !m_pDetailsView->ShowPage(pvcmd::DetailsPageOfShowCommand(id)))
            return ReportUnavailable(id);
        return true;
    case 18000:
        OpenHelpTopic({}, {});
        return true;
    case 18001:
    case 18006:
    case 18007:
    case 18008:
    case 18011:
    {
        const pvstart::ProgramPreferences& prefs = pvstart::Prefs();
        const pvcmd::HelpPages pages{prefs.videoTutorialsUrl, prefs.supportUrl, prefs.loopsUrl, prefs.soundsUrl,
                                     prefs.fxUrl};
        const std::string address = pvcmd::WebPageOfHelpCommand(id, pages);
        if (address.empty())
        {
            ShowMessageBoxByKey("HelpMenu_NoAddress", "HelpMenu_NoAddressTitle", 64);
            return false;
        }
        return OpenWebPage(address);
    }
    default:
        handled = false;
        return false;
    }
}

void PalaveenMainWindow::ContinueStartup()
{
    if (m_bStartupContinued)
        return;
    m_bStartupContinued = true;
    Log("PalaveenMainWindow::ContinueStartup");
    // The floating windows of the last session come back.
    if (m_pDetailsView != nullptr)
        m_pDetailsView->RestoreDockStates();
    const bool firstRun = pvstart::Prefs().bFirstRun;
    // Plug-in loads are recorded from now on; a plug-in that crashed while the
    // last project loaded may go to safe mode.
    CProgramPluginCollections& plugins = ProgramPluginCollections();
    m_project.SetPluginAvailability(&plugins);
    InstallPluginLoadCrashCallback(*EffectsFactory::GetInstance()->GetVSTPlugInInventory(), &plugins, [] { return true; });
    SafeModeOfferHooks offer;
    offer.ask = [](const char* titleKey, const char* bodyKey, const std::string& body) {
        return ShowMessageBoxByKey(bodyKey, titleKey, 36, body) == 6;
    };
    offer.inform = [](const char* titleKey, const char* bodyKey) { ShowMessageBoxByKey(bodyKey, titleKey, 64); };
    OfferSafeModeForLastCrash(plugins, offer);
    extern bool OfferCrashRecovery(const std::function<bool(const std::string&)>& load);
    const bool recovered = OfferCrashRecovery([this](const std::string& path) {
        if (!LoadProjectFrom(path))
            return false;
        // The recovered project has no file of its own: saving asks for a name.
        m_project.ForgetProjectPath();
        GetGlobalUndoManager().SetDirty(1);
        UpdateTitle();
        return true;
    });
    WarnIfOnBattery();
    if (!recovered)
        OpenStartupFile();
    // The first start asks whether plug-ins of other makers are loaded.
    if (firstRun)
    {
        bool& loadPlugins = m_project.FilePreferences().bLoadVST7;
        loadPlugins = RunFirstRunPluginStep(loadPlugins, ProgramCommandLineModes().schoolInstall, nullptr);
        pvstart::Prefs().bFirstRun = false;
        pvstart::Prefs().WriteToRegistry();
    }
}

void PalaveenMainWindow::WarnIfOnBattery()
{
    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    if (prefs.bHideBatteryWarning)
        return;
    const pvcontinue::PowerStatus power = pvcontinue::ReadPowerStatus();
    if (!power.readable || power.onMains)
        return;
    bool hide = false;
    ShowMessageBoxByKeyWithCheck("MixWarningBatteryBody", "MixWarningBatteryTitle", hide, MB_ICONWARNING);
    prefs.bHideBatteryWarning = hide;
}

std::string PalaveenMainWindow::ExampleProjectPath() const
{
    const char* value = pvcontinue::ExampleProjectValueName(pvcontinue::ReadPowerStatus(), pvcontinue::ProcessorSpeedMHz(),
                                                            pvcontinue::ProcessorCount());
    LogFmtA("Loading Example Project.  CPU Speed is %i", pvcontinue::ProcessorSpeedMHz());
    char relative[MAX_PATH] = {};
    const bool read = GetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Orvendale\\Palaveen10", value, relative,
                                        sizeof relative);
    const std::string program =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getFullPathName().toStdString();
    const pvcontinue::ExampleChoice choice = pvcontinue::ResolveExampleProject(program, read ? relative : "");
    switch (choice.outcome)
    {
    case pvcontinue::ExampleOutcome::Use:
        break;
    case pvcontinue::ExampleOutcome::Missing:
        LogFmtA("Was going to attempt to load an example project but does not exist -> %s", choice.path.c_str());
        return {};
    case pvcontinue::ExampleOutcome::NotAProject:
    case pvcontinue::ExampleOutcome::OutsideProgramFolder:
        LogFmtA("Example project was not found so skipping - attempted to load %s", choice.path.c_str());
        return {};
    case pvcontinue::ExampleOutcome::NoValue:
        LogFmtA("Was not able to load Example Project %s", value);
        return {};
    }
    LogFmtA("Loading Example Project %s", choice.path.c_str());
    // The example's "cache" folder goes into the temporary folder first.
    const juce::File cache = juce::File(juce::String::fromUTF8(choice.path.c_str())).getSiblingFile("cache");
    if (cache.isDirectory())
    {
        const juce::File target(juce::String::fromUTF8(
            pvcontinue::ExampleCacheFolder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                                               .getFullPathName()
                                               .toStdString(),
                                           choice.path)
                .c_str()));
        if (!target.createDirectory() || !cache.copyDirectoryTo(target.getChildFile("cache")))
            LogFmtA("Copying the example's cache to %s failed", target.getFullPathName().toRawUTF8());
    }
    return choice.path;
}

void PalaveenMainWindow::OpenStartupFile()
{
    extern const std::vector<std::string>& ProgramArguments();
    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    std::string path = pvcontinue::StartupFileArgument(ProgramArguments());
    bool example = false;
    // The very first start opens the example project instead.
    if (prefs.bFirstRun)
    {
        const std::string examplePath = ExampleProjectPath();
        if (!examplePath.empty())
        {
            path = examplePath;
            example = true;
        }
    }
    if (path.empty())
        return;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
    path = file.getFullPathName().toStdString();
    const juce::String ext = file.getFileExtension().toLowerCase();
    if (IsProjectFile(path) || IsProjectTemplateFile(path) || ext == ".mid" || ext == ".midi")
    {
        if (!LoadProjectFrom(path))
        {
            // The failed file leaves a new project, without the start dialog (and
            // without the default template when that was the file that failed).
            const bool wasDefaultTemplate = path == m_project.FilePreferences().defaultTemplateFilePath;
            m_project.NewProject(true, false, wasDefaultTemplate);
            ShowMessageBoxByKeyFmt("LoadFailed_Body", "LoadFailed_Title", 48, path.c_str());
        }
        else if (example)
        {
            prefs.bFirstRun = false;
            prefs.WriteToRegistry();
        }
        return;
    }
    if (!file.existsAsFile())
    {
        LogFmtA("Attempted to load '%s' - but was missing.", path.c_str());
        return;
    }
    // Adding a sound file as a clip belongs to the clips, which this build does not have.
    LogFmtA("Opening '%s' as a clip is not available in this build", path.c_str());
    ShowMessageBoxByKeyFmt("Startup_FileNotOpened", "LoadFailed_Title", 64, path.c_str());
}
