// A host value list: "ДобавитьЗначение" (value [, representation]), "РазмерСписка" and
// "ПолучитьЗначение" (position from 1), with what a test reads back of it. A failing list
// answers every call with DISP_E_EXCEPTION, as a broken script object would.
//
// Threading and lifetime: as every host object (HostDispatch.h); THostState owns the lists.
#pragma once
#include <vector>
#include "HostDispatch.h"
#include "Owners.h"

class THostValueList : public THostDispatch {
public:
    explicit THostValueList(bool failing) : Failing(failing) {}
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override;

    const std::vector<TVariant>& Values() const { return Items; }
    std::vector<std::wstring> Texts() const;  // every value converted to text
    void Add(const VARIANT& value);           // as "ДобавитьЗначение" does
    bool IsFailing() const { return Failing; }
    // Positions asked of "ПолучитьЗначение", in order, as given.
    const std::vector<LONG>& RequestedPositions() const { return Positions; }
    LONG SizeCalls() const { return SizeCallCount; }

protected:
    std::vector<TMember> Members() const override;

private:
    bool Failing;
    std::vector<TVariant> Items;
    std::vector<LONG> Positions;
    LONG SizeCallCount = 0;
};
