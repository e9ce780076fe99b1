// Resource numbers shared by PlatformTest.rc and its tests.
#define IDD_TESTBOX 199
#define IDC_TESTTEXT 1001
