// The maker's companion programs: whether one is installed, starting it,
// its download and information links and its advertisement dialog. The
// product last executed or advertised is remembered process-wide.
#pragma once

#include "platform/win32/winuser.h"

using TProductCode = int;

// The disc label designer that the main program starts after burning.
constexpr TProductCode kProductLabelDesigner = 8;

// 1 when the product's registry key exists.
int ProductInstalled(TProductCode code);
// Starts the program named by the product's registry value with the
// parameters (split at blanks, double quotes group), as an argument vector
// without a shell. 1 when it started; 0 for an unknown code, a missing key or
// value, or a path that is not a program that can be run.
int ProductExecute(TProductCode code, char* parameters, HWND parent);
// Runs the product's advertisement dialog over parent; nothing for a product without one.
void ProductShowAdvertisement(HWND parent, TProductCode code);
// Link texts from the library's string file; out holds 1024 bytes.
void ProductDownload(TProductCode code, char* out);
void ProductDirectDownload(TProductCode code, char* out);
void ProductInfoLink(TProductCode code, char* out);
// The product last executed or advertised (0 before any).
TProductCode LastProductCode();
// The dialog resource of the product's advertisement (0 when it has none).
int ProductAdvertisementDialog(TProductCode code);
