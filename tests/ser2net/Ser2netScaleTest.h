// The fixture of the tests that reach the virtual scale through a network serial server: the
// virtual scale on a pty of its own and Debian's ser2net serving that pty on the loopback.
// Skips the test, saying why, where ser2net is not installed (scripts/install-deps.sh installs
// it). Threading: one test thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScaleWire.h"
#include "Ser2netServer.h"
#include "VirtualScaleClient.h"

namespace NRfc2217Test {

class TSer2netScaleTest : public ::testing::Test {
protected:
    void SetUp() override;

    // "rfc2217://127.0.0.1:PORT" of the server.
    std::string Address() const;

    std::unique_ptr<NVirtualScaleClient::TVirtualScale> Scale;
    std::unique_ptr<TSer2netServer> Server;
};

}  // namespace NRfc2217Test
