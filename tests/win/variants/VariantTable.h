// One table of every kind of variant a host could hand over, and the integer each one must
// arrive as in a method: what the variant library makes of it, except that floating-point and
// currency values round to the nearest integer with halves to the even neighbour and keep the
// low 32 bits, as the component's own rules say.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "Host.h"
#include "Variants.h"

// What a value must turn into: an integer, or a failure the call must answer.
struct TConversion {
    HRESULT Hr = S_OK;  // S_OK, or the failure the call must answer
    int32_t Value = 0;  // the integer, when Hr is S_OK
    // True when any failure code other than S_FALSE will do (the component decides which).
    bool AnyFailure = false;
    bool Converts() const { return Hr == S_OK; }
};

// The oracle: the conversion a method parameter must go through.
TConversion ExpectedConversion(const VARIANT& value);

// One row of the table.
struct TValueRow {
    std::string Label;
    TVariant Value;
};

// The rows, and the storage their by-reference forms point at (so the table must stay put).
class TValueTable {
public:
    explicit TValueTable(THost& host);
    ~TValueTable();
    TValueTable(const TValueTable&) = delete;
    TValueTable& operator=(const TValueTable&) = delete;

    const std::deque<TValueRow>& Rows() const { return Table; }
    // The host objects some rows carry, whose references a call must give back.
    const std::vector<THostDispatch*>& Objects() const { return HostObjects; }
    // The references held outside the host on each of those objects, in Objects() order.
    std::vector<LONG> OutsideReferences() const;
    // The by-reference targets as they are now, as text: a call must never write through them.
    std::wstring TargetsText() const;

private:
    // Takes the value's bits as they are: a type the variant library would refuse to copy stays.
    void Add(const std::string& label, TVariant value);

    std::deque<TValueRow> Table;  // rows never move once added
    std::vector<THostDispatch*> HostObjects;
    // By-reference targets.
    LONG RefLong = 13;
    double RefHalf = 2.5;
    double RefNan = 0;
    CY RefCurrency{};
    BSTR RefText = nullptr;
    VARIANT RefNumberText;
    VARIANT RefWordText;
    VARIANT RefDouble;
    VARIANT RefList;
    VARIANT RefNested;
    VARIANT RefNestedNothing;
    VARIANT RefNestedVariant;
};
