// The layout facts of the Native API, checked at compile time for the target being compiled:
// slot indices of every interface (Windows and Linux columns), the four vtable pointer offsets of
// the object, and tVariant's size and field offsets. The checks are templates over a table type,
// so a test can show that a table declared with the wrong destructor slots fails them.
#pragma once

#include <cstddef>

namespace NativeApi {
namespace Layout {

inline constexpr std::size_t P = sizeof(void*);

constexpr bool At(std::size_t offset, std::size_t windows, std::size_t linuxIndex) {
  return offset == Slot(windows, linuxIndex) * P;
}

// Each predicate lists the interface's methods with their Windows and Linux slots, and the size
// of the whole table (one slot past the last method).
template <class T>
constexpr bool InitDoneOk() {
  return At(offsetof(T, Init), 1, 2) && At(offsetof(T, setMemManager), 2, 3) &&
         At(offsetof(T, GetInfo), 3, 4) && At(offsetof(T, Done), 4, 5) && At(sizeof(T), 5, 6);
}

template <class T>
constexpr bool LanguageExtenderOk() {
  return At(offsetof(T, RegisterExtensionAs), 1, 2) && At(offsetof(T, GetNProps), 2, 3) &&
         At(offsetof(T, FindProp), 3, 4) && At(offsetof(T, GetPropName), 4, 5) &&
         At(offsetof(T, GetPropVal), 5, 6) && At(offsetof(T, SetPropVal), 6, 7) &&
         At(offsetof(T, IsPropReadable), 7, 8) && At(offsetof(T, IsPropWritable), 8, 9) &&
         At(offsetof(T, GetNMethods), 9, 10) && At(offsetof(T, FindMethod), 10, 11) &&
         At(offsetof(T, GetMethodName), 11, 12) && At(offsetof(T, GetNParams), 12, 13) &&
         At(offsetof(T, GetParamDefValue), 13, 14) && At(offsetof(T, HasRetVal), 14, 15) &&
         At(offsetof(T, CallAsProc), 15, 16) && At(offsetof(T, CallAsFunc), 16, 17) &&
         At(sizeof(T), 17, 18);
}

template <class T>
constexpr bool LocaleOk() {
  return At(offsetof(T, SetLocale), 1, 2) && At(sizeof(T), 2, 3);
}

template <class T>
constexpr bool UserLanguageOk() {
  return At(offsetof(T, SetUserInterfaceLanguageCode), 1, 2) && At(sizeof(T), 2, 3);
}

template <class T>
constexpr bool MemoryManagerOk() {
  return At(offsetof(T, AllocMemory), 1, 2) && At(offsetof(T, FreeMemory), 2, 3) &&
         At(sizeof(T), 3, 4);
}

template <class T>
constexpr bool AddInDefBaseOk() {
  return At(offsetof(T, AddError), 1, 2) && At(offsetof(T, Read), 2, 3) &&
         At(offsetof(T, Write), 3, 4) && At(offsetof(T, RegisterProfileAs), 4, 5) &&
         At(offsetof(T, SetEventBufferDepth), 5, 6) && At(offsetof(T, GetEventBufferDepth), 6, 7) &&
         At(offsetof(T, ExternalEvent), 7, 8) && At(offsetof(T, CleanEventBuffer), 8, 9) &&
         At(offsetof(T, SetStatusLine), 9, 10) && At(offsetof(T, ResetStatusLine), 10, 11) &&
         At(sizeof(T), 11, 12);
}

template <class T>
constexpr bool AddInDefBaseExOk() {
  return offsetof(T, Base) == 0 && At(offsetof(T, GetInterface), 11, 12) && At(sizeof(T), 12, 13);
}

// The object: four vtable pointers at 0, P, 2P, 3P and nothing else.
template <class T>
constexpr bool ComponentOk() {
  return offsetof(T, InitDone) == 0 && offsetof(T, LanguageExtender) == P &&
         offsetof(T, Locale) == 2 * P && offsetof(T, UserLanguage) == 3 * P && sizeof(T) == 4 * P;
}

// tVariant per target: size, alignment, and the offsets of strLen / wstrLen, cbElements and vt.
struct TVariantFacts {
  std::size_t Size, Align, LengthOffset, ElementsOffset, TypeOffset;
};
#if NATIVE_API_WINDOWS && (defined(__i386__) || defined(_M_IX86))
inline constexpr TVariantFacts kVariant{48, 8, 4, 40, 44};
#  define NATIVE_API_TARGET_NAME "Windows x86"
#elif NATIVE_API_WINDOWS && (defined(__x86_64__) || defined(_M_X64))
inline constexpr TVariantFacts kVariant{48, 8, 8, 40, 44};
#  define NATIVE_API_TARGET_NAME "Windows x64"
#elif defined(__linux__) && defined(__x86_64__)
inline constexpr TVariantFacts kVariant{64, 8, 8, 56, 60};
#  define NATIVE_API_TARGET_NAME "Linux x86_64"
#else
#  error "Native API: the tVariant layout of this target is not established"
#endif

template <class T>
constexpr bool VariantOk() {
  return sizeof(T) == kVariant.Size && alignof(T) == kVariant.Align &&
         offsetof(T, strLen) == kVariant.LengthOffset &&
         offsetof(T, wstrLen) == kVariant.LengthOffset && offsetof(T, pstrVal) == 0 &&
         offsetof(T, pwstrVal) == 0 && offsetof(T, cbElements) == kVariant.ElementsOffset &&
         offsetof(T, vt) == kVariant.TypeOffset;
}

}  // namespace Layout

static_assert(sizeof(WCHAR_T) == 2, "WCHAR_T is one UTF-16 unit");
static_assert(sizeof(long) == (NATIVE_API_WINDOWS ? 4 : 8), "long is the platform's own");
static_assert(sizeof(bool) == 1, "bool is one byte");

static_assert(std::is_standard_layout_v<TInitDoneTable> && std::is_standard_layout_v<IComponentBase> &&
                  std::is_standard_layout_v<TLanguageExtenderTable> &&
                  std::is_standard_layout_v<TAddInDefBaseExTable> &&
                  std::is_standard_layout_v<tVariant>,
              "the tables and the object are standard-layout, so offsetof is exact");

static_assert(Layout::InitDoneOk<TInitDoneTable>(), "IInitDoneBase: slot layout");
static_assert(Layout::LanguageExtenderOk<TLanguageExtenderTable>(), "ILanguageExtenderBase: slot layout");
static_assert(Layout::LocaleOk<TLocaleTable>(), "LocaleBase: slot layout");
static_assert(Layout::UserLanguageOk<TUserLanguageTable>(), "UserLanguageBase: slot layout");
static_assert(Layout::MemoryManagerOk<TMemoryManagerTable>(), "IMemoryManager: slot layout");
static_assert(Layout::AddInDefBaseOk<TAddInDefBaseTable>(), "IAddInDefBase: slot layout");
static_assert(Layout::AddInDefBaseExOk<TAddInDefBaseExTable>(), "IAddInDefBaseEx: slot layout");
static_assert(offsetof(TPlatformInfoTable, GetPlatformInfo) == 0 &&
                  sizeof(TPlatformInfoTable) == Layout::P,
              "IPlatformInfo: no destructor slot");
static_assert(offsetof(AppInfo, AppVersion) == 0 && offsetof(AppInfo, UserAgent) == Layout::P &&
                  offsetof(AppInfo, AppType) == 2 * Layout::P,
              "AppInfo: two strings, then the application type");
static_assert(Layout::ComponentOk<IComponentBase>(), "IComponentBase: four vtable pointers at 0, P, 2P, 3P");
static_assert(sizeof(IInitDoneBase) == Layout::P && sizeof(ILanguageExtenderBase) == Layout::P &&
                  sizeof(LocaleBase) == Layout::P && sizeof(UserLanguageBase) == Layout::P &&
                  sizeof(IMemoryManager) == Layout::P && sizeof(IAddInDefBaseEx) == Layout::P,
              "an interface is one vtable pointer");
static_assert(Layout::VariantOk<tVariant>(), "tVariant: size, alignment and field offsets");
static_assert(sizeof(AppCapabilities) == sizeof(int) && sizeof(AttachType) == sizeof(int),
              "the exports' enumerations are ints");

}  // namespace NativeApi
