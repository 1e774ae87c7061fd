/*
 * Hands a component its arguments as raw variant bits and turns its state into text that tests can
 * compare. The raw calls wrap the caller's variants in a temporary safe array that lives just for
 * the call. The readers go through the component's ordinary calls and fold a failed read into
 * their result instead of stopping the test.
 */
#include "VariantsSupport.h"
#include <climits>
#include <cstring>

const wchar_t* const PortNotOpen = L" Не открыт порт.";
const wchar_t* const BadKeyNumber = L" Недопустимый номер клавиши весов.";

namespace {

constexpr long PropCount = 29;
constexpr long InformationIndex = 24;

// A safe array of variants holding shallow copies of the caller's variants; emptied (not
// cleared) before it is destroyed, so the caller keeps what its variants own.
class TBorrowedArgs {
public:
    explicit TBorrowedArgs(const std::vector<const VARIANT*>& args)
        : Array(SafeArrayCreateVector(VT_VARIANT, 0, ULONG(args.size()))) {
        VARIANT* data = nullptr;
        if (!Array || FAILED(SafeArrayAccessData(Array, reinterpret_cast<void**>(&data)))) return;
        for (size_t i = 0; i < args.size(); ++i)
            std::memcpy(&data[i], args[i], sizeof(VARIANT));
        // Original is set only once the copies are in. If access failed it stays null, and the
        // destructor leaves the elements as they were created.
        SafeArrayUnaccessData(Array);
        Original = Array;
    }
    ~TBorrowedArgs() {
        if (!Array) return;
        VARIANT* data = nullptr;
        // SafeArrayDestroy clears each variant it holds, which would free strings and release
        // objects the caller still owns, so the borrowed bits are blanked first. An array the
        // callee put in the slot holds no borrowed bits and is destroyed with its contents.
        if (Array == Original && SUCCEEDED(SafeArrayAccessData(Array, reinterpret_cast<void**>(&data)))) {
            for (LONG i = 0; i < Count(); ++i)
                VariantInit(&data[i]);
            SafeArrayUnaccessData(Array);
        }
        SafeArrayDestroy(Array);
    }
    TBorrowedArgs(const TBorrowedArgs&) = delete;
    TBorrowedArgs& operator=(const TBorrowedArgs&) = delete;
    SAFEARRAY** Slot() { return &Array; }

private:
    LONG Count() const {
        // These starting values give a count of 0 if a bound cannot be read; an empty vector also
        // has bounds 0 and -1.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(Array, 1, &lower);
        SafeArrayGetUBound(Array, 1, &upper);
        return upper - lower + 1;
    }
    SAFEARRAY* Array = nullptr;
    SAFEARRAY* Original = nullptr;
};

}  // namespace

HRESULT RawCallAsFunc(const TComponent& c, long index, VARIANT* result, const std::vector<const VARIANT*>& args) {
    TBorrowedArgs array(args);
    return c.Ext()->CallAsFunc(index, result, array.Slot());
}

HRESULT RawCallAsProc(const TComponent& c, long index, const std::vector<const VARIANT*>& args) {
    TBorrowedArgs array(args);
    return c.Ext()->CallAsProc(index, array.Slot());
}

LONG ReadInt(const TComponent& c, const std::wstring& name) {
    TCallResult r = c.Get(name);
    // A property that really holds LONG_MIN looks the same as a failed read.
    return r.Ok() && r.Type() == VT_I4 ? r.Value.Ptr()->lVal : LONG_MIN;
}

LONG KeyNumber(const TComponent& c, LONG key) {
    TCallResult r = c.Call(L"ПолучитьНомерНаКлавише", {VInt(key)});
    return r.Ok() && r.Type() == VT_I4 ? r.Value.Ptr()->lVal : LONG_MIN;
}

std::wstring KeyTableText(const TComponent& c) {
    std::wstring text;
    for (LONG key = 1; key <= KeyCount; ++key)
        text += std::to_wstring(KeyNumber(c, key)) + L",";
    return text;
}

std::wstring PropertiesText(const TComponent& c) {
    std::wstring text;
    for (long index = 0; index < PropCount; ++index) {
        if (index == InformationIndex) continue;
        TVariant v;
        HRESULT hr = c.Ext()->GetPropVal(index, &v);
        // The result code and type are part of the text, so a changed failure or type shows too: a
        // VT_I4 read that succeeds at index 3 starts "3=0:3:".
        text += std::to_wstring(index) + L"=" + std::to_wstring(hr) + L":" + std::to_wstring(v.Type()) + L":" +
                VariantText(*v.Ptr()) + L"\n";
    }
    return text;
}

bool ComDeviceExists(int number) {
    wchar_t target[512];
    const std::wstring name = L"COM" + std::to_wstring(number);
    // Zero means the query failed, so a target too long for the buffer also counts as no device.
    return QueryDosDeviceW(name.c_str(), target, 512) != 0;
}
