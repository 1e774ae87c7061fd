#include "Ser2netScaleTest.h"

#include <cstdio>

namespace NRfc2217Test {

void TSer2netScaleTest::SetUp() {
    const std::string program = TSer2netServer::FindProgram();
    if (program.empty())
        GTEST_SKIP() << "ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)";
    NVirtualScaleClient::TLaunchOptions options;
    options.BinaryPath = VIRTUAL_SCALE_PROGRAM;
    options.PrintPtyOnly = true;
    Scale = std::make_unique<NVirtualScaleClient::TVirtualScale>(options);
    Server = std::make_unique<TSer2netServer>(program, Scale->PtyPath());
}

std::string TSer2netScaleTest::Address() const { return "rfc2217://127.0.0.1:" + std::to_string(Server->Port()); }

std::string TSer2netScaleTest::HostWire() {
    std::string text;
    for (const auto& event : Scale->WireLog()) {
        if (!event.FromHost) continue;
        char item[8];
        std::snprintf(item, sizeof item, "%02X%c ", event.Byte, event.Parity);
        text += item;
    }
    return text;
}

}  // namespace NRfc2217Test
