// The promotion script player: step, goto and return sequencing, clear
// pauses, notify waits, random and special texts, properties and margins,
// typing and frame transitions, all on a fake clock (the main timer is fired
// by the test; waits are long enough that the real one never fires).
#include "Win32TestSupport.h"
#include "WindowShots.h"
#include "TestEnv.h"

#include "utilities/CPromoScript.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
DWORD gFakeNow = 1000;
DWORD FakeClock()
{
    return gFakeNow;
}

class TestPlayer : public CPromoScript
{
public:
    TestPlayer() { m_clock = &FakeClock; }
    void Fire() { OnTimer(m_mainTimer); }
    bool MainTimerRunning() const { return m_mainTimer != 0; }
    bool TransitionTimerRunning() const { return m_transitionTimer != 0; }
    bool ClearPausePending() const { return m_clearPausePending; }
    const char* PanelText() const { return m_panelText; }
    const char* Pending() const { return m_pending; }
    DWORD Wait() const { return m_wait; }
    int FontHeight() const { return m_fontDesc.lfHeight; }
    const char* Face() const { return m_fontDesc.lfFaceName; }
    LONG Weight() const { return m_fontDesc.lfWeight; }
    COLORREF TextColour() const { return m_textColour; }
    COLORREF BackColour() const { return m_bgColour; }
    int HorzAlign() const { return m_horzAlign; }
    int TransitionTime() const { return m_transitionTime; }
    unsigned Effect() const { return m_transitionEffect; }
    int LeftPixels() const { return m_leftMargin; }
    int LeftPct() const { return m_leftPct; }
    void Paint()
    {
        RECT r{};
        GetClientRect(m_output, &r);
        OnPaint(r);
    }
    HDC BackBufferDC() const { return m_memDC; }
    static bool Colour(const char* text, COLORREF& c) { return GetColorFromString(text, c); }
};

struct Panel
{
    HWND frame = nullptr;
    HWND output = nullptr;
    Panel()
    {
        frame = CreateWindowExA(0, w32test::RecordingClass(), "Promo", WS_POPUP | WS_VISIBLE, 80, 80, 320, 100,
                                nullptr, nullptr, nullptr, nullptr);
        output = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 80, frame, nullptr, nullptr,
                                 nullptr);
    }
    ~Panel() { DestroyWindow(frame); }
};

std::string gScript;

bool Start(TestPlayer& player, Panel& panel, const std::string& script, const char* start)
{
    gScript = script;
    player.SetSourceBuffer(reinterpret_cast<const unsigned char*>(gScript.data()), static_cast<int>(gScript.size()));
    player.SetOutputWindow(panel.output);
    player.SetStartScriptName(start);
    return player.Go();
}

std::string Where(const TestPlayer& p)
{
    return std::string(p.CurrentScript()) + " " + std::to_string(p.CurrentStep()) + "." +
           std::to_string(p.CurrentSubStep());
}

const char* kGeneral = "[general]\r\nwait = 100000\r\n";

using utiltest::SaveShot;
}

TEST(PromoScript, StepsGotosAndReturnsInOrder)
{
    Panel panel;
    TestPlayer player;
    const std::string script = std::string(kGeneral) +
                               "[intro.1]\r\ntext.1 = Hello\r\ntext.2 = \\tWorld\r\n"
                               "[intro.2]\r\ntext.1 = Second step\r\n"
                               "[intro.3]\r\ngoto.script = other\r\nreturnto.script = outro\r\n"
                               "[other.1]\r\ntext.1 = Other one\r\n"
                               "[outro.1]\r\ntext.1 = Outro\r\n";
    ASSERT_TRUE(Start(player, panel, script, "intro"));
    struct Expect
    {
        const char* where;
        const char* panel;
    } table[] = {
        {"intro 1.1", "Hello"},     {"intro 1.2", "Hello\tWorld"}, {"intro 2.1", "Second step"},
        {"other 1.1", "Other one"}, {"outro 1.1", "Outro"},       {"outro 1.1", "Outro"},
    };
    for (const auto& e : table)
    {
        EXPECT_EQ(Where(player), e.where);
        EXPECT_STREQ(player.PanelText(), e.panel) << e.where;
        EXPECT_TRUE(player.MainTimerRunning()) << e.where;
        player.Fire();
    }
}

TEST(PromoScript, AStepWithoutTextOrGotoPlaysStepOneAgain)
{
    Panel panel;
    TestPlayer player;
    ASSERT_TRUE(Start(player, panel, std::string(kGeneral) + "[loop.1]\r\ntext.1 = Only\r\n[loop.2]\r\nwait = 5\r\n",
                      "loop"));
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Where(player), "loop 1.1");
        player.Fire();
    }
}

TEST(PromoScript, AReturnStepWithoutAScriptContinuesTheCurrentScript)
{
    Panel panel;
    TestPlayer player;
    const std::string script = std::string(kGeneral) +
                               "[main.1]\r\ntext.1 = One\r\n"
                               "[main.2]\r\ngoto.script = aside\r\nreturnto.step = 3\r\n"
                               "[main.3]\r\ntext.1 = Three\r\n"
                               "[aside.1]\r\ntext.1 = Aside\r\n";
    ASSERT_TRUE(Start(player, panel, script, "main"));
    const char* order[] = {"main 1.1", "aside 1.1", "main 3.1", "main 1.1", "aside 1.1"};
    for (const char* where : order)
    {
        EXPECT_EQ(Where(player), where);
        player.Fire();
    }
    EXPECT_TRUE(player.ScriptExists("aside"));
    EXPECT_TRUE(player.ScriptExists("main"));
    EXPECT_FALSE(player.ScriptExists("nowhere"));
    EXPECT_FALSE(player.ScriptExists(""));
}

TEST(PromoScript, ClearPausesNotifyWaitsAndDisplayTimes)
{
    Panel panel;
    TestPlayer player;
    const std::string script = "[general]\r\nwait = 100000\r\nclear pause = 500\r\n"
                               "[s.1]\r\nwait = 90000\r\ntext.1 = First\r\ntext.2 = Second\r\nclear.2 = 1\r\n"
                               "wait.2 = 70000\r\ntext.3 = Third\r\nwait.3 = notify\r\n"
                               "[s.2]\r\ntext.1 = Fourth\r\n";
    ASSERT_TRUE(Start(player, panel, script, "s"));
    EXPECT_TRUE(player.ClearPausePending()) << "sub-step 1 starts on an empty panel";
    player.Fire();
    EXPECT_FALSE(player.ClearPausePending());
    EXPECT_EQ(player.Wait(), 90000u);
    player.Fire();
    EXPECT_EQ(Where(player), "s 1.2");
    EXPECT_STREQ(player.PanelText(), "Second");
    EXPECT_TRUE(player.ClearPausePending());
    EXPECT_EQ(player.Wait(), 70000u);
    player.Fire();
    EXPECT_FALSE(player.ClearPausePending());
    player.Fire();
    EXPECT_EQ(Where(player), "s 1.3");
    EXPECT_STREQ(player.PanelText(), "SecondThird");
    EXPECT_FALSE(player.MainTimerRunning()) << "a notify wait holds the sub-step";
    player.Resume();
    EXPECT_EQ(Where(player), "s 2.1");
}

TEST(PromoScript, TextsAreAddedUntilThePanelIsFull)
{
    Panel panel;
    TestPlayer player;
    const std::string chunk(1000, 'x');
    const std::string script = std::string(kGeneral) + "[big.1]\r\ntext.1 = " + chunk + "\r\ntext.2 = " + chunk +
                               "\r\ntext.3 = " + chunk + "\r\n";
    ASSERT_TRUE(Start(player, panel, script, "big"));
    player.Fire();
    EXPECT_EQ(std::strlen(player.PanelText()), 2000u);
    player.Fire();
    EXPECT_EQ(Where(player), "big 1.3");
    EXPECT_EQ(std::strlen(player.PanelText()), 2000u) << "a text that would reach 2048 is not added";
}

namespace
{
bool Rewrite(const char* name, const char* before, char* text, int size, void* user)
{
    auto* seen = static_cast<std::string*>(user);
    *seen += std::string(name) + ":" + before + ";";
    if (std::strcmp(name, "skip") == 0)
        return false;
    std::snprintf(text, static_cast<size_t>(size), "%s!", before);
    return true;
}
}

TEST(PromoScript, RandomTextsAndSpecialEvents)
{
    Panel panel;
    TestPlayer player;
    std::string seen;
    player.SetSpecialEventHandler(Rewrite, &seen);
    const std::string script = std::string(kGeneral) +
                               "[r.1]\r\nrandom.1.1 = Apple\r\nrandom.1.2 = Pear\r\nrandom.1.3 = Plum\r\n"
                               "[r.2]\r\ntext.1 = Shout\r\nspecial event.1 = loud\r\n"
                               "text.2 = Hidden\r\nspecial event.2 = skip\r\ntext.3 = Never\r\n"
                               "[r.3]\r\ntext.1 = End\r\n";
    ASSERT_TRUE(Start(player, panel, script, "r"));
    const std::string first = player.PanelText();
    EXPECT_TRUE(first == "Apple" || first == "Pear" || first == "Plum") << first;
    player.Fire();
    EXPECT_STREQ(player.PanelText(), "Shout!");
    player.Fire();
    EXPECT_EQ(Where(player), "r 3.1") << "the handler's false ends the step as a missing text does";
    EXPECT_NE(seen.find("loud:Shout;"), std::string::npos);
    EXPECT_NE(seen.find("skip:Hidden;"), std::string::npos);
}

TEST(PromoScript, PropertiesStylesAndMargins)
{
    Panel panel;
    TestPlayer player;
    const int screen = GetSystemMetrics(SM_CXFULLSCREEN);
    const std::string script = std::string(kGeneral) + "typeface = Verdana\r\ntext color = navy\r\n"
                               "[style.big]\r\nfont size = 30\r\nbold = 1\r\nleft pct margin = 10\r\n"
                               "[p.1]\r\nleft margin = 12\r\ntext.1 = One\r\nstyle.2 = big\r\ntext.2 = Two\r\n"
                               "bg color = 255\r\nhorz.2 = center\r\nfont size.2 = 20\r\nfont size@" +
                               std::to_string(screen) + ".2 = 24\r\nitalic.2 = maybe\r\n"
                               "text color.2 = 65280\r\n";
    ASSERT_TRUE(Start(player, panel, script, "p"));
    EXPECT_STREQ(player.Face(), "Verdana");
    EXPECT_EQ(player.TextColour(), 0x800000u);
    EXPECT_EQ(player.LeftPixels(), 12);
    EXPECT_EQ(player.LeftPct(), 0);
    player.Fire();
    EXPECT_EQ(player.FontHeight(), -24) << "the size for this screen width wins";
    EXPECT_EQ(player.Weight(), 700);
    EXPECT_EQ(player.HorzAlign(), 1);
    EXPECT_EQ(player.BackColour(), 255u);
    EXPECT_EQ(player.TextColour(), 0x00FF00u);
    // The sub-step's style comes after the section's pixel margin: its
    // percentage resets the pixel margin.
    EXPECT_EQ(player.LeftPixels(), 0);
    EXPECT_EQ(player.LeftPct(), 10);
    RECT r{0, 0, 400, 100};
    EXPECT_EQ(player.LeftMargin(&r), 40);
}

TEST(PromoScript, PercentMarginsAndColourNames)
{
    Panel panel;
    TestPlayer player;
    const std::string script = std::string(kGeneral) +
                               "[style.wide]\r\nleft pct margin = 10\r\n"
                               "[m.1]\r\nstyle = wide\r\ntext.1 = Text\r\n";
    ASSERT_TRUE(Start(player, panel, script, "m"));
    EXPECT_EQ(player.LeftPixels(), 0);
    EXPECT_EQ(player.LeftPct(), 10);
    RECT r{0, 0, 400, 100};
    EXPECT_EQ(player.LeftMargin(&r), 40);
    EXPECT_EQ(player.LeftMargin(nullptr), 30) << "the output window is 300 wide";

    struct Case
    {
        const char* text;
        bool ok;
        COLORREF value;
    } cases[] = {{"black", true, 0}, {"White", true, 0xFFFFFF}, {"light yellow", true, 0x80FFFF},
                 {"ORANGE", true, 0x0080FF}, {"123", true, 123}, {"-5", false, 0}, {"mauve", false, 0},
                 {"BTNFACE", true, GetSysColor(COLOR_BTNFACE)}};
    for (const auto& c : cases)
    {
        COLORREF v = 0xABCDEF;
        EXPECT_EQ(TestPlayer::Colour(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(PromoScript, PerCharacterTypingThenTheDisplayTime)
{
    Panel panel;
    TestPlayer player;
    const std::string script = std::string(kGeneral) +
                               "[t.1]\r\ntext.1 = Hey\r\ntransition time = 50\r\ntransition effect = per-char delay\r\n"
                               "[t.2]\r\ntext.1 = Next\r\n";
    ASSERT_TRUE(Start(player, panel, script, "t"));
    EXPECT_STREQ(player.PanelText(), "");
    EXPECT_STREQ(player.Pending(), "Hey");
    const char* typed[] = {"H", "He", "Hey"};
    for (const char* t : typed)
    {
        player.Paint();
        EXPECT_STREQ(player.PanelText(), t);
        player.Fire();
    }
    EXPECT_EQ(Where(player), "t 1.1") << "the display time starts after the last character";
    player.Fire();
    EXPECT_EQ(Where(player), "t 2.1");
}

TEST(PromoScript, NoneEffectShowsTheTextAtOnce)
{
    Panel panel;
    TestPlayer player;
    ASSERT_TRUE(Start(player, panel,
                      std::string(kGeneral) + "[n.1]\r\ntext.1 = Now\r\ntransition time = 800\r\ntransition effect = none\r\n",
                      "n"));
    EXPECT_STREQ(player.PanelText(), "Now");
    EXPECT_TRUE(player.MainTimerRunning());
    EXPECT_EQ(player.Effect(), 0u);
}

TEST(PromoScript, WipeTransitionBlendsFramesOnTheClock)
{
    Panel panel;
    TestPlayer player;
    const std::string script = "[general]\r\nwait = 100000\r\nbg color = black\r\n"
                               "[w.1]\r\ntext.1 = Old\r\n"
                               "[w.2]\r\ntext.1 = New\r\nbg color = white\r\ntransition time = 1000\r\n"
                               "transition effect = wipe LR\r\n";
    gFakeNow = 1000;
    ASSERT_TRUE(Start(player, panel, script, "w"));
    player.Paint(); // the old frame: black
    player.Fire();
    EXPECT_EQ(Where(player), "w 2.1");
    EXPECT_FALSE(player.MainTimerRunning()) << "the display time waits for the transition";
    player.Paint(); // first frame at p = 0
    EXPECT_TRUE(player.TransitionTimerRunning());
    gFakeNow += 500;
    player.Paint();
    HDC dc = player.BackBufferDC();
    EXPECT_EQ(GetPixel(dc, 20, 70), RGB(255, 255, 255)) << "left of the wipe: the new frame";
    EXPECT_EQ(GetPixel(dc, 280, 70), RGB(0, 0, 0)) << "right of the wipe: the old frame";
    InvalidateRect(panel.output, nullptr, FALSE);
    SaveShot(panel.frame, "promo_wipe_half.png");
    gFakeNow += 600;
    player.Paint();
    EXPECT_EQ(GetPixel(dc, 280, 70), RGB(255, 255, 255));
    EXPECT_FALSE(player.TransitionTimerRunning());
    EXPECT_EQ(player.TransitionTime(), 0);
    EXPECT_TRUE(player.MainTimerRunning()) << "the display time starts when the transition ends";
}

TEST(PromoScript, ColourFadeMixesTheColourIntoTheNewFrame)
{
    Panel panel;
    TestPlayer player;
    const std::string script = "[general]\r\nwait = 100000\r\n"
                               "[f.1]\r\ntext.1 = Fade\r\nbg color = white\r\ntransition time = 1000\r\n"
                               "transition effect = color fade\r\ntransition color = black\r\n";
    gFakeNow = 5000;
    ASSERT_TRUE(Start(player, panel, script, "f"));
    player.Paint();
    gFakeNow += 250;
    player.Paint();
    const COLORREF c = GetPixel(player.BackBufferDC(), 290, 75);
    EXPECT_EQ(GetRValue(c), 255 * 25 / 100);
    EXPECT_EQ(GetGValue(c), 255 * 25 / 100);
}

namespace
{
struct Background
{
    std::string name;
    unsigned elapsed = 0;
    int calls = 0;
};

void DrawBackground(HDC dc, const RECT& panel, const char* name, unsigned elapsed, unsigned, void* user)
{
    auto* b = static_cast<Background*>(user);
    b->name = name;
    b->elapsed = elapsed;
    ++b->calls;
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(dc, &panel, brush);
    DeleteObject(brush);
}
}

TEST(PromoScript, OwnerDrawnBackgroundGetsItsNameAndTheElapsedTime)
{
    Panel panel;
    TestPlayer player;
    Background background;
    player.SetOwnerDrawBackgroundHandler(DrawBackground, &background);
    const std::string script = std::string(kGeneral) +
                               "[b.1]\r\ntext.1 = Over a picture\r\nowner draw bg = 1\r\nowner draw bg name = waves\r\n"
                               "owner draw bg refresh = 40\r\n";
    gFakeNow = 20000;
    ASSERT_TRUE(Start(player, panel, script, "b"));
    player.Paint();
    gFakeNow += 120;
    player.Paint();
    EXPECT_EQ(background.calls, 2);
    EXPECT_EQ(background.name, "waves");
    EXPECT_EQ(background.elapsed, 120u);
    EXPECT_EQ(GetPixel(player.BackBufferDC(), 290, 75), RGB(0, 128, 0));
    player.Stop();
}

TEST(PromoScript, LoadingFailuresAndTheDestroyedPlayer)
{
    Panel panel;
    {
        TestPlayer player;
        player.SetOutputWindow(panel.output);
        player.SetSourceFile("/nonexistent/folder/promo.ini");
        player.SetStartScriptName("x");
        EXPECT_FALSE(player.Load());
        EXPECT_FALSE(player.Go());
        const std::string longName(300, 'a');
        player.SetStartScriptName(longName.c_str());
        EXPECT_FALSE(Start(player, panel, std::string(kGeneral) + "[x.1]\r\ntext.1 = a\r\n", longName.c_str()));
    }
    const LONG_PTR original = GetWindowLongPtrA(panel.output, GWLP_WNDPROC);
    {
        TestPlayer player;
        ASSERT_TRUE(Start(player, panel, std::string(kGeneral) + "[x.1]\r\ntext.1 = Shown\r\n", "x"));
        EXPECT_NE(GetWindowLongPtrA(panel.output, GWLP_WNDPROC), original);
        pv::win32::PumpMessages();
        SaveShot(panel.frame, "promo_panel.png");
    }
    EXPECT_EQ(GetWindowLongPtrA(panel.output, GWLP_WNDPROC), original) << "the window gets its procedure back";
    InvalidateRect(panel.output, nullptr, TRUE);
    pv::win32::PumpMessages(); // no player is reached any more
}

TEST(PromoScript, PlaysFromAFileOnItsOwnTimers)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("promo.ini");
    pvtest::writeFile(path, "[general]\r\nwait = 20\r\n[a.1]\r\ntext.1 = One\r\ntext.2 = Two\r\n[a.2]\r\ntext.1 = Three\r\n");
    Panel panel;
    CPromoScript player;
    player.SetOutputWindow(panel.output);
    player.SetSourceFile(path.c_str());
    player.SetStartScriptName("a");
    ASSERT_TRUE(player.Go());
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    pv::win32::RunModalLoopUntil(
        [&] { return player.CurrentStep() == 2 || juce::Time::getMillisecondCounter() > deadline; });
    EXPECT_EQ(player.CurrentStep(), 2);
    player.Stop();
}
