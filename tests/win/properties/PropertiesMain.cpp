// The host is made before any test, on the thread that runs them: it is the host's main thread.
#include <gtest/gtest.h>
#include "Host.h"
#include "PropertySupport.h"
#include "UnixPort.h"

bool SilentPortLinked = false;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Before any window or message exists: under Wine 8, starting a Linux program while the
    // thread had messages waiting left every later posted message unretrievable. Removed again
    // when the tests are over.
    const TComPortLink silent(SilentPort, "/dev/ptmx");
    SilentPortLinked = silent.Linked();
    THost::Shared();
    return RUN_ALL_TESTS();
}
