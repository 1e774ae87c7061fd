/*
 * Builds the chain a test talks through: a virtual scale on a pty, then a server publishing that
 * pty.
 */
#include "Ser2netScaleTest.h"

namespace NRfc2217Test {

void TSer2netScaleTest::SetUp() {
    const std::string program = TSer2netServer::FindProgram();
    if (program.empty())
        GTEST_SKIP() << "ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)";
    Scale = std::make_unique<NVirtualScaleClient::TVirtualScale>(NScaleWire::PtyScaleOptions(VIRTUAL_SCALE_PROGRAM));
    // Needs Scale first: its pty path becomes the server's device.
    Server = std::make_unique<TSer2netServer>(program, Scale->PtyPath());
}

std::string TSer2netScaleTest::Address() const { return "rfc2217://127.0.0.1:" + std::to_string(Server->Port()); }

}  // namespace NRfc2217Test
