// Settings and helpers shared by the online service clients.
#pragma once

#include <string>
#include <string_view>

namespace ut::detail
{
// Registry key (HKEY_CURRENT_USER) of the online services' settings.
inline constexpr const char* kOnlineServicesKey = "Software\\Orvendale\\Palaveen10\\OnlineServices";

// A string value of that key; empty when missing.
std::string OnlineSetting(const char* name);
// The setting as "scheme://host[:port][/path]" without a trailing '/'; empty
// unless it is an http or https address.
std::string ServiceBase(const char* settingName);
// Narrow text (current code page) as UTF-8 with everything but the unreserved
// characters (letters, digits, "-._~") percent-encoded.
std::string PercentEncode(std::string_view narrowText);
// Creates a new empty file exclusively (mkstemp) in the private per-user
// temporary folder; path receives its narrow path.
bool MakePrivateTempFile(const char* prefix, std::string& path);
}
