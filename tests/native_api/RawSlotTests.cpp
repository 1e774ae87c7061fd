// The probe called the way the platform calls it: vtable pointers read at 0, P, 2P, 3P of the
// object and functions taken from the slot numbers of the platform's tables (written out here
// again, apart from NativeApi.h), so a slot declared wrong in the header shows up as a mismatch.
#include <gtest/gtest.h>

#include "HostConnection.h"
#include "HostMemory.h"
#include "HostValue.h"
#include "NativeApiText.h"
#include "NativeLibrary.h"
#include "ProbePath.h"

using namespace NativeApi;
using namespace HostNative;

namespace {

// {Windows, Linux} slot numbers.
struct TSlot {
  std::size_t Windows, Linux;
  // On Linux each number is one higher, because the destructor takes two slots there and one on
  // Windows: Init is slot 1 on Windows and slot 2 on Linux.
  std::size_t Here() const { return NATIVE_API_WINDOWS ? Windows : Linux; }
};
// Slots of interface 0. Done is 4 on Windows: one destructor slot, then three functions before it.
constexpr TSlot kInit{1, 2}, kSetMemManager{2, 3}, kGetInfo{3, 4}, kDone{4, 5};
// Slots of interface 1. The numbers skipped here belong to slots these tests do not use.
constexpr TSlot kRegister{1, 2}, kGetNProps{2, 3}, kFindProp{3, 4}, kGetPropVal{5, 6},
    kGetNMethods{9, 10}, kFindMethod{10, 11}, kCallAsFunc{16, 17};
// Interfaces 2 and 3. Each of these functions comes first in its own table, so the numbers are
// equal and only the interface index tells them apart.
constexpr TSlot kSetLocale{1, 2}, kSetLanguage{1, 2};

// The object begins with one vtable pointer per interface. The cast to char* makes the offset
// count in bytes: with 8-byte pointers, interface 3 is read at byte 24.
void** VtableAt(void* object, std::size_t interfaceIndex) {
  return *reinterpret_cast<void***>(static_cast<char*>(object) + interfaceIndex * sizeof(void*));
}

// Nothing checks the cast, so Function must state the exact parameters and calling convention of
// the slot; a wrong type here is undefined behaviour, not a failed expectation.
template <class Function>
Function At(void* object, std::size_t interfaceIndex, TSlot slot) {
  return reinterpret_cast<Function>(VtableAt(object, interfaceIndex)[slot.Here()]);
}

// The first argument a slot function expects is the address of its own interface's pointer, not
// the start of the object. Only for index 0 are the two the same.
void* InterfaceAt(void* object, std::size_t interfaceIndex) {
  return static_cast<char*>(object) + interfaceIndex * sizeof(void*);
}

}  // namespace

TEST(RawSlots, ProbeAnswersAtThePlatformsSlotNumbers) {
  TNativeLibrary library;
  ASSERT_TRUE(library.Open(ProbePath())) << library.Error();
  auto getObject = reinterpret_cast<TGetClassObject>(library.Symbol("GetClassObject"));
  auto destroy = reinterpret_cast<TDestroyObject>(library.Symbol("DestroyObject"));
  ASSERT_TRUE(getObject && destroy);
  THostMemory memory;
  THostConnection connection;
  IComponentBase* object = nullptr;
  ASSERT_EQ(getObject(u"Probe", &object), 1);
  void* raw = object;

  using TBoolPtr = bool(NATIVE_API_CALL*)(void*, void*);
  using TLong = long(NATIVE_API_CALL*)(void*);
  using TFind = long(NATIVE_API_CALL*)(void*, const WCHAR_T*);
  using TText = void(NATIVE_API_CALL*)(void*, const WCHAR_T*);
  using TGetProp = bool(NATIVE_API_CALL*)(void*, const long, tVariant*);
  using TCallFunc = bool(NATIVE_API_CALL*)(void*, const long, tVariant*, tVariant*, const long);
  using TRegister = bool(NATIVE_API_CALL*)(void*, WCHAR_T**);
  void* initDone = InterfaceAt(raw, 0);
  void* language = InterfaceAt(raw, 1);

  // The memory manager is passed before Init, and the log checked below must begin with
  // "memory,init" for that reason.
  EXPECT_TRUE(At<TBoolPtr>(raw, 0, kSetMemManager)(initDone, memory.Interface()));
  EXPECT_TRUE(At<TBoolPtr>(raw, 0, kInit)(initDone, connection.Interface()));
  EXPECT_EQ(At<TLong>(raw, 0, kGetInfo)(initDone), 2000);
  At<TText>(raw, 2, kSetLocale)(InterfaceAt(raw, 2), u"ru_RU");
  At<TText>(raw, 3, kSetLanguage)(InterfaceAt(raw, 3), u"ru");

  // The name's buffer comes from memory and is the caller's to give back; without the Free below,
  // Outstanding would not be 0 at the end. The void* copy is there because Free takes the address
  // of a void*.
  WCHAR_T* name = nullptr;
  EXPECT_TRUE(At<TRegister>(raw, 1, kRegister)(language, &name));
  EXPECT_EQ(Utf16View(name), u"Probe");
  void* nameBuffer = name;
  memory.Free(&nameBuffer);
  EXPECT_EQ(At<TLong>(raw, 1, kGetNProps)(language), 3);
  EXPECT_EQ(At<TFind>(raw, 1, kFindProp)(language, u"ЖурналЗапуска"), 2);
  EXPECT_EQ(At<TLong>(raw, 1, kGetNMethods)(language), 4);
  EXPECT_EQ(At<TFind>(raw, 1, kFindMethod)(language, u"Сумма"), 0);

  tVariant log{};
  EXPECT_TRUE(At<TGetProp>(raw, 1, kGetPropVal)(language, 2, &log));
  EXPECT_EQ(TakeVariant(log, memory).Text, u"memory,init,locale:ru_RU,language:ru");

  // The two arguments have different numeric types on purpose: 40 as a 32-bit integer and 2.5 as a
  // double must add up to 42.5.
  tVariant params[2]{};
  params[0].vt = VTYPE_I4;
  params[0].lVal = 40;
  params[1].vt = VTYPE_R8;
  params[1].dblVal = 2.5;
  tVariant result{};
  EXPECT_TRUE(At<TCallFunc>(raw, 1, kCallAsFunc)(language, 0, &result, params, 2));
  EXPECT_EQ(result.vt, VTYPE_R8);
  EXPECT_DOUBLE_EQ(result.dblVal, 42.5);

  // Done has to come before DestroyObject, and the memory checks after both, so that buffers held
  // until the end are counted too.
  At<void(NATIVE_API_CALL*)(void*)>(raw, 0, kDone)(initDone);
  EXPECT_EQ(destroy(&object), 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(memory.Outstanding(), 0u) << memory.Report();
  EXPECT_TRUE(memory.Faults().empty()) << memory.Report();
}

// The header's tables name the same functions as the raw slot numbers.
TEST(RawSlots, HeaderTablesMatchTheSlotNumbers) {
  TNativeLibrary library;
  ASSERT_TRUE(library.Open(ProbePath())) << library.Error();
  auto getObject = reinterpret_cast<TGetClassObject>(library.Symbol("GetClassObject"));
  auto destroy = reinterpret_cast<TDestroyObject>(library.Symbol("DestroyObject"));
  IComponentBase* object = nullptr;
  ASSERT_EQ(getObject(u"Probe", &object), 1);
  void* raw = object;
  // Only addresses are compared, so no interface function is called and the object needs neither a
  // connection nor a memory manager.
  EXPECT_EQ(reinterpret_cast<void*>(object->InitDone.Table->Init), VtableAt(raw, 0)[kInit.Here()]);
  EXPECT_EQ(reinterpret_cast<void*>(object->InitDone.Table->Done), VtableAt(raw, 0)[kDone.Here()]);
  EXPECT_EQ(reinterpret_cast<void*>(object->LanguageExtender.Table->CallAsFunc),
            VtableAt(raw, 1)[kCallAsFunc.Here()]);
  EXPECT_EQ(reinterpret_cast<void*>(object->Locale.Table->SetLocale), VtableAt(raw, 2)[kSetLocale.Here()]);
  EXPECT_EQ(reinterpret_cast<void*>(object->UserLanguage.Table->SetUserInterfaceLanguageCode),
            VtableAt(raw, 3)[kSetLanguage.Here()]);
  EXPECT_EQ(destroy(&object), 0);
}
