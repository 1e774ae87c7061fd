// TComponent: one component object as a script sees it. Properties and methods are found by
// their Russian names and then addressed by index, as the host's script engine does.
//
// Threading: the host's main thread only (see Host.h).
// Lifetime: the destructor calls Done (once, if not called yet) and releases both interfaces;
// the connection object stays owned by the host.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "HostInterfaces.h"
#include "HostObjects.h"
#include "Owners.h"
#include "Variants.h"

// An HRESULT and the value that came with it.
struct TCallResult {
    HRESULT Hr = E_FAIL;
    TVariant Value;
    bool Ok() const { return Hr == S_OK; }
    LONG Int(LONG otherwise = LONG_MIN) const { return VariantInt(*Value.Ptr(), otherwise); }
    std::wstring Text() const { return VariantText(*Value.Ptr()); }
    VARTYPE Type() const { return Value.Type(); }
};

class TComponent {
public:
    TComponent(TComPtr<IInitDone> initDone, TComPtr<ILanguageExtender> extender, THostConnection* connection,
               TVariant info, std::wstring extensionName);
    ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Raw interfaces, for checks of the interface itself.
    ILanguageExtender* Ext() const { return Extender.Get(); }
    IInitDone* InitDone() const { return InitDoneItf.Get(); }
    THostConnection& Connection() const { return *HostConnection; }

    // What creation learnt: GetInfo's element 0 and RegisterExtensionAs's name.
    const TVariant& Info() const { return InfoValue; }
    const std::wstring& ExtensionName() const { return Extension; }

    // Done, once; a second call answers S_OK without calling again.
    HRESULT Done();
    // Done if not yet, then drops both interface references (the object goes if nobody else
    // holds it). Every later call through this TComponent answers E_UNEXPECTED.
    void Release();
    // Drops both interface references without Done, as a host that simply lets go does.
    void Abandon();

    // Lookup by name: the index, or -1 when the component does not know the name.
    long FindProp(const std::wstring& name) const;
    long FindMethod(const std::wstring& name) const;

    // Property access by name. An unknown name answers DISP_E_MEMBERNOTFOUND and calls nothing.
    TCallResult Get(const std::wstring& name) const;
    HRESULT Set(const std::wstring& name, const TVariant& value) const;

    // Method calls by name, as a script: CallAsFunc (Call) and CallAsProc (CallProc). Missing
    // trailing arguments take the component's default values; a missing one without a default
    // answers DISP_E_PARAMNOTOPTIONAL and too many DISP_E_BADPARAMCOUNT, calling nothing, as the
    // host refuses such a call itself. Element 0 of the array is the first argument.
    TCallResult Call(const std::wstring& name, const std::vector<TVariant>& args = {}) const;
    HRESULT CallProc(const std::wstring& name, const std::vector<TVariant>& args = {}) const;
    // The same by index, with the arguments passed exactly as given (no defaults, no checks).
    TCallResult CallAt(long index, const std::vector<TVariant>& args = {}) const;
    HRESULT CallProcAt(long index, const std::vector<TVariant>& args = {}) const;

private:
    // The arguments completed with defaults; answers S_OK or the host's refusal.
    HRESULT CompleteArgs(long index, const std::vector<TVariant>& args, std::vector<TVariant>& full) const;

    TComPtr<IInitDone> InitDoneItf;
    TComPtr<ILanguageExtender> Extender;
    THostConnection* HostConnection;
    TVariant InfoValue;
    std::wstring Extension;
    bool DoneCalled = false;
};
