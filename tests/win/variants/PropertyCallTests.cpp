// The property calls at the edge: GetPropVal empties whatever the out variant held (and gives
// the host its reference back) before it answers, for every index in and out of the table;
// SetPropVal with no variant at all answers an error; and the properties that cannot be written
// (or do not exist) refuse every kind of value, change nothing and keep no reference.
#include <climits>
#include <iterator>
#include "VariantsSupport.h"

namespace {

constexpr long PropCount = 29;
const long OutsideIndices[] = {-1, 29, 30, 1000, LONG_MIN, LONG_MAX};

// What a read of each property gives right after creation.
const VARTYPE ReadType[PropCount] = {
    VT_I4,       VT_I4,   VT_I4,   VT_I4,   VT_I4,   VT_I4, VT_R8, VT_I4,  // 0..7
    VT_I4,                                                                 // 8: no date yet, a number
    VT_BSTR,     VT_BSTR, VT_I4,   VT_BSTR,                                // 9..12
    VT_I4,       VT_I4,   VT_I4,   VT_I4,   VT_I4,   VT_I4,                // 13..18
    VT_BSTR,     VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR,                       // 19..23
    VT_DISPATCH, VT_I4,   VT_I4,   VT_BSTR,                                // 24..27
    VT_BSTR,                                                               // 28
};

bool Writable(long index) { return index >= 0 && index < PropCount && index != 0 && index != 25 && index != 26; }

std::vector<long> EveryIndex() {
    std::vector<long> indices;
    for (long i = 0; i < PropCount; ++i)
        indices.push_back(i);
    indices.insert(indices.end(), std::begin(OutsideIndices), std::end(OutsideIndices));
    return indices;
}

}  // namespace

class PropertyCallTest : public VariantsTest {};

TEST_F(PropertyCallTest, GetPropVal_EmptiesTheOutVariantFirst_AndGivesBackWhatItHeld) {
    auto c = Create();
    ASSERT_TRUE(c);
    // The first read of Информация fetches the application object, which the component keeps.
    ASSERT_EQ(c->Get(L"Информация").Type(), VT_DISPATCH);
    LONG target = 5;
    for (long index : EveryIndex()) {
        const bool inside = index >= 0 && index < PropCount;
        for (int held = 0; held < 4; ++held) {
            SCOPED_TRACE("index " + std::to_string(index) + ", out variant held kind " + std::to_string(held));
            THostValueList& list = Host.NewValueList();
            VARIANT out;
            VariantInit(&out);
            switch (held) {
            case 0:
                out.vt = VT_BSTR;
                out.bstrVal = SysAllocString(L"старое значение");
                break;
            case 1:
                out.vt = VT_DISPATCH;
                out.pdispVal = &list;
                list.AddRef();
                break;
            case 2:
                out.vt = VT_UNKNOWN;
                out.punkVal = &list;
                list.AddRef();
                break;
            default:
                out.vt = VT_BYREF | VT_I4;
                out.plVal = &target;
                break;  // owns nothing
            }
            const LONG hostRefs = Host.OutsideReferences() - list.Refs().Outside();

            const HRESULT hr = c->Ext()->GetPropVal(index, &out);
            EXPECT_EQ(list.Refs().Outside(), 0) << "the old object was not given back";
            if (inside) {
                EXPECT_EQ(hr, S_OK) << HrText(hr);
                EXPECT_EQ(out.vt, ReadType[index]);
                if (out.vt == VT_DISPATCH) {
                    EXPECT_NE(out.pdispVal, static_cast<IDispatch*>(&list));
                }
            } else {
                EXPECT_EQ(hr, S_FALSE) << HrText(hr);
                EXPECT_EQ(out.vt, VT_EMPTY) << "emptied first, even when the index is refused";
            }
            VariantClear(&out);
            EXPECT_EQ(target, 5) << "written through the old reference";
            EXPECT_EQ(Host.OutsideReferences(), hostRefs) << "the component kept a reference";
            Host.DropUnusedValueLists();
        }
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(PropertyCallTest, GetPropVal_WithoutAnOutVariant_AnswersAnError) {
    auto c = Create();
    ASSERT_TRUE(c);
    for (long index : EveryIndex()) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(FAILED(c->Ext()->GetPropVal(index, nullptr)));
    }
}

TEST_F(PropertyCallTest, SetPropVal_WithoutAVariant_AnswersAnErrorOrRefusal_AndChangesNothing) {
    auto c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Set(L"НомерТовара", VInt(12)), S_OK);
    ASSERT_EQ(c->Set(L"Наименование1", VText(L"имя")), S_OK);
    const std::wstring before = PropertiesText(*c);
    for (long index : EveryIndex()) {
        SCOPED_TRACE(index);
        const HRESULT hr = c->Ext()->SetPropVal(index, nullptr);
        if (Writable(index)) {
            EXPECT_TRUE(FAILED(hr)) << HrText(hr);
        } else {
            EXPECT_EQ(hr, S_FALSE) << "a property that cannot be written refuses first";
        }
    }
    EXPECT_EQ(Narrow(PropertiesText(*c)), Narrow(before));
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(PropertyCallTest, SetPropVal_ReadOnlyOrOutsideTheTable_RefusesEveryValue_AndChangesNothing) {
    auto c = Create();
    ASSERT_TRUE(c);
    c->CallProc(L"ОткрытьПорт", {VInt(250)});  // a port number to keep: no device behind it
    ASSERT_EQ(c->Set(L"НомерТовара", VInt(12)), S_OK);
    TValueTable table(Host);
    const std::wstring before = PropertiesText(*c);
    const std::vector<long> indices = {0, 25, 26, -1, 29, LONG_MIN, LONG_MAX};
    for (long index : indices) {
        for (const TValueRow& row : table.Rows()) {
            SCOPED_TRACE("index " + std::to_string(index) + " <- " + row.Label);
            const std::vector<LONG> refs = table.OutsideReferences();
            const std::wstring targets = table.TargetsText();
            // The host hands over a variant of its own; the component must not clear or change it.
            VARIANT value = *row.Value.Ptr();
            EXPECT_EQ(c->Ext()->SetPropVal(index, &value), S_FALSE);
            EXPECT_EQ(value.vt, row.Value.Type());
            EXPECT_EQ(table.OutsideReferences(), refs);
            EXPECT_EQ(Narrow(table.TargetsText()), Narrow(targets));
        }
    }
    EXPECT_EQ(Narrow(PropertiesText(*c)), Narrow(before));
    EXPECT_TRUE(ErrorTexts().empty());
}
