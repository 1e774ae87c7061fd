// Runs scalectl.exe as a child process, its output captured through pipes, as a technician's
// shell or script would run it.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Utf8.h"
#include "VirtualScaleClient.h"

struct TToolRun {
    int ExitCode = -1;  // -1: did not end in time (then killed)
    std::string Out;    // standard output, the bytes as written (UTF-8)
    std::string Err;    // standard error
    bool Interrupted = false;  // RunScalectlInterrupted: SIGINT reached the tool's process
};

// Runs scalectl.exe with these arguments (UTF-8) and waits at most timeoutMs. The tests read
// the English texts: "--lang en" goes first unless the arguments choose a language themselves.
TToolRun RunScalectl(const std::vector<std::string>& args, unsigned timeoutMs = 60000);
// RunScalectl, and once `when` holds (looked at every 20 ms) the console interrupt a terminal's
// Ctrl-C sends: SIGINT to the Wine process of scalectl.exe, found by `marker`, an argument of
// its command line no other process has; `presses` of them, 50 ms apart. Interrupted() tells
// whether the signal went out.
TToolRun RunScalectlInterrupted(const std::vector<std::string>& args, const std::string& marker,
                                const std::function<bool()>& when, unsigned presses = 1, unsigned timeoutMs = 60000);
// The same without "--lang en": the tool speaks the user's interface language.
TToolRun RunScalectlInUserLanguage(const std::vector<std::string>& args, unsigned timeoutMs = 60000);

// A file in the test's temporary folder, written with these bytes; answers its Windows path.
std::string TempFile(const std::string& name, const std::string& content);
std::string TempPath(const std::string& name);
// The bytes of a file ("" when it cannot be read); whether a file exists.
std::string FileBytes(const std::string& path);
bool FileExists(const std::string& path);

// A virtual scale number 1 on COM`com`: instant, or with a real line's byte timing.
std::unique_ptr<NVirtualScaleClient::TVirtualScale> LaunchScale(int com, bool instant = false);
// UTF-8 text in a Windows code page (1251 as Excel's "CSV" saves it, 866 as the scale holds it).
std::string InCodePage(const std::string& utf8, UINT codePage);
// A text field as the scale holds it: code page 866, cut or padded with zeros to `width`.
NVirtualScaleClient::TBytes OemField(const std::string& utf8, size_t width);
