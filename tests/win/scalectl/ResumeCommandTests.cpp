// The command a stopped send prints to resume it, pasted as the user would: into the POSIX shell
// (the form scalectl prints under Wine, where it is run from a Linux shell) and, chosen by
// SCALECTL_SHELL=cmd, the cmd.exe form; every line of the report carries the tool's name once.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

constexpr int Com = 46;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string GoodsFile(unsigned count) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    for (unsigned n = 1; n <= count; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(1000 + n) + ",1.25,0,,X " + std::to_string(n) + ",x\r\n";
    return text;
}

// The text after "resume with: " up to the end of its line.
std::string ResumeLine(const std::string& err) {
    const std::string mark = "resume with: ";
    const size_t at = err.find(mark);
    if (at == std::string::npos) return std::string();
    const size_t from = at + mark.size();
    const size_t end = err.find_first_of("\r\n", from);
    return err.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The Unix path of a Windows path, through Wine's kernel32.
std::string UnixPath(const std::string& windowsPath) {
    using TConvert = char*(__cdecl*)(const WCHAR*);
    const auto convert =
        reinterpret_cast<TConvert>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    if (!convert) return std::string();
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = convert(wide.c_str());
    if (!unix) return std::string();
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// The words /bin/sh splits `line` into, `scalectl` being a function that prints its arguments.
std::vector<std::string> WordsOfShell(const std::string& line) {
    const std::string out = TempPath("resume-words.txt");
    DeleteFileA(out.c_str());
    const std::string script = TempFile(
        "resume.sh", "scalectl() { for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + UnixPath(out) + "'; }\n" +
                         line + "\n");
    std::string command = "/bin/sh " + UnixPath(script);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return {"CreateProcessA failed"};
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    std::vector<std::string> words;
    std::istringstream in(FileBytes(out));
    for (std::string word; std::getline(in, word);)
        words.push_back(word);
    return words;
}

}  // namespace

TEST(ScalectlResume, TheResumeCommandOfAFileNameWithBlanksAndQuotesPastesIntoTheShell) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string file = TempFile("goods O'Brien & Co 100%.csv", GoodsFile(20));
    scale->Command("fault add next 5 silence end");
    const TToolRun cut = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "1"});
    ASSERT_EQ(cut.ExitCode, 5) << cut.Err;
    EXPECT_FALSE(Has(cut.Err, "scalectl: scalectl:")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "\nscalectl: the send stopped at entry 5 of 20")) << cut.Err;

    const std::string line = ResumeLine(cut.Err);
    const std::vector<std::string> expected = {"--port", std::to_string(Com), "--scale", "1", "goods",
                                               "send",   file,                "--from",  "5"};
    EXPECT_EQ(WordsOfShell(line), expected) << line;

    // The pasted command finishes the send.
    const TToolRun resumed = RunScalectl({"--port", std::to_string(Com), "--scale", "1", "goods", "send", file, "--from", "5"});
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
}

TEST(ScalectlResume, SCALECTL_SHELL_cmdPrintsTheCmdForm) {
    TLaunchOptions options;
    options.ComPort = Com;
    options.Instant = true;
    auto scale = std::make_unique<TVirtualScale>(options);
    const std::string file = TempFile("goods 100%.csv", GoodsFile(10));
    scale->Command("fault add next 3 silence end");
    SetEnvironmentVariableA("SCALECTL_SHELL", "cmd");
    const TToolRun cut = RunScalectl({"--port", std::to_string(Com), "goods", "send", file, "--parts", "1"});
    SetEnvironmentVariableA("SCALECTL_SHELL", nullptr);
    ASSERT_EQ(cut.ExitCode, 5) << cut.Err;
    // Inside double quotes cmd.exe still expands %NAME%: the percent steps out as ^%.
    std::string quoted = "\"" + file + "\"";
    quoted.replace(quoted.find('%'), 1, "\"^%\"");
    EXPECT_EQ(ResumeLine(cut.Err), "scalectl --port " + std::to_string(Com) + " --scale 1 goods send " + quoted +
                                       " --from 3")
        << cut.Err;
}
