// A machine out of kernel objects: every event the exchange thread needs, and the thread itself,
// fail in turn while the script opens the port. The open answers 0, the device is released, no
// thread is left behind and nothing stays pending; once the system recovers the port opens and
// works. The failures come from a seam in the component's import table (its own calls only).
#include "OperationHarness.h"

namespace {

// Replaces one function in the component's import table for the life of the object.
class TImportSeam {
public:
    TImportSeam(HMODULE module, const char* dll, const char* function, void* replacement) {
        auto* base = reinterpret_cast<BYTE*>(module);
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
                Slot = &slots->u1.Function;
                Original = reinterpret_cast<void*>(*Slot);
                Write(replacement);
                return;
            }
        }
    }
    ~TImportSeam() {
        if (Slot) Write(Original);
    }
    TImportSeam(const TImportSeam&) = delete;
    TImportSeam& operator=(const TImportSeam&) = delete;
    bool Installed() const { return Slot != nullptr; }
    void* OriginalFunction() const { return Original; }

private:
    void Write(void* value) {
        DWORD old = 0;
        VirtualProtect(Slot, sizeof *Slot, PAGE_READWRITE, &old);
        *Slot = reinterpret_cast<ULONG_PTR>(value);
        VirtualProtect(Slot, sizeof *Slot, old, &old);
    }
    decltype(IMAGE_THUNK_DATA{}.u1.Function) * Slot = nullptr;
    void* Original = nullptr;
};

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

}  // namespace

class CreationFailureTest : public OperationTest {};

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
