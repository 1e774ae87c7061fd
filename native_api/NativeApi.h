// The binary interface of a 1C:Enterprise 8.3 "Native API" add-in, for the three targets this
// project builds: Windows x86 and x64 (MinGW) and Linux x86_64 (g++).
//
// Every interface is declared as a plain table of function pointers, not as a C++ class:
// - The platform's Windows builds use the MSVC ABI, which gives a virtual destructor one vtable
//   slot; MinGW and Linux g++ give it two. A C++ `virtual ~I()` in a MinGW build would shift every
//   method by one slot. Here each ABI's destructor slots are declared by count.
// - A table and an object made of table pointers are standard-layout, so every slot and every
//   vtable pointer offset is checked below with static_assert for the target being compiled.
// A method takes its interface pointer first, as `this`: on Win32 x86 every method is __stdcall
// (`this` on the stack, the callee pops), on x64 and Linux the one native convention passes it
// first. The five exported functions are cdecl.
//
// WCHAR_T is one UTF-16 unit on every platform: char16_t here (wchar_t is 4 bytes on Linux; use
// NativeApiText.h to convert, never cast). `long` is the platform's own: 4 bytes on Windows, 8 on
// Linux x86_64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <type_traits>

#if defined(_WIN32)
#  define NATIVE_API_WINDOWS 1
#  if defined(__i386__) || defined(_M_IX86)
#    define NATIVE_API_CALL __stdcall
#  else
#    define NATIVE_API_CALL
#  endif
#  define NATIVE_API_EXPORT __declspec(dllexport)
#elif defined(__linux__)
#  define NATIVE_API_WINDOWS 0
#  define NATIVE_API_CALL
#  define NATIVE_API_EXPORT __attribute__((visibility("default")))
#else
#  error "Native API: only Windows and Linux are targets"
#endif

namespace NativeApi {

using WCHAR_T = char16_t;

// The destructor's slots at the head of every interface the platform's side declares virtual
// destructors for: one on the platform's Windows (MSVC) ABI, two (complete, deleting) on Linux.
inline constexpr std::size_t kDestructorSlots = NATIVE_API_WINDOWS ? 1 : 2;
// Never called by either side (objects die through DestroyObject); kept only for the layout.
using TDestructorSlot = void(NATIVE_API_CALL*)(void* self);

// The slot of a method: its Windows index or its Linux one, as the platform's tables give them.
constexpr std::size_t Slot(std::size_t windows, std::size_t linuxIndex) {
  return NATIVE_API_WINDOWS ? windows : linuxIndex;
}

// ---- tVariant -----------------------------------------------------------------------------------

enum TVariantType : uint16_t {
  VTYPE_EMPTY = 0, VTYPE_NULL = 1, VTYPE_I2 = 2, VTYPE_I4 = 3, VTYPE_R4 = 4, VTYPE_R8 = 5,
  VTYPE_DATE = 6, VTYPE_TM = 7, VTYPE_PSTR = 8, VTYPE_INTERFACE = 9, VTYPE_ERROR = 10,
  VTYPE_BOOL = 11, VTYPE_VARIANT = 12, VTYPE_I1 = 13, VTYPE_UI1 = 14, VTYPE_UI2 = 15,
  VTYPE_UI4 = 16, VTYPE_I8 = 17, VTYPE_UI8 = 18, VTYPE_INT = 19, VTYPE_UINT = 20,
  VTYPE_HRESULT = 21, VTYPE_PWSTR = 22, VTYPE_BLOB = 23, VTYPE_CLSID = 24,
};

// An anonymous union (its size set by struct tm), then the element count, then the type.
struct tVariant {
  union {
    int8_t i8Val;
    int16_t shortVal;
    int32_t lVal;
    int intVal;
    unsigned int uintVal;
    int64_t llVal;
    uint8_t ui8Val;
    uint16_t ushortVal;
    uint32_t ulVal;
    uint64_t ullVal;
    int32_t errCode;
    float fltVal;
    double dblVal;
    bool bVal;
    char chVal;
    WCHAR_T wchVal;
    double date;  // OLE date
    struct tm tmVal;
    struct {
      char* pstrVal;
      uint32_t strLen;  // bytes
    };
    struct {
      WCHAR_T* pwstrVal;
      uint32_t wstrLen;  // characters, no terminator
    };
  };
  uint32_t cbElements;
  uint16_t vt;
};

// ---- The platform's side ------------------------------------------------------------------------

struct IMemoryManager;
struct TMemoryManagerTable {
  TDestructorSlot Destructor[kDestructorSlots];
  bool(NATIVE_API_CALL* AllocMemory)(IMemoryManager* self, void** out, unsigned long bytes);
  void(NATIVE_API_CALL* FreeMemory)(IMemoryManager* self, void** p);
};
struct IMemoryManager {
  const TMemoryManagerTable* Table;
};

struct IAddInDefBase;
struct TAddInDefBaseTable {
  TDestructorSlot Destructor[kDestructorSlots];
  bool(NATIVE_API_CALL* AddError)(IAddInDefBase* self, unsigned short code, const WCHAR_T* source,
                                  const WCHAR_T* text, long scode);
  bool(NATIVE_API_CALL* Read)(IAddInDefBase* self, WCHAR_T* name, tVariant* value, long* error,
                              WCHAR_T** errorText);
  bool(NATIVE_API_CALL* Write)(IAddInDefBase* self, WCHAR_T* name, tVariant* value);
  bool(NATIVE_API_CALL* RegisterProfileAs)(IAddInDefBase* self, WCHAR_T* name);
  bool(NATIVE_API_CALL* SetEventBufferDepth)(IAddInDefBase* self, long depth);
  long(NATIVE_API_CALL* GetEventBufferDepth)(IAddInDefBase* self);
  bool(NATIVE_API_CALL* ExternalEvent)(IAddInDefBase* self, WCHAR_T* source, WCHAR_T* message,
                                       WCHAR_T* data);
  void(NATIVE_API_CALL* CleanEventBuffer)(IAddInDefBase* self);
  bool(NATIVE_API_CALL* SetStatusLine)(IAddInDefBase* self, WCHAR_T* text);
  void(NATIVE_API_CALL* ResetStatusLine)(IAddInDefBase* self);
};
struct IAddInDefBase {
  const TAddInDefBaseTable* Table;
};

// The same object as IAddInDefBase, with one more slot.
struct IAddInDefBaseEx;
struct TAddInDefBaseExTable {
  TAddInDefBaseTable Base;
  void*(NATIVE_API_CALL* GetInterface)(IAddInDefBaseEx* self, int id);
};
struct IAddInDefBaseEx {
  const TAddInDefBaseExTable* Table;
};
inline IAddInDefBase* AsBase(IAddInDefBaseEx* connection) {
  return reinterpret_cast<IAddInDefBase*>(connection);  // one object, the Ex table a prefix-extension
}

// GetInterface ids.
enum TInterfaceId : int { eIMsgBox = 0, eIPlatformInfo = 1 };

enum class PlatformAppType : int {
  Unknown = -1, ThinClient = 0, ThickClient = 1, WebClient = 2, Server = 3, ExternalConnection = 4,
};
struct AppInfo {
  const WCHAR_T* AppVersion;
  const WCHAR_T* UserAgent;
  int AppType;  // PlatformAppType
};

// The interfaces GetInterface returns have no destructor slot.
struct IPlatformInfo;
struct TPlatformInfoTable {
  const AppInfo*(NATIVE_API_CALL* GetPlatformInfo)(IPlatformInfo* self);
};
struct IPlatformInfo {
  const TPlatformInfoTable* Table;
};

// ---- The add-in's object ------------------------------------------------------------------------

struct IInitDoneBase;
struct TInitDoneTable {
  TDestructorSlot Destructor[kDestructorSlots];
  bool(NATIVE_API_CALL* Init)(IInitDoneBase* self, void* connection);  // an IAddInDefBase(Ex)
  bool(NATIVE_API_CALL* setMemManager)(IInitDoneBase* self, void* memory);  // an IMemoryManager
  long(NATIVE_API_CALL* GetInfo)(IInitDoneBase* self);
  void(NATIVE_API_CALL* Done)(IInitDoneBase* self);
};
struct IInitDoneBase {
  const TInitDoneTable* Table;
};

struct ILanguageExtenderBase;
struct TLanguageExtenderTable {
  using Self = ILanguageExtenderBase*;
  TDestructorSlot Destructor[kDestructorSlots];
  bool(NATIVE_API_CALL* RegisterExtensionAs)(Self self, WCHAR_T** name);
  long(NATIVE_API_CALL* GetNProps)(Self self);
  long(NATIVE_API_CALL* FindProp)(Self self, const WCHAR_T* name);
  const WCHAR_T*(NATIVE_API_CALL* GetPropName)(Self self, long num, long alias);
  bool(NATIVE_API_CALL* GetPropVal)(Self self, const long num, tVariant* value);
  bool(NATIVE_API_CALL* SetPropVal)(Self self, const long num, tVariant* value);
  bool(NATIVE_API_CALL* IsPropReadable)(Self self, const long num);
  bool(NATIVE_API_CALL* IsPropWritable)(Self self, const long num);
  long(NATIVE_API_CALL* GetNMethods)(Self self);
  long(NATIVE_API_CALL* FindMethod)(Self self, const WCHAR_T* name);
  const WCHAR_T*(NATIVE_API_CALL* GetMethodName)(Self self, const long num, const long alias);
  long(NATIVE_API_CALL* GetNParams)(Self self, const long num);
  bool(NATIVE_API_CALL* GetParamDefValue)(Self self, const long method, const long param,
                                          tVariant* value);
  bool(NATIVE_API_CALL* HasRetVal)(Self self, const long method);
  bool(NATIVE_API_CALL* CallAsProc)(Self self, const long method, tVariant* params,
                                    const long count);
  bool(NATIVE_API_CALL* CallAsFunc)(Self self, const long method, tVariant* result,
                                    tVariant* params, const long count);
};
struct ILanguageExtenderBase {
  const TLanguageExtenderTable* Table;
};

struct LocaleBase;
struct TLocaleTable {
  TDestructorSlot Destructor[kDestructorSlots];
  void(NATIVE_API_CALL* SetLocale)(LocaleBase* self, const WCHAR_T* locale);
};
struct LocaleBase {
  const TLocaleTable* Table;
};

struct UserLanguageBase;
struct TUserLanguageTable {
  TDestructorSlot Destructor[kDestructorSlots];
  void(NATIVE_API_CALL* SetUserInterfaceLanguageCode)(UserLanguageBase* self, const WCHAR_T* code);
};
struct UserLanguageBase {
  const TUserLanguageTable* Table;
};

// IComponentBase: the four interfaces in this order, so four vtable pointers at 0, P, 2P, 3P;
// the pointer handed out is the first. A host reaches the others by these offsets.
struct IComponentBase {
  IInitDoneBase InitDone;
  ILanguageExtenderBase LanguageExtender;
  LocaleBase Locale;
  UserLanguageBase UserLanguage;
};

// Alias numbers of GetPropName / GetMethodName.
inline constexpr long kAliasEnglish = 0;
inline constexpr long kAliasRussian = 1;
// What GetInfo answers: the version that lets a script create several objects.
inline constexpr long kInfoVersion = 2000;

// ---- The library's five exports (cdecl) ---------------------------------------------------------

enum class AppCapabilities : int { Invalid = -1, Level1 = 1, Level2 = 2, Level3 = 3 };
enum class AttachType : int { NotIsolated = 1, Isolated = 2, Any = 3 };

using TGetClassNames = const WCHAR_T* (*)();
using TGetClassObject = long (*)(const WCHAR_T* name, IComponentBase** out);
using TDestroyObject = long (*)(IComponentBase** object);
using TSetPlatformCapabilities = AppCapabilities (*)(AppCapabilities offered);
using TGetAttachType = AttachType (*)();

}  // namespace NativeApi

#include "NativeApiLayout.h"
