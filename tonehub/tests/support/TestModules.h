// The effect modules that the tests build (tests/fxmodules) and what they report.
#pragma once

#include "platform/wintypes.h"

#include <string>

namespace enginetest
{
// tonehubtestgain.fx: "Test Gain", one parameter, presets "Loud" and "Quiet".
inline const GUID kTestGainGUID = {0x6a3c1f20, 0x1b2c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6}};
inline const GUID kTestGainLoud = {0x6a3c1f21, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kTestGainQuiet = {0x6a3c1f22, 0, 0, {1, 2, 3, 4, 5, 6, 7, 9}};
// tonehubtestinstrument.fx: "Test Instrument", the built-in instrument 'KyGM'.
inline const GUID kTestInstrumentGUID = {0x4B79474D, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline std::string testModule(const std::string& name)
{
    return std::string(TONEHUB_TEST_MODULE_DIR) + "/" + name;
}
}
