// The probe's interface tables and the library's five exports. Every slot is an exception
// firewall: nothing thrown crosses into the platform.
#include <new>
#include <string_view>

#include "NativeApiObject.h"
#include "Probe.h"

using namespace NativeApi;
using Probe::TProbe;

namespace {

// The platform hands a slot only the address of one interface, and this turns it back into the
// TProbe holding that interface. Being a template, it serves all the tables' self types.
template <class Interface>
TProbe& Owner(Interface* face) {
  return ComponentOwner<TProbe>(face);
}

// R is taken from the fallback unless given, and the body's result is converted to it: false makes
// the slot a bool, -1L a long.
template <class R, class F>
R Guard(R fallback, F&& body) {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// Fills the destructor slots. Its body is empty, so a call through one frees nothing; a probe is
// deleted in DestroyObject.
void NATIVE_API_CALL NeverCalled(void*) {}

// IInitDoneBase
bool NATIVE_API_CALL Init(IInitDoneBase* self, void* connection) {
  return Guard(false, [&] { return Owner(self).Init(connection); });
}
bool NATIVE_API_CALL SetMemManager(IInitDoneBase* self, void* memory) {
  return Guard(false, [&] { return Owner(self).SetMemManager(memory); });
}
long NATIVE_API_CALL GetInfo(IInitDoneBase*) { return kInfoVersion; }
void NATIVE_API_CALL Done(IInitDoneBase* self) {
  // Guard has to return something, so a void call is followed by a dummy 0, which is dropped here.
  Guard(0, [&] { Owner(self).Done(); return 0; });
}

// ILanguageExtenderBase
using L = ILanguageExtenderBase*;
bool NATIVE_API_CALL RegisterExtensionAs(L self, WCHAR_T** name) {
  return Guard(false, [&] { return Owner(self).RegisterExtensionAs(name); });
}
// The count is repeated as the bound in IsPropReadable, so the two must change together.
long NATIVE_API_CALL GetNProps(L) { return 3; }
long NATIVE_API_CALL FindProp(L self, const WCHAR_T* name) {
  return Guard(-1L, [&] { return Owner(self).FindProp(name); });
}
const WCHAR_T* NATIVE_API_CALL GetPropName(L self, long number, long alias) {
  // The type is spelled out because a bare nullptr would make R std::nullptr_t, which cannot carry
  // the name.
  return Guard<const WCHAR_T*>(nullptr, [&] { return Owner(self).PropName(number, alias); });
}
bool NATIVE_API_CALL GetPropVal(L self, const long number, tVariant* value) {
  return Guard(false, [&] { return Owner(self).GetProp(number, value); });
}
bool NATIVE_API_CALL SetPropVal(L self, const long number, tVariant* value) {
  return Guard(false, [&] { return Owner(self).SetProp(number, value); });
}
bool NATIVE_API_CALL IsPropReadable(L, const long number) { return number >= 0 && number < 3; }
// Property 2 is readable but not writable; 3 and -1 are neither.
bool NATIVE_API_CALL IsPropWritable(L, const long number) { return number == 0 || number == 1; }
long NATIVE_API_CALL GetNMethods(L) { return 4; }
long NATIVE_API_CALL FindMethod(L self, const WCHAR_T* name) {
  return Guard(-1L, [&] { return Owner(self).FindMethod(name); });
}
const WCHAR_T* NATIVE_API_CALL GetMethodName(L self, const long number, const long alias) {
  return Guard<const WCHAR_T*>(nullptr, [&] { return Owner(self).MethodName(number, alias); });
}
long NATIVE_API_CALL GetNParams(L self, const long method) { return Owner(self).ParamCount(method); }
bool NATIVE_API_CALL GetParamDefValue(L self, const long method, const long param, tVariant* value) {
  return Guard(false, [&] { return Owner(self).ParamDefault(method, param, value); });
}
bool NATIVE_API_CALL HasRetVal(L self, const long method) { return Owner(self).HasRetVal(method); }
bool NATIVE_API_CALL CallAsProc(L self, const long method, tVariant* params, const long count) {
  // A null result is what tells TProbe::Call that the platform wants no value; CallAsFunc passes
  // its result pointer through the same method.
  return Guard(false, [&] { return Owner(self).Call(method, nullptr, params, count); });
}
bool NATIVE_API_CALL CallAsFunc(L self, const long method, tVariant* result, tVariant* params,
                                const long count) {
  return Guard(false, [&] { return Owner(self).Call(method, result, params, count); });
}

// LocaleBase, UserLanguageBase
void NATIVE_API_CALL SetLocale(LocaleBase* self, const WCHAR_T* locale) {
  Guard(0, [&] { Owner(self).SetLocale(locale); return 0; });
}
void NATIVE_API_CALL SetUserInterfaceLanguageCode(UserLanguageBase* self, const WCHAR_T* code) {
  Guard(0, [&] { Owner(self).SetLanguage(code); return 0; });
}

// Works on its own copy: the {} in each initialiser leaves the destructor slots null, and they are
// filled before the finished table is stored as a constant.
template <class Table>
Table WithDestructors(Table table) {
  for (auto& slot : table.Destructor) slot = NeverCalled;
  return table;
}

const TInitDoneTable kInitDone = WithDestructors(TInitDoneTable{{}, Init, SetMemManager, GetInfo, Done});
// Slots are filled by position, so the order must follow the table's members. IsPropReadable and
// IsPropWritable share a signature, and swapping them would still compile.
const TLanguageExtenderTable kLanguage = WithDestructors(TLanguageExtenderTable{
    {}, RegisterExtensionAs, GetNProps, FindProp, GetPropName, GetPropVal, SetPropVal,
    IsPropReadable, IsPropWritable, GetNMethods, FindMethod, GetMethodName, GetNParams,
    GetParamDefValue, HasRetVal, CallAsProc, CallAsFunc});
const TLocaleTable kLocale = WithDestructors(TLocaleTable{{}, SetLocale});
const TUserLanguageTable kUserLanguage = WithDestructors(TUserLanguageTable{{}, SetUserInterfaceLanguageCode});

}  // namespace

namespace Probe {

// All probes share the four constant tables; what differs is the stored this, by which a slot
// finds its own probe.
TProbe::TProbe() : Face{{{&kInitDone}, {&kLanguage}, {&kLocale}, {&kUserLanguage}}, this} {}

// Points into the probe itself, so it is valid only while the probe lives.
IComponentBase* TProbe::Interfaces() { return &Face.Interfaces; }

}  // namespace Probe

extern "C" {

NATIVE_API_EXPORT const WCHAR_T* GetClassNames() { return u"Probe"; }

// On success the caller holds the probe until it passes the pointer to DestroyObject. The out
// pointer is cleared before the name is checked, so an unknown name leaves null there.
NATIVE_API_EXPORT long GetClassObject(const WCHAR_T* name, IComponentBase** out) {
  if (!out) return 0;
  *out = nullptr;
  // A string_view must not be built from a null pointer, hence the substitution. The comparison is
  // exact, capitals included.
  if (std::u16string_view(name ? name : u"") != u"Probe") return 0;
  // With nothrow a failed allocation gives null and the answer 0, not an exception leaving a C
  // function.
  auto* probe = new (std::nothrow) TProbe;
  if (!probe) return 0;
  *out = probe->Interfaces();
  return 1;
}

NATIVE_API_EXPORT long DestroyObject(IComponentBase** object) {
  if (!object || !*object) return -1;
  // The pointer given out is the address of a member, not of the allocation, so the owning TProbe
  // is looked up and deleted whole.
  delete &ComponentOwner<TProbe>(&(*object)->InitDone);
  *object = nullptr;
  return 0;
}

NATIVE_API_EXPORT AppCapabilities SetPlatformCapabilities(AppCapabilities offered) {
  // Any higher offer is answered with Level1: 3 gives Level1, 0 gives Invalid.
  return static_cast<int>(offered) >= 1 ? AppCapabilities::Level1 : AppCapabilities::Invalid;
}

NATIVE_API_EXPORT AttachType GetAttachType() { return AttachType::Any; }

}  // extern "C"
