// The forms a host's parameter array may take. Every one-dimensional array whose elements are
// VARIANT-sized is read as variants, whether the library made it or the host filled the
// descriptor itself without type flags; an array that says it holds something else, or has
// other elements or dimensions, runs nothing. The component only reads the host's elements:
// a string among them is still the host's, intact, after the call.
#include <cstring>
#include "VariantsSupport.h"

namespace {

constexpr LONG Key = 9;
constexpr LONG Before = 1009;  // the key's goods number before a call

// One form of the host's array. Built holding the given variants bit for bit when its elements
// are VARIANT-sized and one-dimensional (Holds), else empty.
struct TBuilt {
    SAFEARRAY* Array = nullptr;
    bool Holds = false;
};

struct TForm {
    const char* Label;
    bool Runs;
    TBuilt (*Build)(const std::vector<VARIANT>& values);
};

// A descriptor filled by hand, as a host that calls SafeArrayAllocDescriptor does.
TBuilt ByHand(const std::vector<VARIANT>& values, USHORT features, ULONG elementSize, LONG lower) {
    SAFEARRAY* array = nullptr;
    if (FAILED(SafeArrayAllocDescriptor(1, &array))) return {};
    array->fFeatures = features;
    array->cbElements = elementSize;
    array->rgsabound[0].cElements = ULONG(values.size());
    array->rgsabound[0].lLbound = lower;
    if (FAILED(SafeArrayAllocData(array))) return {};
    if (elementSize != sizeof(VARIANT)) return {array, false};
    std::memcpy(array->pvData, values.data(), values.size() * sizeof(VARIANT));
    return {array, true};
}

TBuilt Library(const std::vector<VARIANT>& values, VARTYPE type) {
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, ULONG(values.size()));
    if (!array || type != VT_VARIANT) return {array, false};
    std::memcpy(array->pvData, values.data(), values.size() * sizeof(VARIANT));
    return {array, true};
}

const TForm Forms[] = {
    {"made by the library", true, [](const std::vector<VARIANT>& v) { return Library(v, VT_VARIANT); }},
    {"descriptor by hand, no type flags", true,
     [](const std::vector<VARIANT>& v) { return ByHand(v, 0, sizeof(VARIANT), 0); }},
    {"descriptor by hand, no type flags, counted from 1", true,
     [](const std::vector<VARIANT>& v) { return ByHand(v, 0, sizeof(VARIANT), 1); }},
    {"descriptor by hand, fixed size only", true,
     [](const std::vector<VARIANT>& v) { return ByHand(v, FADF_FIXEDSIZE | FADF_STATIC, sizeof(VARIANT), 0); }},
    {"descriptor by hand, variant flag", true,
     [](const std::vector<VARIANT>& v) { return ByHand(v, FADF_VARIANT, sizeof(VARIANT), 0); }},
    {"descriptor by hand, 8-byte elements", false, [](const std::vector<VARIANT>& v) { return ByHand(v, 0, 8, 0); }},
    {"descriptor by hand, string flag on VARIANT-sized elements", false,
     [](const std::vector<VARIANT>& v) { return ByHand(v, FADF_BSTR, sizeof(VARIANT), 0); }},
    {"integers", false, [](const std::vector<VARIANT>& v) { return Library(v, VT_I4); }},
    {"strings", false, [](const std::vector<VARIANT>& v) { return Library(v, VT_BSTR); }},
    {"decimals (VARIANT-sized, but not variants)", false,
     [](const std::vector<VARIANT>& v) { return Library(v, VT_DECIMAL); }},
    {"two dimensions", false,
     [](const std::vector<VARIANT>&) {
         SAFEARRAYBOUND bounds[2] = {{2, 0}, {1, 0}};
         return TBuilt{SafeArrayCreate(VT_VARIANT, 2, bounds), false};
     }},
};

// Frees the array and what the values own, whichever holds them. The elements are emptied by
// hand first: an array without type flags (or with false ones) would not clear them right.
void DestroyHostArray(TBuilt& built, std::vector<VARIANT>& values) {
    if (built.Holds) {
        auto* items = static_cast<VARIANT*>(built.Array->pvData);
        for (size_t i = 0; i < values.size(); ++i)
            VariantClear(&items[i]);
        std::memset(items, 0, values.size() * sizeof(VARIANT));
    } else {
        for (VARIANT& v : values)
            VariantClear(&v);
    }
    SafeArrayDestroy(built.Array);
}

}  // namespace

class ParameterArrayTest : public VariantsTest {};

TEST_F(ParameterArrayTest, EveryVariantSizedVector_RunsTheMethod_AnyOtherRunsNothing) {
    auto c = Create();
    ASSERT_TRUE(c);
    const long setKey = c->FindMethod(L"УстановитьНомерНаКлавише");
    const long getKey = c->FindMethod(L"ПолучитьНомерНаКлавише");
    ASSERT_GE(setKey, 0);
    ASSERT_GE(getKey, 0);
    for (const TForm& form : Forms) {
        for (bool asFunction : {false, true}) {
            SCOPED_TRACE(std::string(form.Label) + (asFunction ? ", ПолучитьНомерНаКлавише through CallAsFunc"
                                                               : ", УстановитьНомерНаКлавише through CallAsProc"));
            ASSERT_EQ(c->CallProc(L"УстановитьНомерНаКлавише", {VInt(Key), VInt(Before)}), S_OK);
            Host.ClearRecords();
            // The key as an integer, the goods number as the host's text.
            std::vector<VARIANT> values(asFunction ? 1 : 2);
            for (VARIANT& v : values)
                VariantInit(&v);
            values[0].vt = VT_I4;
            values[0].lVal = Key;
            if (!asFunction) {
                values[1].vt = VT_BSTR;
                values[1].bstrVal = SysAllocString(L"4242");
            }
            TBuilt built = form.Build(values);
            ASSERT_TRUE(built.Array) << "the array could not be built";
            SAFEARRAY* array = built.Array;
            TVariant result = VInt(-1);
            const HRESULT hr =
                asFunction ? c->Ext()->CallAsFunc(getKey, &result, &array) : c->Ext()->CallAsProc(setKey, &array);
            EXPECT_EQ(array, built.Array) << "the host's array is the host's";
            if (built.Holds && !asFunction) {
                // The host's string is still there, untouched, in the host's element.
                const VARIANT* items = static_cast<const VARIANT*>(built.Array->pvData);
                EXPECT_EQ(items[1].vt, VT_BSTR);
                EXPECT_EQ(std::wstring(items[1].bstrVal ? items[1].bstrVal : L"(null)"), L"4242");
            }
            DestroyHostArray(built, values);

            EXPECT_TRUE(Host.Errors().empty());
            const LONG now = KeyNumber(*c, Key);
            if (form.Runs) {
                EXPECT_EQ(HrText(hr), HrText(S_OK));
                if (asFunction) {
                    EXPECT_EQ(result.Type(), VT_I4);
                    EXPECT_EQ(result.Ptr()->lVal, Before);
                } else {
                    EXPECT_EQ(now, 4242) << "the method ran with the host's values";
                }
            } else {
                EXPECT_EQ(HrText(hr), HrText(DISP_E_TYPEMISMATCH));
                EXPECT_EQ(now, Before) << "nothing ran";
                if (asFunction) {
                    EXPECT_EQ(result.Ptr()->lVal, -1) << "the out variant was touched";
                }
            }
        }
    }
}
