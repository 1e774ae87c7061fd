/*
 * Answers a script's late-bound calls on a list held in memory. Members maps the names to the
 * identifiers that Invoke switches on, and values go into Items through Add, whether a script or
 * the host's own code supplies them. Invoke checks the form of a call first and the failing state
 * after that, so a wrong argument count gets its own error even from a failing list.
 */
#include "HostValueList.h"
#include "ComFirewall.h"
#include "Variants.h"

namespace {

enum : DISPID {
    IdAddValue = 1,
    IdListSize = 2,
    IdGetValue = 3,
};

}  // namespace

std::vector<THostDispatch::TMember> THostValueList::Members() const {
    return {{L"ДобавитьЗначение", IdAddValue}, {L"РазмерСписка", IdListSize}, {L"ПолучитьЗначение", IdGetValue}};
}

std::vector<std::wstring> THostValueList::Texts() const {
    std::vector<std::wstring> r;
    for (const TVariant& v : Items)
        r.push_back(VariantText(*v.Ptr()));
    return r;
}

void THostValueList::Add(const VARIANT& value) {
    TVariant copy;
    // Follows a by-reference argument to its value, so the stored item does not depend on the
    // caller's variable.
    VariantCopyInd(&copy, const_cast<VARIANT*>(&value));
    Items.push_back(copy);
}

HRESULT THostValueList::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excep, UINT*) {
    return ComFirewall([&]() -> HRESULT {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (params && params->cNamedArgs) return DISP_E_NONAMEDARGS;
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        // Done before the member is chosen, so later errors leave an empty result rather than an
        // unset one.
        if (result) VariantInit(result);
        UINT n = ArgCount(params);
        switch (id) {
        case IdAddValue:
            // The second argument is accepted but not stored.
            if (n < 1 || n > 2) return DISP_E_BADPARAMCOUNT;
            if (Failing) return Raise(excep, L"Список значений недоступен.");
            Add(Arg(params, 0));
            return S_OK;
        case IdListSize:
            if (n != 0) return DISP_E_BADPARAMCOUNT;
            ++SizeCallCount;
            if (Failing) return Raise(excep, L"Список значений недоступен.");
            if (result) {
                result->vt = VT_I4;
                result->lVal = static_cast<LONG>(Items.size());
            }
            return S_OK;
        case IdGetValue: {
            if (n != 1) return DISP_E_BADPARAMCOUNT;
            TVariant position;
            if (FAILED(VariantChangeType(&position, const_cast<VARIANT*>(&Arg(params, 0)), 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            LONG at = position.Ref().lVal;
            // Noted before the range check, so positions 0 or 99 are recorded too; an argument
            // that does not convert to a number is not.
            Positions.push_back(at);
            if (Failing) return Raise(excep, L"Список значений недоступен.");
            // With three items, positions 1 to 3 read Items[0] to Items[2], while 0 and 4 raise
            // the error.
            if (at < 1 || at > static_cast<LONG>(Items.size())) return Raise(excep, L"Неверный индекс.");
            if (result) VariantCopy(result, const_cast<VARIANT*>(Items[at - 1].Ptr()));
            return S_OK;
        }
        default: return DISP_E_MEMBERNOTFOUND;
        }
    });
}
