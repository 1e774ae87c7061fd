// The host's value lists, reached by late-bound calls on the host's objects.
#include "ValueLists.h"
#include "AddInLib.h"
#include "VariantConvert.h"

TVariant CreateValueList(const VARIANT& app) {
    TVariant expression = TextArgument("СоздатьОбъект(\"СписокЗначений\")");
    TVariant list = LateCall(app, "EvalExpr", false, &expression);
    // A VT_DISPATCH result may still hold a null pointer, so both are checked before callers use
    // the list.
    if (list.Type() != VT_DISPATCH || !list.Ptr()->pdispVal) throw EHostCall("EvalExpr gave no object");
    return list;
}

void AddListValue(const VARIANT& list, const std::string& text) {
    TVariant value = TextArgument(text);
    LateCall(list, "ДобавитьЗначение", false, &value);
}

// Throws instead of answering 0 for a size it cannot read: a write of Информация would take 0 as
// an empty list and replace the stored lines with blank ones.
int32_t ListSize(const VARIANT& list) {
    TVariant size = LateCall(list, "РазмерСписка", true);
    int32_t n = 0;
    if (FAILED(VariantToInt32(*size.Ptr(), n))) throw EHostCall("РазмерСписка is not a number");
    return n;
}

// Positions count from 1; the write of Информация checks them against ListSize first.
std::string ListValue(const VARIANT& list, int32_t position) {
    TVariant index;
    index.Ref().vt = VT_I4;
    index.Ref().lVal = position;
    TVariant value = LateCall(list, "ПолучитьЗначение", false, &index);
    std::string text;
    if (FAILED(VariantToText(*value.Ptr(), text))) throw EHostCall("ПолучитьЗначение gave no text");
    return text;
}
