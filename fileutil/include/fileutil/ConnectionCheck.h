// Questions other modules ask before they offer a feature: whether the
// computer seems to be on a network, and whether WMA files can be decoded.
// Both answer from what the system reports, without network traffic.
#pragma once

#include <string>
#include <vector>

// One IPv4 address of a local network interface.
struct LocalAddress
{
    std::string address;     // dotted text, e.g. "192.168.1.5"
    bool up = true;          // the interface is up
    bool loopback = false;   // the interface is a loopback interface
};

// The decision over a list of local addresses: 1 when some address on an
// interface that is up is neither on a loopback interface, nor "0.0.0.0",
// nor a loopback address (127.x.x.x; Debian maps the host name to 127.0.1.1).
int IsConnectedByAddresses(const std::vector<LocalAddress>& addresses);

// The IPv4 addresses of this machine's interfaces; false when they cannot be read.
bool ReadLocalAddresses(std::vector<LocalAddress>& addresses);

// 1 when the machine has an address that is not a loopback one, else 0.
int IsInternetConnectionAvailable();

// 1 when WMA files can be decoded (FFmpeg's WMA decoders are present), else 0.
extern "C" int KYR_SupportsWMA();
