#include "fileutil/ConnectionCheck.h"

#include "fileutil/Log.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace
{
bool IsLoopbackText(const std::string& address)
{
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}
}

int IsConnectedByAddresses(const std::vector<LocalAddress>& addresses)
{
    for (const LocalAddress& a : addresses)
    {
        if (!a.up || a.loopback || a.address.empty())
            continue;
        if (a.address == "0.0.0.0" || IsLoopbackText(a.address))
            continue;
        return 1;
    }
    return 0;
}

bool ReadLocalAddresses(std::vector<LocalAddress>& addresses)
{
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* i = list; i; i = i->ifa_next)
    {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof(text)))
            continue;
        LocalAddress a;
        a.address = text;
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        addresses.push_back(a);
    }
    freeifaddrs(list);
    return true;
}

int IsInternetConnectionAvailable()
{
    std::vector<LocalAddress> addresses;
    if (!ReadLocalAddresses(addresses))
    {
        Log("IsInternetConnectionAvailable error -> Socket thostbyname failed.");
        return 0;
    }
    return IsConnectedByAddresses(addresses);
}

extern "C" int KYR_SupportsWMA()
{
    if (!avcodec_find_decoder(AV_CODEC_ID_WMAV1) || !avcodec_find_decoder(AV_CODEC_ID_WMAV2))
    {
        Log("KYR_SupportsWMA() -> Failed on GetFileVersionInfoSize for wmvcore.dll");
        return 0;
    }
    return 1;
}
