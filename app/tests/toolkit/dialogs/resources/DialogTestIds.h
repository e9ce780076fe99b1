// Ids of the toolkit dialog tests' templates.
#pragma once

#define IDD_TEST_FORM 300
#define IDD_TEST_SMALL 301
#define IDC_FORM_LABEL 1001
#define IDC_FORM_NAME 1002
#define IDC_FORM_OWNERDRAWN 1003
#define IDC_FORM_PROGRESS 1004
#define IDC_FORM_UNKNOWN 1005
#define IDC_FORM_LOOP 1006
#define IDC_FORM_NOTES 1007
#define IDC_SMALL_TEXT 1101
