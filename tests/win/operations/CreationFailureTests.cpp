// A machine out of kernel objects: the main-thread queue's signal, every event the exchange
// thread needs, and the thread itself, fail in turn while the script opens the port. The open
// answers 0, the device is released, no thread is left behind and nothing stays pending; once
// the system recovers the port opens and works. The failures come from a seam in the
// component's import table (ImportSeam.h).
#include <windows.h>
#include <tlhelp32.h>
#include <fstream>
#include <iterator>
#include <string>
#include "ImportSeam.h"
#include "OperationHarness.h"
#include "Owners.h"

namespace {

// Which call of the seamed function fails (1 = the next one; 0 = none), and how many came.
int FailAt = 0;
int CallsSeen = 0;
void* RealCreateEvent = nullptr;
void* RealCreateThread = nullptr;

HANDLE WINAPI FailingCreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual, BOOL initial, LPCSTR name) {
    if (++CallsSeen == FailAt) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
    }
    return reinterpret_cast<decltype(&CreateEventA)>(RealCreateEvent)(security, manual, initial, name);
}

HANDLE WINAPI FailingCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                                  LPVOID argument, DWORD flags, LPDWORD id) {
    if (++CallsSeen == FailAt) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
    }
    return reinterpret_cast<decltype(&CreateThread)>(RealCreateThread)(security, stack, start, argument, flags, id);
}

// The threads of this process now.
size_t ThreadCount() {
    TUniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    size_t n = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    return n;
}

struct TProgramRun {
    bool Ended = false;  // within the time given (else it was ended by force)
    DWORD ExitCode = 0;
    std::string Output;  // standard output and error together
};

// Runs this program again with these arguments, on this program's scale, and waits for it.
TProgramRun RunThisProgram(const std::wstring& arguments, DWORD timeoutMs) {
    wchar_t exe[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"bop", 0, file);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    TFileHandle output(
        CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output.Get();
    startup.hStdError = output.Get();
    std::wstring line = L"\"" + std::wstring(exe) + L"\" " + arguments;
    SetEnvironmentVariableA(ScaleControlVariable, std::to_string(Scale().ControlPort()).c_str());
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(exe, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableA(ScaleControlVariable, nullptr);
    output.Reset();
    TProgramRun run;
    if (started) {
        TUniqueHandle process(info.hProcess), thread(info.hThread);
        run.Ended = WaitForSingleObject(process.Get(), timeoutMs) == WAIT_OBJECT_0;
        if (!run.Ended) {
            TerminateProcess(process.Get(), 99);
            WaitForSingleObject(process.Get(), 5000);
        }
        GetExitCodeProcess(process.Get(), &run.ExitCode);
    } else {
        run.Output = "CreateProcessW failed, error " + std::to_string(GetLastError()) + "\n";
    }
    std::ifstream in(file, std::ios::binary);
    run.Output.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileW(file);
    return run;
}

}  // namespace

class CreationFailureTest : public OperationTest {};

// The queue's signal is made by the first open of a process and kept for the process, so only a
// process that has not opened a port yet can meet its failure: the test below runs in a new
// process of this program, on the same scale, while this one holds the port closed.
TEST_F(CreationFailureTest, TheQueueSignalThatCannotBeMade_RefusesTheFirstOpenOfAProcess) {
    C->CallProc(L"ЗакрытьПорт");
    ASSERT_EQ(Scale().SlaveOpeners(), 0);
    const TProgramRun run = RunThisProgram(L"--gtest_also_run_disabled_tests --gtest_filter=FirstOpenTest.*", 120000);
    ASSERT_TRUE(run.Ended) << "the process hung:\n" << run.Output;
    EXPECT_EQ(run.ExitCode, 0u) << run.Output;
    EXPECT_NE(run.Output.find("[  PASSED  ] 1 test."), std::string::npos) << run.Output;
    EXPECT_EQ(Scale().SlaveOpeners(), 0);
    // And this process's port still opens.
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
}

// A component whose port no open of this process has touched yet.
class FirstOpenTest : public OperationTest {
protected:
    void SetUp() override {
        ASSERT_EQ(Host.EnsureRegistered(), S_OK);
        Host.ClearRecords();
        C = NewComponent(false);
        ASSERT_TRUE(C);
    }
};

// Run only by the test above, in a process of its own (a disabled test runs only when asked).
TEST_F(FirstOpenTest, DISABLED_TheQueueSignalFails_TheOpenAnswers0_AndTheNextOpenMakesIt) {
    Scale().SetWeight(2468);
    TImportSeam seam(Host.ComponentModule(), "KERNEL32.dll", "CreateEventA",
                     reinterpret_cast<void*>(&FailingCreateEventA));
    ASSERT_TRUE(seam.Installed());
    RealCreateEvent = seam.OriginalFunction();
    const size_t threads = ThreadCount();

    FailAt = 1;
    CallsSeen = 0;
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 0);
    FailAt = 0;
    EXPECT_EQ(CallsSeen, 1) << "the signal comes first, and nothing is made after it failed";
    EXPECT_TRUE(Host.Errors().empty()) << "the open reports nothing, as for a missing port";
    EXPECT_EQ(Scale().SlaveOpeners(), 0) << "the device is not opened";
    EXPECT_EQ(ThreadCount(), threads) << "no thread is started";
    EXPECT_EQ(Call(L"ПолучитьТекущийВес"), 0);
    ASSERT_EQ(ErrorTexts().size(), 1u);
    EXPECT_EQ(ErrorTexts()[0], L" Не открыт порт.");
    Host.Pump(100);
    EXPECT_TRUE(Host.EventCalls().empty());

    // The system recovers: the next open makes the signal, and later opens find it made.
    CallsSeen = 0;
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    const int firstOpen = CallsSeen;
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    EXPECT_EQ(Int(L"ТекущийВес"), 2468);
    C->CallProc(L"ЗакрытьПорт");
    CallsSeen = 0;
    EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
    EXPECT_EQ(CallsSeen, firstOpen - 1);
    EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
    C->CallProc(L"ЗакрытьПорт");
}

TEST_F(CreationFailureTest, AnEventOrTheThreadThatCannotBeMade_RefusesTheOpenCleanly) {
    C->CallProc(L"ЗакрытьПорт");
    struct TRow {
        const char* Function;
        void* Replacement;
        void** Real;
    };
    const TRow rows[] = {
        {"CreateEventA", reinterpret_cast<void*>(&FailingCreateEventA), &RealCreateEvent},
        {"CreateThread", reinterpret_cast<void*>(&FailingCreateThread), &RealCreateThread},
    };
    Scale().SetWeight(2468);
    for (const TRow& row : rows) {
        TImportSeam seam(Host.ComponentModule(), "KERNEL32.dll", row.Function, row.Replacement);
        ASSERT_TRUE(seam.Installed()) << row.Function << " is not imported by the component";
        *row.Real = seam.OriginalFunction();

        // How many of these calls an open makes.
        FailAt = 0;
        CallsSeen = 0;
        ASSERT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
        const int calls = CallsSeen;
        C->CallProc(L"ЗакрытьПорт");
        ASSERT_GE(calls, 1) << row.Function;

        for (int failing = 1; failing <= calls; ++failing) {
            SCOPED_TRACE(std::string(row.Function) + " number " + std::to_string(failing) + " of " +
                         std::to_string(calls));
            Host.ClearRecords();
            FailAt = failing;
            CallsSeen = 0;
            EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 0) << "a refusal, not a thread that ends at once";
            FailAt = 0;
            EXPECT_TRUE(Host.Errors().empty()) << "the open reports nothing, as for a missing port";
            EXPECT_EQ(Scale().SlaveOpeners(), 0) << "the device is released";
            // Nothing runs and nothing is pending: a start finds the port closed.
            EXPECT_EQ(Call(L"ПолучитьТекущийВес"), 0);
            ASSERT_EQ(ErrorTexts().size(), 1u);
            EXPECT_EQ(ErrorTexts()[0], L" Не открыт порт.");
            Host.Pump(100);
            EXPECT_TRUE(Host.EventCalls().empty());
            // The system recovers: the same component opens the port and works.
            EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
            EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
            EXPECT_EQ(Int(L"ТекущийВес"), 2468);
            C->CallProc(L"ЗакрытьПорт");
        }
    }
}
