// scalectl ports names what the system says of a port once: Wine's SERIALCOMM value and its DOS
// device are the same \Device\SerialN, which the list printed twice ("X; linked to X").
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include "ToolRun.h"

TEST(ScalectlPorts, ADeviceTheSystemNamesTwiceIsShownOnce) {
    const TToolRun run = RunScalectl({"ports"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("\\Device\\");
        if (at == std::string::npos) continue;
        const std::string device = line.substr(at, line.find_first_of("; ", at) - at);
        EXPECT_EQ(line.find(device, at + device.size()), std::string::npos) << line;
    }
}
