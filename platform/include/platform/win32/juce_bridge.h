// Where windows of this layer meet JUCE code: the component that shows a
// window, window handles over existing components, bitmaps as JUCE images,
// and running the message queue.
#pragma once

#include "platform/win32/winuser.h"

#include <functional>

namespace juce
{
class Component;
class Image;
}

namespace pv::win32
{
// The component that shows a window (null for message-only or unknown windows).
juce::Component* ComponentOfWindow(HWND window);
// The window a component shows or wraps (null when it is neither).
HWND WindowOfComponent(const juce::Component* component);
// A window handle over an existing component (a toolkit window, say): messages
// sent to it reach the class's procedure (a class of our own, or null for a
// plain one whose default procedure answers), and child windows created with
// it as parent live inside the component. The component stays its owner's;
// destroying the handle leaves it alone.
HWND WrapComponent(juce::Component& component, LPCSTR className, HWND parent, int id);
// The pixels of a bitmap; for DIB sections of 24 and 32 bits the image shares
// the bitmap's memory and is valid while the bitmap exists.
juce::Image ImageOfBitmap(HBITMAP bitmap);
// A new bitmap holding a copy of the image (32 bits with alpha for ARGB
// images, else 24).
HBITMAP CreateBitmapFromImage(const juce::Image& image);
// A DIB section over pixel memory that stays the caller's (24 or 32 bits,
// BI_RGB, rows of stride bytes, bottom-up unless the height is negative), for
// drawing into pictures of other libraries. The memory must outlive the bitmap;
// deleting the bitmap leaves it alone.
HBITMAP CreateBitmapOverMemory(const BITMAPINFOHEADER& header, void* bits, int stride);
// What a window shows, its children and JUCE parts included, after pending
// painting has been done.
juce::Image SnapshotWindow(HWND window);
// Hands out posted messages and does pending painting until nothing is left
// (or a bound on rounds is reached when messages keep posting themselves).
void PumpMessages();
// A nested message loop that runs until done() holds or JUCE quits.
void RunModalLoopUntil(const std::function<bool()>& done);
}
