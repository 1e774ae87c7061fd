// ILanguageExtender: name lookup, attributes, defaults, and the dispatch of property and method
// calls by index.
#include <cstring>
#include <string>
#include "AddInObj.h"
#include "AddInLib.h"
#include "ComFirewall.h"
#include "VariantConvert.h"
#include "ExtensionTables.h"

namespace {

// The row whose name is name, compared exactly; -1 when none. The host also asks by the English
// aliases, which are all empty: an empty (or null) name finds the first row.
template <class Row>
long FindRow(const Row* table, long count, BSTR name) {
    const UINT length = SysStringLen(name);
    if (length == 0) return count > 0 ? 0 : -1;
    for (long i = 0; i < count; ++i) {
        std::wstring wide = AnsiToWide(table[i].Name);
        if (wide.size() == length && wide.compare(0, length, name, length) == 0) return i;
    }
    return -1;
}

HRESULT Lookup(long found, long* index) {
    if (!index) return E_POINTER;
    *index = found;
    return found >= 0 ? S_OK : S_FALSE;
}

HRESULT NameOf(const char* localName, long alias, BSTR* name) {
    if (!name) return E_POINTER;
    *name = AnsiToBstr(alias == 1 ? localName : "").Release();
    return S_OK;
}

bool ValidProp(long index) { return index >= 0 && index < PropertyCount; }
bool ValidMeth(long index) { return index >= 0 && index < MethCount; }

// Whether the host's parameter array can be read as variants. A host may build its array with
// SafeArrayAllocDescriptor and fill the descriptor itself, leaving out the type flags, so every
// one-dimensional array of VARIANT-sized elements is taken, unless its flags say the elements
// are something else (a DECIMAL is VARIANT-sized too, and would be read as what it is not).
bool ParamsAreVariants(SAFEARRAY* array) {
    if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != sizeof(VARIANT)) return false;
    constexpr USHORT OtherTypes =
        FADF_HAVEVARTYPE | FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_RECORD | FADF_HAVEIID;
    if ((array->fFeatures & FADF_VARIANT) != 0) return true;
    if ((array->fFeatures & OtherTypes) == 0) return true;
    VARTYPE type = VT_EMPTY;
    return SUCCEEDED(SafeArrayGetVartype(array, &type)) && type == VT_VARIANT;
}

// Reads and converts the parameters a method takes; answers the conversion's failure code.
// The elements are read in place (not copied out by SafeArrayGetElement, which copies the
// bytes of an array without type flags and would leave the host's strings to be freed twice).
HRESULT ReadParams(const TMethRec& row, SAFEARRAY** params, TMethodParams& out) {
    SAFEARRAY* array = params ? *params : nullptr;
    if (!array) return S_OK;  // every value stays 0
    if (!ParamsAreVariants(array)) return DISP_E_TYPEMISMATCH;
    long lower = 0, upper = -1;
    HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(array, 1, &upper);
    if (FAILED(hr)) return hr;
    hr = SafeArrayLock(array);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < row.ParamCount && SUCCEEDED(hr); ++i) {
        long element = lower + i;
        if (element > upper) continue;  // absent: the value stays 0
        void* slot = nullptr;
        hr = SafeArrayPtrOfIndex(array, &element, &slot);
        if (FAILED(hr)) break;
        const VARIANT& value = *static_cast<const VARIANT*>(slot);
        if (i == 0 && row.FirstNamesPort) {
            // A port's name ("COM12", "rfc2217://…"); any other value is a number as before.
            std::string name;
            if (SUCCEEDED(VariantToPortName(value, name)) && !name.empty()) {
                out.PortName = name;
                continue;
            }
        }
        hr = VariantToInt32(value, out.Values[i]);
    }
    SafeArrayUnlock(array);
    return hr;
}

}  // namespace

HRESULT TBilanco::RegisterExtensionAs(BSTR* extensionName) {
    return ComFirewall([&] {
        if (!extensionName) return E_POINTER;
        *extensionName = AnsiToBstr(SourceName).Release();
        return S_OK;
    });
}

HRESULT TBilanco::GetNProps(long* count) {
    if (!count) return E_POINTER;
    *count = PropertyCount;
    return S_OK;
}

HRESULT TBilanco::FindProp(BSTR name, long* index) {
    return ComFirewall([&] { return Lookup(FindRow(PropertyTable, PropertyCount, name), index); });
}

HRESULT TBilanco::GetPropName(long index, long alias, BSTR* name) {
    return ComFirewall([&] { return ValidProp(index) ? NameOf(PropertyTable[index].Name, alias, name) : S_FALSE; });
}

HRESULT TBilanco::GetPropVal(long index, VARIANT* value) {
    return ComFirewall([&] {
        TKeepAlive keep(Host.Component);  // Информация calls the host's value lists
        if (!value) return E_POINTER;
        VariantClear(value);
        if (!ValidProp(index)) return S_FALSE;
        if (!Data.Session) return E_UNEXPECTED;  // not initialised, or already done
        return Properties.Get(index, value) == 0 ? S_OK : S_FALSE;
    });
}

HRESULT TBilanco::SetPropVal(long index, VARIANT* value) {
    return ComFirewall([&] {
        TKeepAlive keep(Host.Component);  // error reports and the host's value lists
        if (!ValidProp(index) || !PropertyTable[index].Writable) return S_FALSE;
        if (!value) return E_POINTER;
        if (!Data.Session) return E_UNEXPECTED;
        return Properties.Set(index, value) == 0 ? S_OK : S_FALSE;
    });
}

HRESULT TBilanco::IsPropReadable(long index, BOOL* readable) {
    if (!ValidProp(index)) return S_FALSE;
    if (!readable) return E_POINTER;
    *readable = TRUE;  // every property
    return S_OK;
}

HRESULT TBilanco::IsPropWritable(long index, BOOL* writable) {
    if (!ValidProp(index)) return S_FALSE;
    if (!writable) return E_POINTER;
    *writable = PropertyTable[index].Writable ? TRUE : FALSE;
    return S_OK;
}

HRESULT TBilanco::GetNMethods(long* count) {
    if (!count) return E_POINTER;
    *count = MethCount;
    return S_OK;
}

HRESULT TBilanco::FindMethod(BSTR name, long* index) {
    return ComFirewall([&] { return Lookup(FindRow(MethTable, MethCount, name), index); });
}

HRESULT TBilanco::GetMethodName(long index, long alias, BSTR* name) {
    return ComFirewall([&] { return ValidMeth(index) ? NameOf(MethTable[index].Name, alias, name) : S_FALSE; });
}

HRESULT TBilanco::GetNParams(long index, long* count) {
    if (!ValidMeth(index)) return S_FALSE;
    if (!count) return E_POINTER;
    *count = MethTable[index].ParamCount;
    return S_OK;
}

HRESULT TBilanco::GetParamDefValue(long method, long param, VARIANT* value) {
    if (!value) return E_POINTER;
    VariantClear(value);
    if (!ValidMeth(method)) return S_OK;  // no default: empty
    for (long i = 0; i < ParamDefaultCount; ++i) {
        const TParamDefault& d = ParamDefaults[i];
        if (d.Param == param && std::strcmp(d.Method, MethTable[method].Name) == 0) {
            value->vt = VT_I4;
            value->lVal = d.Value;
        }
    }
    return S_OK;
}

HRESULT TBilanco::HasRetVal(long index, BOOL* hasValue) {
    if (!ValidMeth(index)) return S_FALSE;
    if (!hasValue) return E_POINTER;
    *hasValue = MethTable[index].HasValue ? TRUE : FALSE;
    return S_OK;
}

HRESULT TBilanco::CallAsProc(long index, SAFEARRAY** params) {
    return ComFirewall([&] {
        TKeepAlive keep(Host.Component);  // error reports, and events raised inside ЗакрытьПорт
        if (!ValidMeth(index)) return S_FALSE;
        if (!Data.Session) return E_UNEXPECTED;
        const TMethRec& row = MethTable[index];
        TMethodParams values;
        HRESULT hr = ReadParams(row, params, values);
        if (FAILED(hr)) return hr;
        (this->*row.Run)(values);
        return S_OK;
    });
}

HRESULT TBilanco::CallAsFunc(long index, VARIANT* result, SAFEARRAY** params) {
    return ComFirewall([&] {
        TKeepAlive keep(Host.Component);  // error reports, and events raised inside ЗакрытьПорт
        if (!ValidMeth(index) || !MethTable[index].HasValue) return S_FALSE;
        if (!result) return E_POINTER;
        if (!Data.Session) return E_UNEXPECTED;
        const TMethRec& row = MethTable[index];
        TMethodParams values;
        HRESULT hr = ReadParams(row, params, values);
        if (FAILED(hr)) return hr;
        int32_t value = (this->*row.Run)(values);
        VariantClear(result);
        result->vt = VT_I4;
        result->lVal = value;
        return S_OK;
    });
}
