// The exchange's clock on POSIX systems: CLOCK_MONOTONIC, which no change of the wall clock moves.
#include <time.h>
#include <cerrno>
#include "LineClock.h"

namespace {

class TPosixClock : public ILineClock {
public:
    uint32_t Ms() override { return uint32_t(Micros() / 1000); }
    int64_t Micros() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);  // cannot fail for this clock
        return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }
    void SleepMs(uint32_t ms) override { SleepMicros(int64_t(ms) * 1000); }
    // A POSIX sleep of a byte time or two ends on time (no 15.6 ms timer tick as on Windows).
    void WaitUntilMicros(int64_t until) override {
        const int64_t left = until - Micros();
        if (left > 0) SleepMicros(left);
    }

private:
    static void SleepMicros(int64_t micros) {
        timespec wait{time_t(micros / 1000000), long(micros % 1000000) * 1000};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
    }
};

}  // namespace

ILineClock& SystemLineClock() {
    static TPosixClock clock;
    return clock;
}
