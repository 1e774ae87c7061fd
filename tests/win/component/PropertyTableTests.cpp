/*
 * Drives the component's properties by table index, the way TProperties::Get and Set take them, on
 * a session the fixture fills by hand. Tests find a row through Index, write with Set and read
 * back with Get, so a write is judged by what a later read gives. An answer of 0 means the call
 * was accepted, which does not prove that the field changed; 1 means it was refused.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include "ComponentData.h"
#include "ComponentHost.h"
#include "Properties.h"
#include "ScaleComPort.h"
#include "TrayIcon.h"

namespace {

// The COM object the host calls hold: nothing calls it here but AddRef and Release.
class TNoObject : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object is a fixture member: Release must not delete it, and
    // never reports zero.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

class PropertyTableTest : public ::testing::Test {
protected:
    PropertyTableTest() {
        auto session = std::make_unique<TSession>();
        session->Port = std::make_shared<TScaleComPort>();
        session->GoodsList = std::make_unique<TGoodsList>();
        session->InfoLines = std::make_unique<std::vector<std::string>>();
        Data.Session = std::move(session);
    }

    long Index(const char* name) const {
        for (long i = 0; i < PropertyCount; ++i)
            if (std::string(PropertyTable[i].Name) == name) return i;
        ADD_FAILURE() << "no property " << name;
        return -1;
    }
    int Set(long index, int32_t n) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = n;
        return Properties.Set(index, &v);
    }
    // The integer a read gives, or INT32_MIN when the read fails.
    int32_t Get(long index) {
        // A field that really holds INT32_MIN would look like a failed read, so tests keep to
        // other values.
        VARIANT v;
        VariantInit(&v);
        if (Properties.Get(index, &v) != 0 || v.vt != VT_I4) return INT32_MIN;
        return v.lVal;
    }

    // Declaration order matters: Host is built from Object and Data, Properties from Data and
    // Host, and destruction runs the other way.
    TNoObject Object;
    TComponentData Data;
    TComponentHost Host{Object, Data};
    TProperties Properties{Data, Host};
};

TEST_F(PropertyTableTest, NamesAreUnique_AndEachFieldHasItsWidth) {
    std::set<std::string> names;
    for (long i = 0; i < PropertyCount; ++i) {
        const TPropertyRow& row = PropertyTable[i];
        SCOPED_TRACE(row.Name);
        EXPECT_TRUE(names.insert(row.Name).second) << "named twice";
        void* field = row.Field(Data);
        if (field) EXPECT_GT(row.Width, 0);
    }
    // Callers address properties by position, so a row added or moved must show up here; index 28
    // is the last of 29.
    EXPECT_EQ(PropertyCount, 29);
    EXPECT_EQ(std::string(PropertyTable[28].Name), "ИсточникСобытий");  // after the first 28
}

TEST_F(PropertyTableTest, EveryWritableIntegerKeepsTheLowBytesOfItsWidth) {
    const int32_t n = 0x12345678;
    for (long i = 0; i < PropertyCount; ++i) {
        const TPropertyRow& row = PropertyTable[i];
        if (row.Conversion != TPropertyConversion::Integer || !row.Writable) continue;
        SCOPED_TRACE(row.Name);
        // Width 1 keeps 0x78 and width 2 keeps 0x5678. Widths of 4 and up skip the mask, since
        // shifting a 32-bit value by 32 is undefined.
        const int32_t expected = row.Width >= 4 ? n : int32_t(uint32_t(n) & ((1u << (8 * row.Width)) - 1));
        EXPECT_EQ(Set(i, n), 0);
        EXPECT_EQ(Get(i), expected);
    }
}

TEST_F(PropertyTableTest, RefusedCallsAnswerOne_AndLeaveTheFieldAlone) {
    const long port = Index("НомерПорта");
    const long weight = Index("ТекущийВес");
    // Set directly in Data, because the table refuses writes to this row.
    Data.CurrentWeight.Weight.Set(1234);
    EXPECT_EQ(Set(weight, 99), 1) << "read only";
    EXPECT_EQ(Get(weight), 1234);
    EXPECT_EQ(Set(port, 7), 1) << "read only";
    EXPECT_EQ(Get(-1), INT32_MIN);
    EXPECT_EQ(Get(PropertyCount), INT32_MIN);
    EXPECT_EQ(Set(PropertyCount, 1), 1);
    EXPECT_EQ(Properties.Get(weight, nullptr), 1);
    EXPECT_EQ(Properties.Set(Index("ВидТовара"), nullptr), 1);
    // The weight lives in Data outside the session, yet its read fails too once the session is
    // gone. This comes last because the earlier checks need the session.
    Data.Session.reset();  // before Init
    EXPECT_EQ(Get(weight), INT32_MIN);
    EXPECT_EQ(Set(Index("ВидТовара"), 1), 1);
}

TEST_F(PropertyTableTest, AValueNoConversionTouches_AnswersZeroAndLeavesTheField) {
    const long kind = Index("ВидТовара");
    ASSERT_EQ(Set(kind, 3), 0);
    VARIANT object;
    object.vt = VT_UNKNOWN;
    object.punkVal = &Object;
    // An object is no integer, so the 3 stored above must survive although the call answers 0.
    EXPECT_EQ(Properties.Set(kind, &object), 0);
    EXPECT_EQ(Get(kind), 3);
}

TEST_F(PropertyTableTest, ScaleNumberAndIconStyleKeepToTheirRanges) {
    const long scale = Index("НомерВесов");
    const long icon = Index("ОтображатьИконку");
    ASSERT_EQ(Set(icon, 1), 0);
    EXPECT_EQ(Get(icon), 1);
    EXPECT_EQ(Set(icon, 9), 0);
    EXPECT_EQ(Get(icon), 1) << "a style out of range is ignored";
    EXPECT_EQ(Set(scale, 5), 0);
    EXPECT_EQ(Get(scale), 5);
}

}  // namespace
