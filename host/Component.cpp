/*
 * Drives a component through its IInitDone and ILanguageExtender interfaces, the way a host would.
 * A property or method name is first turned into an index, and the extender is then asked to act
 * on that index. Calls by name also fill in missing trailing arguments before handing over to the
 * calls by index. Once Release or Abandon has dropped the interfaces, lookups give -1 and property
 * access and calls give E_UNEXPECTED.
 */
#include "Component.h"

namespace {

TBstr NameBstr(const std::wstring& name) { return TBstr(name.data(), static_cast<UINT>(name.size())); }

}  // namespace

TComponent::TComponent(TComPtr<IInitDone> initDone, TComPtr<ILanguageExtender> extender, THostConnection* connection,
                       TVariant info, std::wstring extensionName)
    : InitDoneItf(std::move(initDone)),
      Extender(std::move(extender)),
      HostConnection(connection),
      InfoValue(info),
      Extension(std::move(extensionName)) {}

// Destruction also ends the component's session: Release calls Done first, unless Done or Abandon
// came earlier.
TComponent::~TComponent() { Release(); }

HRESULT TComponent::Done() {
    if (DoneCalled) return S_OK;
    if (!InitDoneItf) return E_UNEXPECTED;
    // Set before the call, so a repeated or nested Done returns S_OK without reaching the
    // component again, even if this call fails.
    DoneCalled = true;
    return InitDoneItf->Done();
}

void TComponent::Release() {
    // Must come before the resets, since Done needs InitDoneItf; its result is dropped here.
    Done();
    Extender.Reset();
    InitDoneItf.Reset();
}

void TComponent::Abandon() {
    DoneCalled = true;  // nobody will call it for this object any more
    Extender.Reset();
    InitDoneItf.Reset();
}

long TComponent::FindProp(const std::wstring& name) const {
    long index = -1;
    if (!Extender) return -1;
    TBstr b = NameBstr(name);
    // Any result but S_OK counts as not found, S_FALSE included, whatever was written to index.
    if (Extender->FindProp(b.Get(), &index) != S_OK) return -1;
    return index;
}

long TComponent::FindMethod(const std::wstring& name) const {
    long index = -1;
    if (!Extender) return -1;
    TBstr b = NameBstr(name);
    if (Extender->FindMethod(b.Get(), &index) != S_OK) return -1;
    return index;
}

TCallResult TComponent::Get(const std::wstring& name) const {
    TCallResult r;
    if (!Extender) {
        r.Hr = E_UNEXPECTED;
        return r;
    }
    long index = FindProp(name);
    if (index < 0) {
        r.Hr = DISP_E_MEMBERNOTFOUND;
        return r;
    }
    r.Hr = Extender->GetPropVal(index, &r.Value);
    return r;
}

HRESULT TComponent::Set(const std::wstring& name, const TVariant& value) const {
    if (!Extender) return E_UNEXPECTED;
    long index = FindProp(name);
    if (index < 0) return DISP_E_MEMBERNOTFOUND;
    TVariant copy = value;  // the component receives a variant of the host's, by reference
    return Extender->SetPropVal(index, &copy);
}

// Callers check Extender first. On failure, full may be left partly filled.
HRESULT TComponent::CompleteArgs(long index, const std::vector<TVariant>& args, std::vector<TVariant>& full) const {
    long count = 0;
    if (Extender->GetNParams(index, &count) != S_OK) return DISP_E_MEMBERNOTFOUND;
    if (static_cast<long>(args.size()) > count) return DISP_E_BADPARAMCOUNT;
    full = args;
    // Only the missing tail is asked for: with 1 argument given and a count of 3, defaults are
    // fetched for positions 1 and 2.
    for (long i = static_cast<long>(args.size()); i < count; ++i) {
        TVariant def;
        Extender->GetParamDefValue(index, i, &def);
        // A default still VT_EMPTY means the parameter has none, so the caller had to pass it.
        if (def.Type() == VT_EMPTY) return DISP_E_PARAMNOTOPTIONAL;
        full.push_back(def);
    }
    return S_OK;
}

TCallResult TComponent::Call(const std::wstring& name, const std::vector<TVariant>& args) const {
    TCallResult r;
    if (!Extender) {
        r.Hr = E_UNEXPECTED;
        return r;
    }
    long index = FindMethod(name);
    if (index < 0) {
        r.Hr = DISP_E_MEMBERNOTFOUND;
        return r;
    }
    std::vector<TVariant> full;
    r.Hr = CompleteArgs(index, args, full);
    if (FAILED(r.Hr)) return r;
    return CallAt(index, full);
}

HRESULT TComponent::CallProc(const std::wstring& name, const std::vector<TVariant>& args) const {
    if (!Extender) return E_UNEXPECTED;
    long index = FindMethod(name);
    if (index < 0) return DISP_E_MEMBERNOTFOUND;
    std::vector<TVariant> full;
    HRESULT hr = CompleteArgs(index, args, full);
    if (FAILED(hr)) return hr;
    return CallProcAt(index, full);
}

// Takes args as they stand: no count check and no defaults, so a caller with its own index must
// supply the full list.
TCallResult TComponent::CallAt(long index, const std::vector<TVariant>& args) const {
    TCallResult r;
    if (!Extender) {
        r.Hr = E_UNEXPECTED;
        return r;
    }
    TSafeArray params = TSafeArray::OfVariants(args);
    r.Hr = Extender->CallAsFunc(index, &r.Value, params.Slot());
    return r;
}

HRESULT TComponent::CallProcAt(long index, const std::vector<TVariant>& args) const {
    if (!Extender) return E_UNEXPECTED;
    TSafeArray params = TSafeArray::OfVariants(args);
    return Extender->CallAsProc(index, params.Slot());
}
