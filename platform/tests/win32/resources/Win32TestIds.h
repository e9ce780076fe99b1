/* Resource ids shared by Win32Test.rc and the window-layer tests. */
#ifndef PV_WIN32_TEST_IDS_H
#define PV_WIN32_TEST_IDS_H

#define IDD_CLASSIC 100
#define IDD_EXTENDED 101
#define IDD_CHILDPAGE 102

#define IDC_NAME_LABEL 1001
#define IDC_NAME 1002
#define IDC_CHECK 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_GROUP 1006
#define IDC_LIST 1007
#define IDC_COMBO 1008
#define IDC_COMBOEDIT 1009
#define IDC_TRACK 1010
#define IDC_PROGRESS 1011
#define IDC_SPINEDIT 1012
#define IDC_SPIN 1013
#define IDC_TABS 1014
#define IDC_SCROLL 1015
#define IDC_MULTI 1016
#define IDC_ETCHED 1017
#define IDC_ICON 1018
#define IDC_OWNERDRAW 1019
#define IDC_3STATE 1020

#define IDS_HELLO 200
#define IDS_UMLAUT 201
#define IDS_LAST 215

#endif
