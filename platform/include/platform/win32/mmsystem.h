// System sounds. There are no sound aliases here: PlaySoundA plays nothing and
// says so (FALSE, last error ERROR_NOT_SUPPORTED), never a silent success.
#pragma once

#include "platform/wintypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;
constexpr DWORD SND_ALIAS_ID = 0x00110000;

inline constexpr DWORD SndAliasId(char a, char b)
{
    return static_cast<DWORD>(static_cast<BYTE>('S')) | (static_cast<DWORD>(static_cast<BYTE>(a)) << 8)
           | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16);
}
constexpr DWORD SND_ALIAS_SYSTEMASTERISK = SndAliasId('*', 0);
constexpr DWORD SND_ALIAS_SYSTEMQUESTION = SndAliasId('?', 0);
constexpr DWORD SND_ALIAS_SYSTEMHAND = SndAliasId('H', 0);
constexpr DWORD SND_ALIAS_SYSTEMEXIT = SndAliasId('E', 0);
constexpr DWORD SND_ALIAS_SYSTEMSTART = SndAliasId('S', 0);
constexpr DWORD SND_ALIAS_SYSTEMWELCOME = SndAliasId('W', 0);
constexpr DWORD SND_ALIAS_SYSTEMEXCLAMATION = SndAliasId('!', 0);
constexpr DWORD SND_ALIAS_SYSTEMDEFAULT = SndAliasId('D', 0);

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
