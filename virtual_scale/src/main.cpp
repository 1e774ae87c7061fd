// virtual_scale: the scale's side of the serial line on a pseudo-terminal.
#include <cstdio>
#include <exception>

#include "Options.h"
#include "Publish.h"
#include "ScaleRunner.h"

// Turns the command line into a runner, prints the pty and then the control port on stdout, and
// stays in Run() until the scale ends. Bad options exit with 2, a request for help with 0, an
// exception with 1; otherwise Run() supplies the exit code.
int main(int argc, char** argv) {
    using namespace NVirtualScale;
    TOptions options;
    std::string error;
    if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "virtual_scale: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options.Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    try {
        TScaleRunner runner(options.Runner);
        if (options.PrintPty) {
            std::printf("%s\n", runner.PtyPath().c_str());
        } else {
            std::printf("pty %s linked as %s\n", runner.PtyPath().c_str(),
                        ComLinkPath(options.Runner.WinePrefix, options.Runner.ComPort).c_str());
        }
        std::printf("control 127.0.0.1:%u\n", static_cast<unsigned>(runner.ControlPort()));
        // Into a pipe stdout is fully buffered, so without this flush a parent process could wait
        // for these lines for as long as Run() lasts.
        std::fflush(stdout);
        return runner.Run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "virtual_scale: %s\n", failure.what());
        return 1;
    }
}
