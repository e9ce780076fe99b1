// The MIDI player's modeless settings dialog: channel, program and bank
// selections and MIDI clock sending.
#include "tonehub/midi/MIDIPlayer.h"

#include "MidiEffectHelpers.h"
#include "ToneHubResourceIds.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/winuser.h"
#include "tonehub/sounds/EngineTextFormat.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
bool PlayerHasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

void SetPlayerItemKey(HWND window, int id, const char* key)
{
    char text[256];
    midieffects::LoadEngineString(key, text, sizeof(text));
    SetDlgItemTextA(window, id, text);
}

void SetPlayerItemNumber(HWND window, int id, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%i", value);
    SetDlgItemTextA(window, id, text);
}

void SetPlayerChannelText(HWND window, int channel)
{
    char text[256];
    if (channel == 0)
    {
        midieffects::LoadEngineString("MIDI_ChannelSelectQuell", text, sizeof(text));
    }
    else
    {
        char pattern[256];
        EnginePattern("MIDI_ChannelSelect", "d", "MIDI Channel %d", pattern, sizeof(pattern));
        std::snprintf(text, sizeof(text), pattern, channel);
    }
    SetDlgItemTextA(window, IDC_MIDI_CHANNEL, text);
}
} // namespace

HWND MIDIPlayer::ShowGUI(HWND parent)
{
    static const HMODULE module = GetModuleHandleA("tonehub.dll");
    if (module == nullptr || !PlayerHasDisplay())
        return nullptr;
    if (mDialog == nullptr)
        mDialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_MIDI_PLAYER), parent, &MIDIPlayer::GUIDialogProc,
                                     reinterpret_cast<LPARAM>(this));
    return mDialog;
}

void MIDIPlayer::ShowControls(HWND window)
{
    bool program = false;
    bool bank = false;
    {
        CSmartLock guard(&mLock);
        program = mSendProgram;
        bank = mSendBank;
    }
    for (int id : {IDC_MIDI_PROGRAM_LABEL, IDC_MIDI_PROGRAM, IDC_MIDI_PROGRAM_SPIN})
        EnableWindow(GetDlgItem(window, id), program ? TRUE : FALSE);
    for (int id : {IDC_MIDI_BANK_MSB_LABEL, IDC_MIDI_BANK_MSB, IDC_MIDI_BANK_MSB_SPIN, IDC_MIDI_BANK_LSB_LABEL,
                   IDC_MIDI_BANK_LSB, IDC_MIDI_BANK_LSB_SPIN})
        EnableWindow(GetDlgItem(window, id), bank ? TRUE : FALSE);
}

void MIDIPlayer::OnInitDialog(HWND window)
{
    // Another player on this output that sends clock keeps it.
    bool otherSendsClock = false;
    for (int i = 0; i < mMIDIPlayerList.NumNodes(); ++i)
    {
        auto* other = static_cast<MIDIPlayer*>(mMIDIPlayerList.Index(i));
        if (other != nullptr && other != this && other->mOutput == mOutput && other->mSendClock)
            otherSendsClock = true;
    }
    int program = 0, msb = 0, lsb = 0, channel = 0;
    bool sendProgram = false, sendBank = false, sendClock = false;
    {
        CSmartLock guard(&mLock);
        if (otherSendsClock)
        {
            mSendClock = false;
            mClockCheckBoxEnabled = false;
        }
        program = mProgram;
        msb = mBankMSB;
        lsb = mBankLSB;
        channel = mChannel;
        sendProgram = mSendProgram;
        sendBank = mSendBank;
        sendClock = mSendClock;
    }
    // The window's own calls go to the message thread: no lock is held here.
    ShowControls(window);
    SetPlayerItemNumber(window, IDC_MIDI_PROGRAM, program);
    SetPlayerItemNumber(window, IDC_MIDI_BANK_MSB, msb);
    SetPlayerItemNumber(window, IDC_MIDI_BANK_LSB, lsb);
    SetPlayerChannelText(window, channel);
    SendDlgItemMessageA(window, IDC_MIDI_PROGRAM_SEND, BM_SETCHECK, sendProgram ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(window, IDC_MIDI_BANK_SEND, BM_SETCHECK, sendBank ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(window, IDC_MIDI_CLOCK_SEND, BM_SETCHECK, sendClock ? BST_CHECKED : BST_UNCHECKED, 0);
    SetPlayerItemKey(window, IDC_MIDI_PROGRAM_SEND, "MIDI_SendProgramChange");
    SetPlayerItemKey(window, IDC_MIDI_PROGRAM_LABEL, "MIDI_Program");
    SetPlayerItemKey(window, IDC_MIDI_BANK_SEND, "MIDI_SendBankChange");
    SetPlayerItemKey(window, IDC_MIDI_BANK_MSB_LABEL, "MIDI_BankMSB");
    SetPlayerItemKey(window, IDC_MIDI_BANK_LSB_LABEL, "MIDI_BankLSB");
    SetPlayerItemKey(window, IDC_MIDI_CLOCK_SEND, "MIDI_SendClockMessages");
    EnableWindow(GetDlgItem(window, IDC_MIDI_CLOCK_SEND), otherSendsClock ? FALSE : TRUE);
}

INT_PTR MIDIPlayer::GUIDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
        auto* player = reinterpret_cast<MIDIPlayer*>(lParam);
        if (player != nullptr)
            player->OnInitDialog(window);
        return 1;
    }
    auto* player = reinterpret_cast<MIDIPlayer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (player == nullptr)
        return FALSE;
    switch (message)
    {
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr || header->code != UDN_DELTAPOS)
            return FALSE;
        const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
        bool changed = false;
        {
            CSmartLock guard(&player->mLock);
            auto step = [&](std::uint16_t& value) {
                const auto next = static_cast<std::uint16_t>(std::clamp(value - delta, 0, 127));
                changed = next != value;
                value = next;
                return static_cast<int>(next);
            };
            switch (header->idFrom)
            {
            case IDC_MIDI_PROGRAM_SPIN:
                SetPlayerItemNumber(window, IDC_MIDI_PROGRAM, step(player->mProgram));
                break;
            case IDC_MIDI_BANK_MSB_SPIN:
                SetPlayerItemNumber(window, IDC_MIDI_BANK_MSB, step(player->mBankMSB));
                break;
            case IDC_MIDI_BANK_LSB_SPIN:
                SetPlayerItemNumber(window, IDC_MIDI_BANK_LSB, step(player->mBankLSB));
                break;
            case IDC_MIDI_CHANNEL_SPIN:
            {
                const auto next = static_cast<std::int16_t>(std::clamp(player->mChannel - delta, 0, 16));
                changed = next != player->mChannel;
                player->mChannel = next;
                SetPlayerChannelText(window, next);
                break;
            }
            default:
                return FALSE;
            }
        }
        if (changed)
            player->SendProgramAndBank();
        return TRUE;
    }
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (code == EN_KILLFOCUS && (id == IDC_MIDI_PROGRAM || id == IDC_MIDI_BANK_MSB || id == IDC_MIDI_BANK_LSB))
        {
            char text[32] = {};
            GetDlgItemTextA(window, id, text, sizeof(text));
            const int value = std::clamp(std::atoi(text), 0, 127);
            SetPlayerItemNumber(window, id, value);
            bool changed = false;
            {
                CSmartLock guard(&player->mLock);
                std::uint16_t& field = id == IDC_MIDI_PROGRAM    ? player->mProgram
                                       : id == IDC_MIDI_BANK_MSB ? player->mBankMSB
                                                                 : player->mBankLSB;
                changed = field != value;
                field = static_cast<std::uint16_t>(value);
            }
            if (changed)
                player->SendProgramAndBank();
            return TRUE;
        }
        if (id == IDOK || id == IDCANCEL)
        {
            EndDialog(window, id);
            return TRUE;
        }
        if (code != BN_CLICKED)
            return FALSE;
        const bool checked = IsDlgButtonChecked(window, id) == BST_CHECKED;
        if (id == IDC_MIDI_PROGRAM_SEND || id == IDC_MIDI_BANK_SEND)
        {
            {
                CSmartLock guard(&player->mLock);
                (id == IDC_MIDI_PROGRAM_SEND ? player->mSendProgram : player->mSendBank) = checked;
            }
            player->ShowControls(window);
            if (checked)
                player->SendProgramAndBank();
            return TRUE;
        }
        if (id == IDC_MIDI_CLOCK_SEND)
        {
            player->SetSendClock(checked);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        // Destroyed from outside: the player makes a new one when asked again.
        if (player->mDialog == window)
            player->mDialog = nullptr;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return FALSE;
    default:
        // The dialog manager's default handling: closing hides the dialog
        // (IDCANCEL) instead of destroying the window the player keeps.
        return FALSE;
    }
}
