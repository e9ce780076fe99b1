// The library's own message box (dialog 199): a text, an icon, up to four
// buttons and an optional "Do not ask this again." check box. One box at a
// time: its text, title and results are process-wide.
//
// The style word: bits 0-3 choose the buttons (1 OK and Cancel; 3 Yes, No and
// Cancel; 4 Yes and No; otherwise OK), bits 4-7 a message-box icon value
// (0x10 stop, 0x20 question, 0x30 exclamation, 0x40 information), bit 16
// (UT_MB_DONOTASK) shows the check box. The result is the id of the button
// that ended the box (1 OK, 2 Cancel, also for Escape and the close box, 6 Yes,
// 7 No), or -1 when the box cannot be made.
#pragma once

#include "platform/win32/winuser.h"

constexpr unsigned UT_MB_DONOTASK = 0x10000;

// The text of messageKey from stringFile (MyLoadString), "\n" escapes made line breaks.
int UT_MyMessageBox(HWND owner, char* messageKey, unsigned style, char* title, unsigned iconNumber, char* stringFile);
// The same with a literal text.
int UT_MyMessageStr(HWND owner, char* text, unsigned style, char* title, unsigned iconNumber);
// Title and text both looked up by key in stringFile.
int UT_MyDialog(HWND owner, char* messageKey, char* titleKey, unsigned style, char* stringFile);
// Whether the check box was ticked when the last box ended with a button (1
// after the close box or before any box).
int UT_DoNotAskLastMessageAgain();
