#include "DllCompare.h"
#include <windows.h>
#include <cstdio>
#include "FileText.h"
#include "Owners.h"
#include "Report.h"

namespace NBench {

namespace {

// Widens char by char with no code page conversion, which suits ASCII text.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Leaves a plain word as it is. An empty argument becomes a pair of quotes, as it would otherwise
// vanish from the command line, and a quote inside gets a backslash before it.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (wchar_t c : arg)
        out += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    return out + L"\"";
}

// Sets an environment variable for the children for as long as it lives ("" leaves it as it
// is), then puts back what was there.
class TChildVariable {
public:
    // Keeps the name's pointer, not a copy, so the name must outlive the object; a literal does.
    TChildVariable(const wchar_t* name, const std::string& value) : Name(name) {
        wchar_t buffer[MAX_PATH * 2];
        const DWORD n = GetEnvironmentVariableW(Name, buffer, MAX_PATH * 2);
        // When the value fits, n is its length without the terminator; when it doesn't, n is the
        // size needed.
        Had = n > 0 && n < MAX_PATH * 2;
        if (Had) Before.assign(buffer, n);
        if (!value.empty()) SetEnvironmentVariableW(Name, Wide(value).c_str());
    }
    // A null value removes the variable.
    ~TChildVariable() { SetEnvironmentVariableW(Name, Had ? Before.c_str() : nullptr); }
    TChildVariable(const TChildVariable&) = delete;
    TChildVariable& operator=(const TChildVariable&) = delete;

private:
    const wchar_t* Name;
    bool Had = false;
    std::wstring Before;
};

// Runs this program again with the extra arguments and the DLL; answers whether it ended with 0
// or 1 (1: a row failed, which the row itself says) within timeoutMs.
bool RunChild(const TDllChoice& dll, const TChildOptions& options, const std::vector<std::wstring>& extra,
              DWORD timeoutMs) {
    wchar_t program[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH * 2);
    // A full buffer means the path was cut short.
    if (n == 0 || n >= MAX_PATH * 2) return false;
    std::wstring line = Quoted(program);
    for (const std::wstring& arg : options.Passed)
        line += L" " + Quoted(arg);
    for (const std::wstring& arg : extra)
        line += L" " + Quoted(arg);
    // Set before the child is created, since the child gets its copy of the environment then. It
    // is put back on every return.
    TChildVariable variable(L"BILANCO_DLL", dll.Path);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a modifiable copy with its own
    // terminator.
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(0);
    if (!CreateProcessW(program, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return false;
    TUniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
    if (WaitForSingleObject(processHandle.Get(), timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(processHandle.Get(), 9);
        // Termination is not immediate; the wait lets the child go before the next one uses the
        // same scratch file.
        WaitForSingleObject(processHandle.Get(), 10000);
        return false;
    }
    // Starts as a failing code, so a failed query isn't taken for success.
    DWORD code = 9;
    GetExitCodeProcess(processHandle.Get(), &code);
    return code == 0 || code == 1;
}

TRunResult FailedRow(const TPlanItem& item, const std::string& dll, const std::string& problem) {
    TRunResult r;
    r.Item = item;
    r.Dll = dll;
    r.Problem = problem;
    return r;
}

}  // namespace

// Returns one row for each child, in the order run. onRow, if given, is called after each, for
// failed rows too.
std::vector<TRunResult> RunWithTwoDlls(const TPlan& plan, const std::vector<std::size_t>& rows, int rounds,
                                       const TDllChoice& first, const TDllChoice& second,
                                       const TChildOptions& options,
                                       const std::function<void(const TRunResult&)>& onRow) {
    std::vector<TRunResult> runs;
    const std::string out = options.ScratchFolder + "\\child-rows.csv";
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const TPlanItem& item = plan.Items[rows[r]];
            std::vector<const TDllChoice*> order;
            // The order alternates: in round 0 row 0 runs first then second, row 1 the reverse,
            // and round 1 swaps both. Over two rounds neither DLL always has the earlier place.
            if (item.Client == TClient::Component)
                order = (round + int(r)) % 2 == 0 ? std::vector<const TDllChoice*>{&first, &second}
                                                  : std::vector<const TDllChoice*>{&second, &first};
            else
                order = {&second};  // the DLL plays no part; the newer one's child runs it
            for (const TDllChoice* dll : order) {
                // Otherwise a child that wrote nothing would be credited with the row before.
                DeleteFileA(out.c_str());
                // Four times the limit plus ten minutes: 10 s gives 640,000 ms.
                const DWORD timeoutMs = DWORD(item.Shape.LimitSeconds() * 4000) + 600000;
                const std::string tag = item.Client == TClient::Component ? dll->Name : "";
                const bool ended = RunChild(*dll, options,
                                            {L"--child-rows", std::to_wstring(rows[r]), L"--child-out", Wide(out)},
                                            timeoutMs);
                std::vector<TRunResult> got = RunsFromCsv(ReadFileText(out));
                // Exactly one row was asked for, so any other number counts as a failure even if
                // the child ended well.
                if (!ended || got.size() != 1) {
                    got = {FailedRow(item, tag, ended ? "the child run gave no row" : "the child run did not end")};
                } else {
                    got[0].Item = item;  // the plan's own, with what the CSV does not carry
                    got[0].Dll = tag;
                }
                runs.push_back(got[0]);
                if (onRow) onRow(runs.back());
            }
        }
    }
    return runs;
}

// figures is written only once all six numbers have been read, so a failure leaves it as it was.
bool IdleWithDll(const TDllChoice& dll, const TChildOptions& options, TIdleFigures& figures) {
    const std::string out = options.ScratchFolder + "\\child-idle.txt";
    DeleteFileA(out.c_str());
    if (!RunChild(dll, options, {L"--child-idle", L"--child-out", Wide(out)}, 600000)) return false;
    const std::string text = ReadFileText(out);
    double v[6] = {-1, -1, -1, -1, -1, -1};
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    figures.Closed = {v[0], v[1]};
    figures.Open = {v[2], v[3]};
    figures.AfterExchange = {v[4], v[5]};
    return true;
}

bool WriteChildRows(const std::string& path, const std::vector<TRunResult>& runs) {
    return WriteFileText(path, Csv(runs));
}

// Writes a process and server pair for closed, open and after an exchange. IdleWithDll reads them
// by position, so the order must stay the same in both.
bool WriteChildIdle(const std::string& path, const TIdleFigures& f) {
    char text[256];
    std::snprintf(text, sizeof text, "%.6f %.6f %.6f %.6f %.6f %.6f\n", f.Closed.ProcessPercent,
                  f.Closed.ServerPercent, f.Open.ProcessPercent, f.Open.ServerPercent, f.AfterExchange.ProcessPercent,
                  f.AfterExchange.ServerPercent);
    return WriteFileText(path, text);
}

}  // namespace NBench
