// The layout checks of NativeApi.h hold for this target (they are static_asserts: this file
// compiling is the proof), and they would refuse the mistakes they exist for.
#include <gtest/gtest.h>

#include <cstring>

#include "NativeApi.h"

using namespace NativeApi;

namespace {

// The same tables with the other ABI's destructor slots: two on Windows (what a MinGW C++
// virtual destructor gives), one on Linux (what an MSVC-minded declaration gives).
constexpr std::size_t kWrongSlots = NATIVE_API_WINDOWS ? 2 : 1;

struct TWrongInitDone {
  TDestructorSlot Destructor[kWrongSlots];
  void* Init;
  void* setMemManager;
  void* GetInfo;
  void* Done;
};

struct TWrongMemoryManager {
  TDestructorSlot Destructor[kWrongSlots];
  void* AllocMemory;
  void* FreeMemory;
};

// The object with its last two interfaces swapped.
struct TWrongComponent {
  IInitDoneBase InitDone;
  ILanguageExtenderBase LanguageExtender;
  UserLanguageBase UserLanguage;
  LocaleBase Locale;
};

// tVariant with vt before cbElements.
struct TWrongVariant {
  union {
    struct tm tmVal;
    struct {
      char* pstrVal;
      uint32_t strLen;
    };
    struct {
      WCHAR_T* pwstrVal;
      uint32_t wstrLen;
    };
    double dblVal;
  };
  uint16_t vt;
  uint32_t cbElements;
};

static_assert(!Layout::InitDoneOk<TWrongInitDone>(), "a wrong destructor count must fail");
static_assert(!Layout::MemoryManagerOk<TWrongMemoryManager>(), "a wrong destructor count must fail");
static_assert(!Layout::ComponentOk<TWrongComponent>(), "swapped interfaces must fail");
static_assert(!Layout::VariantOk<TWrongVariant>(), "a moved vt must fail");

// The slot a g++ pointer to a virtual member names (the Itanium representation, which MinGW
// uses too: the vtable offset in bytes plus one).
template <class Member>
std::size_t SlotOf(Member member) {
  struct {
    std::uintptr_t Pointer;
    std::ptrdiff_t Adjust;
  } raw;
  static_assert(sizeof raw == sizeof member, "a g++ pointer to member is two words");
  std::memcpy(&raw, &member, sizeof raw);
  return (raw.Pointer - 1) / sizeof(void*);
}

struct TCxxInterface {
  virtual ~TCxxInterface() = default;
  virtual bool Init(void*) = 0;
};

}  // namespace

TEST(Layout, TargetFactsHold) {
  RecordProperty("target", NATIVE_API_TARGET_NAME);
  EXPECT_EQ(kDestructorSlots, NATIVE_API_WINDOWS ? 1u : 2u);
  EXPECT_EQ(sizeof(tVariant), Layout::kVariant.Size);
  EXPECT_EQ(offsetof(tVariant, vt), Layout::kVariant.TypeOffset);
  EXPECT_EQ(offsetof(tVariant, cbElements), Layout::kVariant.ElementsOffset);
  EXPECT_EQ(offsetof(tVariant, wstrLen), Layout::kVariant.LengthOffset);
  EXPECT_EQ(offsetof(IComponentBase, UserLanguage), 3 * sizeof(void*));
  std::printf("%s: tVariant %zu bytes, wstrLen at %zu, cbElements at %zu, vt at %zu; "
              "%zu destructor slot(s); Init at slot %zu, CallAsFunc at slot %zu\n",
              NATIVE_API_TARGET_NAME, sizeof(tVariant), offsetof(tVariant, wstrLen),
              offsetof(tVariant, cbElements), offsetof(tVariant, vt), kDestructorSlots,
              offsetof(TInitDoneTable, Init) / sizeof(void*),
              offsetof(TLanguageExtenderTable, CallAsFunc) / sizeof(void*));
}

// Why the interfaces are not C++ classes: this compiler gives a virtual destructor two slots, so
// a C++ declaration would put Init at slot 2 where the platform's Windows build calls slot 1.
TEST(Layout, CxxVirtualDestructorWouldShiftInit) {
  EXPECT_EQ(SlotOf(&TCxxInterface::Init), 2u);
  EXPECT_EQ(offsetof(TInitDoneTable, Init) / sizeof(void*), Slot(1, 2));
}
