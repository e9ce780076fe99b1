// Window and dialog helpers: monitor work areas, centring and fitting
// windows, hit tests, groups of dialog controls, list box extents, window
// transparency, file dropping and the standard file dialog. Every function
// runs on the thread that owns the windows it touches (the message thread).
#pragma once

#include "platform/win32/winuser.h"

// Work area of the monitor nearest to the point (screen coordinates); the
// desktop window's rectangle when no monitor can be asked.
RECT GetMonitorRectFromPt(POINT point);
// Work area of the monitor nearest to the window; all zero for a handle that
// is not a window.
RECT GetMonitorRectFromWindow(HWND window);
// The top-left corner that centres the window over the reference (its parent
// when null), kept inside the monitor nearest to the reference's centre; over
// that monitor instead when there is no reference or onMonitor is set.
POINT GetCenteredCoordinates(HWND window, HWND reference, bool horizontally, bool vertically, bool redraw,
                             bool onMonitor);
// Moves the window there without resizing, reordering or activating it.
void CenterWindow(HWND window, HWND reference, bool horizontally, bool vertically, bool redraw, bool onMonitor);
// Keeps the rectangle inside its monitor's work area less the margins: a
// rectangle too far up, down, left or right is moved back, and cut to the
// area when it is larger.
void AdjustRectToFitOnScreen(RECT& rect, int horizontalMargin, int verticalMargin);
// 1 when all four edges lie inside (edges included) the work area of the
// monitor nearest to the rectangle's top-left corner; 0 otherwise or for null.
int IsRectOnTheScreen(RECT* rect);
bool WindowVisibleOnDesktop(HWND window);
// The window rectangle in its parent's client coordinates; all zero unless
// both the window and its parent exist.
RECT GetWindowCoordsRelativeToParent(HWND window);
// Right and bottom edges excluded.
bool WindowContainsPoint(HWND window, int x, int y);
bool IsCursorOverWindow(HWND window);
HWND GetCursorWindow();
// Whether ancestor lies on the parent chain of window (window itself excluded).
bool IsDescendant(HWND ancestor, HWND window);
// Whether the point (dialog client coordinates) lies over the control; 0 when
// the dialog has no such control.
int MouseOverDialogControl(HWND dialog, unsigned controlId, POINT point);

void EnableZeControls(HWND dialog, int ids[], int count, int enable);
void ShowZeControls(HWND dialog, int ids[], int count, int show);
// Sets the horizontal extent of a list box from its widest item.
void SetListBoxHorzScroll(HWND listBox);
// Constant alpha for the whole window (0 transparent, 255 opaque).
void SetWindowTransparency(HWND window, unsigned char alpha);
// Lets the window accept dropped files; true when they reach it.
bool EnableFileDropping(HWND window);

// Runs the open (open non-zero) or save dialog; non-zero when a file was
// chosen. file and fileTitle hold size bytes each; the filter index (1-based)
// is read and written back through its pointer, also on cancel.
int DoStandardFileDialog(HINSTANCE instance, HWND owner, char* file, char* fileTitle, unsigned long size, int open,
                         char* filter, char* defaultExtension, char* title, char* initialFolder,
                         unsigned* filterIndex, unsigned long extraFlags);
