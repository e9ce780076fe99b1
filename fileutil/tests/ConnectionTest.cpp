// The connection test's decision over local addresses, and both checks
// against what the machine's own tools report.
#include "fileutil/ConnectionCheck.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace
{
TEST(ConnectionTest, DecisionOverLocalAddresses)
{
    struct Case
    {
        const char* name;
        std::vector<LocalAddress> addresses;
        int connected;
    };
    const Case cases[] = {
        {"no addresses", {}, 0},
        {"loopback only", {{"127.0.0.1", true, true}}, 0},
        {"loopback and a LAN address", {{"127.0.0.1", true, true}, {"192.168.1.5", true, false}}, 1},
        {"Debian's host-name alias", {{"127.0.1.1", true, false}}, 0},
        {"any address", {{"0.0.0.0", true, false}}, 0},
        {"interface down", {{"10.0.0.2", false, false}}, 0},
        {"address on a loopback interface", {{"10.1.1.1", true, true}}, 0},
        {"one up among several", {{"10.0.0.2", false, false}, {"172.16.0.9", true, false}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.connected, IsConnectedByAddresses(c.addresses)) << c.name;
}

TEST(ConnectionTest, AgreesWithTheAddressesIpReports)
{
    if (!pvtest::haveTool("ip"))
        GTEST_SKIP() << "ip is not installed";
    // IPv4 addresses on interfaces that are up, other than the loopback ones.
    const std::string out = pvtest::capture(
        "ip -o -4 addr show up 2>/dev/null | awk '$2 != \"lo\" && $4 !~ /^127\\./ && $4 !~ /^0\\.0\\.0\\.0\\//' | wc -l");
    const int expected = std::stoi(out) > 0 ? 1 : 0;
    EXPECT_EQ(expected, IsInternetConnectionAvailable());

    std::vector<LocalAddress> addresses;
    ASSERT_TRUE(ReadLocalAddresses(addresses));
    bool sawLoopback = false;
    for (const auto& a : addresses)
        sawLoopback = sawLoopback || (a.address == "127.0.0.1" && a.loopback);
    EXPECT_TRUE(sawLoopback);
}

TEST(ConnectionTest, WmaSupportFollowsFfmpegsDecoders)
{
    if (!pvtest::haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string decoders = pvtest::capture("ffmpeg -hide_banner -decoders 2>/dev/null");
    const bool both = decoders.find(" wmav1 ") != std::string::npos && decoders.find(" wmav2 ") != std::string::npos;
    EXPECT_EQ(both ? 1 : 0, KYR_SupportsWMA());
}
}
