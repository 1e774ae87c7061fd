// A test's own seam into the component: one function of its import table replaced for the life
// of the object, so a system call fails on the component's behalf without a seam in the product.
// Only the component's own calls go through its table; the host's and Wine's do not.
#pragma once
#include <windows.h>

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
