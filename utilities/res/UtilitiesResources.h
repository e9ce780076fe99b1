// Resource numbers of the utility library's own dialogs and controls
// (plain numbers: included by the .rc file and by C++ alike).
#pragma once

// The message box.
#define IDD_UT_MESSAGEBOX 199
#define IDC_UT_MSG_TEXT 1194
#define IDC_UT_MSG_ICON 1193
#define IDC_UT_MSG_DONOTASK 1197

// The progress meter.
#define IDD_UT_PROGRESSMETER 248
#define IDC_UT_METER_BAR 1108

// The long-operation dialog.
#define IDD_UT_LONGOPERATION 258
#define IDC_UT_LONGOP_BAR 1395
#define IDC_UT_LONGOP_TEXT 1824
#define IDC_UT_LONGOP_PERCENT 1825

// Advertisement dialogs of the companion products.
#define IDD_UT_AD_WORKSTATION 400
#define IDD_UT_AD_LABELDESIGNER 401
#define IDD_UT_AD_BUNDLE 402
#define IDD_UT_AD_VIDEO 403
#define IDD_UT_AD_IMAGES 404
#define IDC_UT_AD_PICTURE 1401
#define IDC_UT_AD_TITLE 1402
#define IDC_UT_AD_TEXT 1403
#define IDC_UT_AD_MOREINFO 1404
