// The benchmark: what the component adds on top of the serial line. Runs goods transfers and
// weight reads through the host stand-in against the virtual scale (line-rate timing, then
// instant answers), the same protocol through a naive reference client, idle CPU and memory;
// writes bench.txt, bench.csv and bench.png. A program, not a test: it fails only when a run
// fails, never on a figure.
//
//   bench.exe [--quick | --full] [--publish] [--out DIR] [--com N] [--icon 1..3] [--replot] [--only TEXT]
//             [--rounds R] [--old-dll PATH [--new-dll PATH]] [--host-split] [--weight GRAMS]
//   (--icon: the style of the rows with the icon on; --only: the rows whose label holds the text,
//   as "line component send p1 100 icon off", or that end with it when it ends in '$'; given more
//   than once, the rows that hold any;
//   --host-split: the host's side of each hop timed on the client's clock (the component's trace on);
//   --weight: the grams the scale holds for the weight reads (12345 unless given);
//   --rounds: every chosen row R times, the tables giving medians; --old-dll: every chosen row
//   against that DLL and the usual one (or --new-dll), alternating, each in a child process, into
//   bench-dlls.txt; the children get --child-rows I --child-out FILE or --child-idle)
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>
#include "Component.h"
#include "DllCompare.h"
#include "Host.h"
#include "Meters.h"
#include "HopSteps.h"
#include "LinuxCpu.h"
#include "Plan.h"
#include "Report.h"
#include "ShellStandIn.h"
#include "TrayCost.h"
#include "Variants.h"
#include "VirtualScaleClient.h"

using namespace NBench;

namespace {

struct TOptions {
    TMatrix Matrix = TMatrix::Default;
    bool Publish = false;
    bool Replot = false;            // only draw bench.png again from the bench.csv in the output folder
    std::vector<std::string> Only;  // run only the plan's rows whose label holds one of these texts
    std::string OutDir;             // "" = <repository>/build/bench, else the folder of the executable
    int ComPort = 31;
    int Icon = -1;  // ОтображатьИконку of the rows with the icon on; -1: the default (2)
    int Rounds = 1;
    long Weight = TBenchRig::DefaultWeight;  // grams on the scale for the weight reads
    bool HostSplit = false;  // time the host's side of each hop (HostHop.h)
    std::string OldDll, NewDll;        // two DLLs compared (Unix or Windows paths, as BILANCO_DLL takes them)
    std::vector<std::wstring> Passed;  // what a child run gets: the matrix, --icon, --com
    // A child of a two-DLL run: the plan rows to run, or the idle figures, into ChildOut.
    std::vector<std::size_t> ChildRows;
    bool ChildIdle = false;
    std::string ChildOut;
};

void Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A Unix path (as the run script passes it) on Wine's drive Z:; a Windows path as it is.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

void MakeFolders(const std::string& path) {
    for (std::size_t at = 3; at <= path.size(); ++at)
        if (at == path.size() || path[at] == '\\') CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

bool WriteText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

bool ParseOptions(int argc, wchar_t** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) return {};
            const std::wstring value = argv[++i];
            return std::string(value.begin(), value.end());
        };
        if (arg == L"--quick") {
            options.Matrix = TMatrix::Quick;
            options.Passed.push_back(arg);
        } else if (arg == L"--full") {
            options.Matrix = TMatrix::Full;
            options.Passed.push_back(arg);
        } else if (arg == L"--rounds")
            options.Rounds = std::atoi(next().c_str());
        else if (arg == L"--old-dll")
            options.OldDll = next();
        else if (arg == L"--new-dll")
            options.NewDll = next();
        else if (arg == L"--child-rows") {
            const std::string list = next();
            for (std::size_t at = 0; at < list.size();) {
                options.ChildRows.push_back(std::size_t(std::atoi(list.c_str() + at)));
                const std::size_t comma = list.find(',', at);
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (arg == L"--child-idle")
            options.ChildIdle = true;
        else if (arg == L"--child-out")
            options.ChildOut = WindowsPath(next());
        else if (arg == L"--host-split") {
            options.HostSplit = true;
            options.Passed.push_back(arg);
        } else if (arg == L"--publish")
            options.Publish = true;
        else if (arg == L"--replot")
            options.Replot = true;
        else if (arg == L"--only")
            options.Only.push_back(next());
        else if (arg == L"--out")
            options.OutDir = WindowsPath(next());
        else if (arg == L"--com") {
            options.ComPort = std::atoi(next().c_str());
            options.Passed.insert(options.Passed.end(), {arg, std::to_wstring(options.ComPort)});
        } else if (arg == L"--weight") {
            options.Weight = std::atol(next().c_str());
            options.Passed.insert(options.Passed.end(), {arg, std::to_wstring(options.Weight)});
        } else if (arg == L"--icon") {
            options.Icon = std::atoi(next().c_str());
            options.Passed.insert(options.Passed.end(), {arg, std::to_wstring(options.Icon)});
        } else
            return false;
    }
    return options.ComPort > 0 && options.ComPort + 7 < 256 && options.Rounds >= 1 && options.Weight >= 0 &&
           options.Weight <= 0xFFFFFF;
}

std::string RepositoryRoot() {
    const char* root = std::getenv("BILANCO_ROOT");
    return root && *root ? WindowsPath(root) : std::string();
}

std::string MachineText() {
    std::string cpu = "unknown processor";
    TRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                      key.Put()) == ERROR_SUCCESS) {
        char name[256] = {};
        DWORD size = sizeof name - 1;
        if (RegQueryValueExA(key.Get(), "ProcessorNameString", nullptr, nullptr, reinterpret_cast<BYTE*>(name),
                             &size) == ERROR_SUCCESS)
            cpu = name;
    }
    while (!cpu.empty() && cpu.back() == ' ')
        cpu.pop_back();
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    std::string wine = "Windows";
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    using TVersion = const char*(CDECL*)();
    using THostVersion = void(CDECL*)(const char**, const char**);
    auto version = reinterpret_cast<TVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    auto hostVersion =
        reinterpret_cast<THostVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_host_version")));
    if (version) {
        wine = std::string("Wine ") + version();
        if (hostVersion) {
            const char *sysname = nullptr, *release = nullptr;
            hostVersion(&sysname, &release);
            if (sysname && release) wine += std::string(" on ") + sysname + " " + release;
        }
    }
    char text[512];
    std::snprintf(text, sizeof text, "%s, %lu logical processors, %.0f GiB, %s", cpu.c_str(),
                  system.dwNumberOfProcessors, memory.ullTotalPhys / 1073741824.0, wine.c_str());
    return text;
}

std::string NowText() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

std::string RowText(const TRunResult& r) {
    std::vector<TRunResult> one = {r};
    const std::string table = TextTable(one, TExtras());
    // The row is the line after the column header.
    const std::size_t header = table.find("timing ");
    const std::size_t start = table.find('\n', header) + 1;
    return table.substr(start, table.find('\n', start) - start);
}

bool Chosen(const TOptions& options, const std::string& label) {
    if (options.Only.empty()) return true;
    for (const std::string& text : options.Only) {
        // A text ending in '$' must end the label: "receive p1 100$" is not "receive p1 1000".
        if (!text.empty() && text.back() == '$') {
            const std::string tail = text.substr(0, text.size() - 1);
            if (label.size() >= tail.size() && label.compare(label.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        } else if (label.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string OutFolder(const TOptions& options) {
    if (!options.OutDir.empty()) return options.OutDir;
    const std::string root = RepositoryRoot();
    return root.empty() ? "." : root + "\\build\\bench";
}

const char* const PlotTitle = "TIME AGAINST N: PARTS 1 AT 9600 BAUD";

int Replot(const TOptions& options) {
    const std::string out = OutFolder(options);
    std::string csv;
    if (std::FILE* file = std::fopen((out + "\\bench.csv").c_str(), "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            csv.append(buffer, got);
        std::fclose(file);
    }
    const std::vector<TRunResult> runs = RunsFromCsv(csv);
    if (runs.empty()) {
        Say("bench: no runs in " + out + "\\bench.csv");
        return 1;
    }
    const TRaster plot = PlotTimeAgainstN(PlotTitle, PlotSeries(runs));
    bool written = plot.SavePng(out + "\\bench.png");
    const std::string root = RepositoryRoot();
    if (options.Publish && !root.empty()) written = written && plot.SavePng(root + "\\docs\\bench.png");
    Say(std::string(written ? "Drawn: " : "Could not write: ") + out + "\\bench.png");
    return written ? 0 : 1;
}

// Writes the table, the CSV and the plot under `name` (bench, bench-dlls) in the output folder,
// and with --publish the table and the plot in docs/ too.
bool WriteOutputs(const TOptions& options, const std::string& name, const std::string& table,
                  const std::vector<TRunResult>& runs) {
    const std::string root = RepositoryRoot();
    const std::string out = OutFolder(options);
    MakeFolders(out);
    const TRaster plot = PlotTimeAgainstN(PlotTitle, PlotSeries(runs));
    bool written = WriteText(out + "\\" + name + ".txt", table) && WriteText(out + "\\" + name + ".csv", Csv(runs)) &&
                   plot.SavePng(out + "\\" + name + ".png");
    if (options.Publish && !root.empty()) {
        MakeFolders(root + "\\docs");
        written = written && WriteText(root + "\\docs\\" + name + ".txt", table) &&
                  plot.SavePng(root + "\\docs\\" + name + ".png");
    }
    Say("");
    Say(table);
    Say(std::string(written ? "Written: " : "Could not write all of: ") + out + "\\" + name + ".txt, .csv, .png" +
        (options.Publish ? " and docs\\" + name + ".txt, .png" : ""));
    return written;
}

TExtras StartExtras(const TPlan& plan, const TOptions& options) {
    TExtras extras;
    extras.Machine = MachineText();
    extras.Taken = NowText();
    extras.Matrix = plan.Description;
    if (options.Weight != TBenchRig::DefaultWeight)
        extras.Matrix += "; the scale holds " + std::to_string(options.Weight) + " g for the weight reads";
    extras.IdleSeconds = plan.IdleSeconds;
    extras.IdleRounds = plan.IdleRounds;
    extras.LoadAtStart = LoadText();
    return extras;
}

// Every chosen row against both DLLs, each in a child process; then each DLL's idle figures.
int RunTwoDlls(const TOptions& options) {
    const std::int64_t started = NowUs();
    const TPlan plan = MakePlan(options.Matrix);
    TExtras extras = StartExtras(plan, options);
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < plan.Items.size(); ++i)
        if (Chosen(options, RowLabel(plan.Items[i]))) rows.push_back(i);
    std::string newPath = options.NewDll;
    if (newPath.empty()) {
        const std::wstring usual = THost::ComponentPath();  // what a child finds with no BILANCO_DLL of ours
        newPath = std::string(usual.begin(), usual.end());
    }
    const TDllChoice oldDll{"old", options.OldDll}, newDll{"new", newPath};
    TChildOptions child;
    child.Passed = options.Passed;
    child.ScratchFolder = OutFolder(options);
    MakeFolders(child.ScratchFolder);
    extras.Matrix += "; two DLLs, alternating row by row, " + std::to_string(options.Rounds) +
                     " round(s): old = " + options.OldDll +
                     ", new = " + newPath;
    Say("Bilanco benchmark, two DLLs (" + std::to_string(rows.size()) + " rows, " + std::to_string(options.Rounds) +
        " rounds): " + extras.Matrix);
    int failures = 0;
    const std::vector<TRunResult> runs =
        RunWithTwoDlls(plan, rows, options.Rounds, oldDll, newDll, child, [&](const TRunResult& r) {
            if (!r.Ok) ++failures;
            Say(RowText(r));
        });
    extras.ServerMissing = TLinuxCpu().ServerMissing();  // the children find the same server
    for (const TDllChoice* dll : {&oldDll, &newDll}) {
        TIdleFigures idle;
        if (IdleWithDll(*dll, child, idle))
            extras.IdleByDll.push_back({dll->Name, idle.Closed, idle.Open, idle.AfterExchange});
        else
            ++failures;
    }
    extras.LoadAtEnd = LoadText();
    extras.TotalSeconds = double(NowUs() - started) / 1e6;
    const bool written = WriteOutputs(options, "bench-dlls", TextTable(runs, extras), runs);
    return failures == 0 && written ? 0 : 1;
}

// A child of a run with two DLLs: the rows it is given, written for the parent; its exit code.
int RunChildRows(const TOptions& options, const TPlan& plan, TBenchRig& rig, TComponent& component) {
    std::vector<TRunResult> runs;
    int failures = 0;
    for (std::size_t index : options.ChildRows) {
        if (index >= plan.Items.size()) continue;
        TPlanItem item = plan.Items[index];
        if (options.Icon >= 0 && item.Icon != 0) item.Icon = options.Icon;
        runs.push_back(rig.Run(item));
        if (!runs.back().Ok) ++failures;
    }
    component.Done();
    if (!WriteChildRows(options.ChildOut, runs)) return 3;
    return failures == 0 ? 0 : 1;
}

// The component's memory empty, with a list filled, cleared and filled again; the failures.
int MeasureMemory(TBenchRig& rig, const TPlan& plan, TExtras& extras) {
    int failures = 0;
    extras.MemoryEntries = plan.MemoryEntries;
    extras.Empty = ProcessMemory();
    extras.FillSeconds = rig.FillGoods(plan.MemoryEntries);
    extras.Full = ProcessMemory();
    rig.ClearGoods();
    extras.Cleared = ProcessMemory();
    rig.FillGoods(plan.MemoryEntries);
    extras.Refilled = ProcessMemory();
    rig.ClearGoods();
    Say("memory measured (" + std::to_string(plan.MemoryEntries) + " entries filled twice)");
    if (rig.Refused > 0) {
        Say("bench: the component refused " + std::to_string(rig.Refused) + " goods fields or entries");
        ++failures;
    }
    return failures;
}

// After the rows: idle CPU, the shell's icon calls, the hop's steps and a large received list;
// the failures.
int MeasureAfterRuns(TBenchRig& rig, THost& host, const TPlan& plan, int comPort, TExtras& extras) {
    int failures = 0;
    const TBenchRig::TIdleSet idle = rig.IdleInterleaved(plan.IdleSeconds, plan.IdleRounds);
    extras.IdleClosed = idle.Closed;
    extras.IdleOpen = idle.Open;
    extras.IdleAfterExchange = idle.AfterExchange;
    extras.IdleRounds = plan.IdleRounds;
    extras.ServerMissing = rig.ServerMissing();
    extras.Tray = MeasureTrayCost(host.MainFrame());
    extras.HopStepRounds = 200;
    extras.HopSteps = MeasureHopSteps(comPort, extras.HopStepRounds);
    if (plan.ReceivedMemoryEntries > 0) {
        rig.ClearGoods();
        extras.ReceivedEntries = plan.ReceivedMemoryEntries;
        extras.BeforeReceive = ProcessMemory();
        extras.ReceiveSeconds = rig.ReceiveList(plan.ReceivedMemoryEntries);
        extras.Received = ProcessMemory();
        rig.ClearGoods();
        extras.ReceivedCleared = ProcessMemory();
        if (extras.ReceiveSeconds < 0) {
            Say("the receive of the large list failed");
            ++failures;
        }
    }
    return failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        Say("usage: bench.exe [--quick | --full] [--publish] [--out DIR] [--com N] [--icon 1..3] [--replot] [--only "
            "TEXT] [--rounds R] [--old-dll PATH [--new-dll PATH]] [--host-split] [--weight GRAMS]");
        return 2;
    }
    if (options.Replot) return Replot(options);
    if (!options.OldDll.empty()) return RunTwoDlls(options);
    const bool child = !options.ChildRows.empty() || options.ChildIdle;
    const std::int64_t started = NowUs();
    const TPlan plan = MakePlan(options.Matrix);
    TExtras extras = StartExtras(plan, options);
    std::vector<TRunResult> runs;
    int failures = 0;
    try {
        NVirtualScaleClient::TLaunchOptions launch;
        launch.ComPort = options.ComPort;
        launch.ScaleNumber = 1;
        NVirtualScaleClient::TVirtualScale scale(launch);

        THost& host = THost::Shared();
        if (host.EnsureRegistered() != S_OK) {
            Say("bench: the component could not be registered");
            return 3;
        }
        auto component = host.CreateComponent();
        if (!component) {
            Say("bench: the component could not be created");
            return 3;
        }
        if (!InstallShellStandIn(host.ComponentModule()))
            Say("bench: the component's Shell_NotifyIconA could not be stood in for; no shell figures");
        TBenchRig rig(scale, host, *component, options.ComPort, options.Weight);
        rig.HostSplit = options.HostSplit;
        const std::wstring dll = host.RegisteredPath();
        extras.Matrix += "; component: " + std::string(dll.begin(), dll.end());
        if (options.ChildIdle) {
            TIdleFigures idle;
            const TBenchRig::TIdleSet set = rig.IdleInterleaved(plan.IdleSeconds, plan.IdleRounds);
            idle.Closed = set.Closed;
            idle.Open = set.Open;
            idle.AfterExchange = set.AfterExchange;
            component->Done();
            return WriteChildIdle(options.ChildOut, idle) ? 0 : 3;
        }
        if (!options.ChildRows.empty()) return RunChildRows(options, plan, rig, *component);
        Say("Bilanco benchmark on COM" + std::to_string(options.ComPort) + ": " + plan.Description);

        failures += MeasureMemory(rig, plan, extras);
        for (int round = 0; round < options.Rounds; ++round)
            for (TPlanItem item : plan.Items) {
                if (!Chosen(options, RowLabel(item))) continue;
                if (options.Icon >= 0 && item.Icon != 0) item.Icon = options.Icon;
                runs.push_back(rig.Run(item));
                if (!runs.back().Ok) ++failures;
                Say(RowText(runs.back()));
            }
        failures += MeasureAfterRuns(rig, host, plan, options.ComPort, extras);
        extras.End = ProcessMemory();
        if (rig.Refused > 0) Say("ЗаписатьТовар refused " + std::to_string(rig.Refused) + " entries over all fills");
        component->Done();
    } catch (const std::exception& error) {
        Say(std::string("bench: stopped: ") + error.what());
        ++failures;
        if (child) return 3;
    }
    extras.LoadAtEnd = LoadText();
    extras.TotalSeconds = double(NowUs() - started) / 1e6;
    const bool written = WriteOutputs(options, "bench", TextTable(runs, extras), runs);
    return failures == 0 && written ? 0 : 1;
}
