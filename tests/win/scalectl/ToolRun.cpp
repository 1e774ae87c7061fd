/*
 * Launches the tool as a child process and collects its exit code and both output streams. The
 * public run functions all end in Run, which makes two pipes, starts the child, drains each pipe
 * on its own thread and waits for the process; two of them first pass their arguments through
 * English. An interrupted run hands Run a callback that sends the signal through a Unix shell
 * script while the child is running. The remaining functions prepare what a test needs around a
 * run: temporary files, a virtual scale and text in a code page.
 */
#include "ToolRun.h"
#include <windows.h>
#include <fstream>
#include <iterator>
#include <thread>
#include "Owners.h"

namespace {

// One argument as the C runtime splits it back: quoted when needed, backslashes before a
// quote doubled.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument is quoted too, since without the quotes it would vanish from the command
    // line and shift those after it.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: one backslash and a quote come out as three
        // backslashes and a quote, while a\b keeps its single one.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Ends when ReadFile fails, which happens once the last write handle of the pipe is closed. The
// string belongs to the caller, who must join the thread before using it.
void Drain(HANDLE pipe, std::string* into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into->append(buffer, got);
}

TToolRun Run(const std::vector<std::string>& args, unsigned timeoutMs, const std::function<void()>& meanwhile = {});

// Only the arguments before "--" can choose a language, and the test is by prefix, so "--lang=en"
// counts as well as "--lang".
std::vector<std::string> English(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg == "--")
            break;
        else if (arg.compare(0, 6, "--lang") == 0)
            return args;
    std::vector<std::string> english{"--lang", "en"};
    english.insert(english.end(), args.begin(), args.end());
    return english;
}

// Runs a shell script on the Unix side (Wine starts a Unix program as it is) and answers what
// it wrote to its result file, "" when it could not run or wrote nothing within 10 s. A Unix
// child's handle cannot be waited for under Wine, so the script leaves its result in a file,
// moved there whole.
std::string RunUnixShell(const std::string& script) {
    static unsigned runs = 0;
    const std::string result =
        "/tmp/scalectl_tests_unix_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++runs);
    // The script sits inside double quotes, so it must contain none itself.
    std::string line = "/bin/sh -c \"(" + script + ") > " + result + ".tmp; mv " + result + ".tmp " + result + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return "";
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // Wine maps drive Z: to the Unix root by default, so this names the file the script wrote.
    const std::string local = "Z:" + result;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(10))
        if (FileExists(local)) {
            const std::string text = FileBytes(local);
            DeleteFileA(local.c_str());
            return text;
        }
    return "";
}

// SIGINT `presses` times, 50 ms apart, to every process one of whose arguments is exactly
// `marker` (grep -z reads the NUL-separated arguments; the shell's script is one argument, and
// grep itself has ended before the kill); true when one was found.
bool InterruptProcessWith(const std::string& marker, unsigned presses) {
    std::string kills;
    for (unsigned i = 0; i < presses; ++i)
        kills += (i ? "; sleep 0.05; " : "") + std::string("kill -INT $p");
    // From /proc/123/cmdline the two expansions leave 123 in p. The marker stands in single quotes
    // and so must not contain one; the "--" lets it begin with a dash.
    const std::string script = "for f in $(grep -lzxF -- '" + marker +
                               "' /proc/[0-9]*/cmdline 2>/dev/null); do p=${f#/proc/}; p=${p%/cmdline}; "
                               "if kill -0 $p 2>/dev/null; then " + kills + "; echo sent; fi; done";
    return RunUnixShell(script).find("sent") != std::string::npos;
}

}  // namespace

TToolRun RunScalectl(const std::vector<std::string>& args, unsigned timeoutMs) { return Run(English(args), timeoutMs); }

TToolRun RunScalectlInterrupted(const std::vector<std::string>& args, const std::string& marker,
                                const std::function<bool()>& when, unsigned presses, unsigned timeoutMs) {
    bool sent = false;
    // The callback runs on this thread inside Run, so `sent` is settled before Run returns. If
    // `when` does not hold within timeoutMs no signal goes out, and Run's own wait then starts
    // with a full timeoutMs.
    TToolRun run = Run(English(args), timeoutMs, [&] {
        const DWORD start = GetTickCount();
        while (!when())
            if (GetTickCount() - start > timeoutMs) return;
            else Sleep(20);
        sent = InterruptProcessWith(marker, presses);
    });
    run.Interrupted = sent;
    return run;
}

TToolRun RunScalectlInUserLanguage(const std::vector<std::string>& args, unsigned timeoutMs) {
    return Run(args, timeoutMs);
}

namespace {

TToolRun Run(const std::vector<std::string>& args, unsigned timeoutMs, const std::function<void()>& meanwhile) {
    std::wstring exe = Wide(SCALECTL_EXE);
    for (wchar_t& c : exe)
        if (c == L'/') c = L'\\';
    std::wstring line = Quoted(exe);
    for (const std::string& arg : args)
        line += L" " + Quoted(Wide(arg));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    TUniqueHandle outReader(outRead), outWriter(outWrite);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    TUniqueHandle errReader(errRead), errWriter(errWrite);
    // Both ends of each pipe were created inheritable; the read ends are taken back so that the
    // child gets only the write ends.
    SetHandleInformation(outReader.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errReader.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWriter.Get();
    startup.hStdError = errWriter.Get();
    PROCESS_INFORMATION info{};
    TToolRun run;
    // CreateProcessW may write into the command line, hence the modifiable buffer. On failure
    // ExitCode stays -1 and Err carries the reason.
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        run.Err = "CreateProcessW failed, error " + std::to_string(GetLastError());
        return run;
    }
    TUniqueHandle process(info.hProcess), thread(info.hThread);
    // The child holds its own ends now; ours must go, or the reads never see the end.
    outWriter.Reset();
    errWriter.Reset();
    // Both pipes are drained at once and before any waiting: a child blocked on one full pipe
    // would otherwise never finish.
    std::thread outThread(Drain, outReader.Get(), &run.Out);
    std::thread errThread(Drain, errReader.Get(), &run.Err);
    if (meanwhile) meanwhile();
    // The 99 is not reported: after a timeout ExitCode keeps its -1.
    if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 99);
    else {
        DWORD code = 0;
        GetExitCodeProcess(process.Get(), &code);
        run.ExitCode = int(code);
    }
    // The threads write into `run` through pointers, so both must end before it is returned.
    outThread.join();
    errThread.join();
    return run;
}

}  // namespace

// GetTempPathA ends the folder with a backslash. The same name gives the same path each time, so a
// file written earlier can be found again.
std::string TempPath(const std::string& name) {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "scalectl_tests_" + name;
}

std::string TempFile(const std::string& name, const std::string& content) {
    const std::string path = TempPath(name);
    // Binary mode keeps "\r\n" from becoming "\r\r\n", and the temporary stream closes with this
    // statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of that name counts as well.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::unique_ptr<NVirtualScaleClient::TVirtualScale> LaunchScale(int com, bool instant) {
    NVirtualScaleClient::TLaunchOptions options;
    options.ComPort = com;
    options.ScaleNumber = 1;
    options.Instant = instant;
    return std::make_unique<NVirtualScaleClient::TVirtualScale>(options);
}

// Width 4 and "AB" give 41 42 00 00 in hex; a text that fills the width has no zero after it.
NVirtualScaleClient::TBytes OemField(const std::string& utf8, size_t width) {
    const std::string bytes = InCodePage(utf8, 866);
    NVirtualScaleClient::TBytes field(width, 0);
    for (size_t i = 0; i < bytes.size() && i < width; ++i)
        field[i] = uint8_t(bytes[i]);
    return field;
}

std::string InCodePage(const std::string& utf8, UINT codePage) {
    const std::wstring wide = Wide(utf8);
    if (wide.empty()) return std::string();
    // The first call only measures. With the length passed explicitly, no terminating zero is
    // counted or written.
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}
