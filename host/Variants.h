// Small builders and readers of VARIANTs and safe arrays, as a script's values reach the
// component: one line per kind of value a test or a tool hands over.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <climits>
#include <string>
#include <vector>
#include "Owners.h"

// A safe array of variants, destroyed when it goes.
class TSafeArray {
public:
    TSafeArray() = default;
    explicit TSafeArray(SAFEARRAY* a) : A(a) {}
    ~TSafeArray() { Reset(); }
    TSafeArray(TSafeArray&& o) noexcept : A(o.A) { o.A = nullptr; }
    TSafeArray& operator=(TSafeArray&& o) noexcept {
        if (this != &o) {
            Reset();
            A = o.A;
            o.A = nullptr;
        }
        return *this;
    }
    TSafeArray(const TSafeArray&) = delete;
    TSafeArray& operator=(const TSafeArray&) = delete;
    SAFEARRAY* Get() const { return A; }
    // The slot a call that takes SAFEARRAY** writes through (the component may replace it).
    SAFEARRAY** Slot() { return &A; }
    void Reset() {
        if (A) SafeArrayDestroy(A);
        A = nullptr;
    }
    // A one-dimensional array of variants with lower bound 0; element 0 is values[0].
    static TSafeArray OfVariants(const std::vector<TVariant>& values);
    // Element i copied out (VT_EMPTY when the array has no such element).
    TVariant Element(LONG i) const;
    LONG Count() const;

private:
    SAFEARRAY* A = nullptr;
};

// Builders: each answers a variant the caller owns.
TVariant VInt(LONG value);                 // VT_I4
TVariant VDouble(double value);            // VT_R8
TVariant VCurrency(double value);          // VT_CY, the value scaled by 10000 as currency stores it
TVariant VI8(LONGLONG value);              // VT_I8
TVariant VText(const std::wstring& text);  // VT_BSTR
TVariant VDate(DATE value);                // VT_DATE (OLE date: days since 30.12.1899)
TVariant VBool(bool value);                // VT_BOOL (VARIANT_TRUE is -1)
TVariant VNull();                          // VT_NULL
TVariant VEmpty();                         // VT_EMPTY
TVariant VDispatch(IDispatch* object);     // VT_DISPATCH, with a reference of its own
TVariant VByRef(VARIANT* target);          // VT_VARIANT | VT_BYREF pointing at target (not owned)

// Readers. Text and integer go through the variant library's conversion; on failure Text
// answers an empty text and Int answers `otherwise`.
std::wstring VariantText(const VARIANT& value);
LONG VariantInt(const VARIANT& value, LONG otherwise = LONG_MIN);
// The HRESULT the variant library answers when asked to turn value into VT_I4.
HRESULT ConversionToIntResult(const VARIANT& value);

// Text of a BSTR that may be null.
inline std::wstring BstrText(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }
