// Ids of the toolkit window tests' resources.
#pragma once

#define IDD_LAYOUT 200
#define IDC_LAYOUT_EDIT 201
#define IDC_LAYOUT_LIST 202
#define IDC_LAYOUT_LABEL 203
#define IDC_LAYOUT_PAINTED 204
#define IDC_LAYOUT_COMBO 205
#define IDB_TEST_PICTURE 210
