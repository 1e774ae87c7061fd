// The virtual scale is started first, then the host, on the thread that runs the tests (the
// host's main thread).
#include <gtest/gtest.h>
#include <cstdio>
#include "Host.h"
#include "OperationHarness.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Before any window or message exists: under Wine 8, starting a Linux program while the
    // thread had messages waiting left every later posted message unretrievable.
    try {
        StartScale();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "operations_tests: the virtual scale did not start: %s\n", e.what());
        return 2;
    }
    THost::Shared();
    const int result = RUN_ALL_TESTS();
    StopScale();
    return result;
}
