// The benchmark: what the component adds on top of the serial line. Runs goods transfers and
// weight reads through the host stand-in against the virtual scale (line-rate timing, then
// instant answers), the same protocol through a naive reference client, idle CPU and memory;
// writes bench.txt, bench.csv and bench.png. A program, not a test: it fails only when a run
// fails, never on a figure.
//
//   bench.exe [--quick | --full] [--publish] [--out DIR] [--com N] [--icon 1..3] [--replot] [--only TEXT]
//   (--icon: the style of the rows with the icon on; --only: the rows whose label holds the text,
//   as "line component send p1 100 icon off"; given more than once, the rows that hold any)
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "Meters.h"
#include "HopSteps.h"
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
        if (arg == L"--quick")
            options.Matrix = TMatrix::Quick;
        else if (arg == L"--full")
            options.Matrix = TMatrix::Full;
        else if (arg == L"--publish")
            options.Publish = true;
        else if (arg == L"--replot")
            options.Replot = true;
        else if (arg == L"--only")
            options.Only.push_back(next());
        else if (arg == L"--out")
            options.OutDir = WindowsPath(next());
        else if (arg == L"--com")
            options.ComPort = std::atoi(next().c_str());
        else if (arg == L"--icon")
            options.Icon = std::atoi(next().c_str());
        else
            return false;
    }
    return options.ComPort > 0 && options.ComPort < 256;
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

// "line component send p1 1000 icon off": what --only matches against.
std::string Label(const TPlanItem& item) {
    std::string label = std::string(item.Instant ? "instant" : "line") + " " +
                        (item.Client == TClient::Component ? "component" : "naive") + " " + OperationName(item.Shape) +
                        " " + std::to_string(item.Shape.Count);
    if (item.Client == TClient::Component && item.Shape.Operation != TOperation::Weight)
        label += item.Icon == 0 ? " icon off" : item.ShellDelayMs > 0 ? " icon slow" : " icon on";
    return label;
}

bool Chosen(const TOptions& options, const std::string& label) {
    if (options.Only.empty()) return true;
    for (const std::string& text : options.Only)
        if (label.find(text) != std::string::npos) return true;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        Say("usage: bench.exe [--quick | --full] [--publish] [--out DIR] [--com N] [--icon 1..3] [--replot] [--only "
            "TEXT]");
        return 2;
    }
    if (options.Replot) return Replot(options);
    const std::int64_t started = NowUs();
    const TPlan plan = MakePlan(options.Matrix);
    TExtras extras;
    extras.Machine = MachineText();
    extras.Taken = NowText();
    extras.Matrix = plan.Description;
    extras.IdleSeconds = plan.IdleSeconds;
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
        if (!InstallShellStandIn(GetModuleHandleA("Bilanco.dll")))
            Say("bench: the component's Shell_NotifyIconA could not be stood in for; no shell figures");
        TBenchRig rig(scale, host, *component, options.ComPort);
        Say("Bilanco benchmark on COM" + std::to_string(options.ComPort) + ": " + plan.Description);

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

        for (TPlanItem item : plan.Items) {
            if (!Chosen(options, Label(item))) continue;
            if (options.Icon >= 0 && item.Icon != 0) item.Icon = options.Icon;
            runs.push_back(rig.Run(item));
            if (!runs.back().Ok) ++failures;
            Say(RowText(runs.back()));
        }
        extras.IdleClosed = rig.ClosedCpu(plan.IdleSeconds);
        extras.IdleOpen = rig.IdleCpu(plan.IdleSeconds, false);
        extras.IdleAfterExchange = rig.IdleCpu(plan.IdleSeconds, true);
        extras.Tray = MeasureTrayCost(host.MainFrame());
        extras.HopStepRounds = 200;
        extras.HopSteps = MeasureHopSteps(options.ComPort, extras.HopStepRounds);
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
        extras.End = ProcessMemory();
        if (rig.Refused > 0) Say("ЗаписатьТовар refused " + std::to_string(rig.Refused) + " entries over all fills");
        component->Done();
    } catch (const std::exception& error) {
        Say(std::string("bench: stopped: ") + error.what());
        ++failures;
    }
    extras.TotalSeconds = double(NowUs() - started) / 1e6;

    const std::string root = RepositoryRoot();
    const std::string out = OutFolder(options);
    MakeFolders(out);
    const std::string table = TextTable(runs, extras);
    const TRaster plot = PlotTimeAgainstN(PlotTitle, PlotSeries(runs));
    bool written = WriteText(out + "\\bench.txt", table) && WriteText(out + "\\bench.csv", Csv(runs)) &&
                   plot.SavePng(out + "\\bench.png");
    if (options.Publish && !root.empty()) {
        MakeFolders(root + "\\docs");
        written = written && WriteText(root + "\\docs\\bench.txt", table) && plot.SavePng(root + "\\docs\\bench.png");
    }
    Say("");
    Say(table);
    Say(std::string(written ? "Written: " : "Could not write all of: ") + out + "\\bench.txt, bench.csv, bench.png" +
        (options.Publish ? " and docs\\bench.txt, docs\\bench.png" : ""));
    return failures == 0 && written ? 0 : 1;
}
