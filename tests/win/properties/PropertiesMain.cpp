// The host is made before any test, on the thread that runs them: it is the host's main thread.
#include <gtest/gtest.h>
#include "Host.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    THost::Shared();
    return RUN_ALL_TESTS();
}
