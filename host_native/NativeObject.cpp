/*
 * Drives one add-in object through its function tables, from Init to destruction. Each method
 * picks the interface inside the object, calls its slot with that interface's address as self, and
 * turns the answer into host types. Names pass through TakeName and values through PutVariant and
 * TakeVariant, so buffers return to the shared THostMemory. The methods that call the add-in
 * dereference Object and must not be used after Destroy.
 */
#include "NativeObject.h"

#include <cstring>

#include "NativeApiText.h"

namespace HostNative {

using namespace NativeApi;

TNativeObject::TNativeObject(IComponentBase* object, TDestroyObject destroy, THostMemory& memory,
                             TPlatformInfoSettings info, AppCapabilities level)
    : Object(object), DestroyFunction(destroy), Memory(memory), Link(std::move(info)) {
  // Set before Init hands the connection to the add-in, so the level is in place from its first
  // use.
  Link.SetCapabilities(level);
}

// Does nothing after an explicit Destroy, which clears Object. Destroy itself does not call Done,
// so a caller who destroys by hand calls Done first.
TNativeObject::~TNativeObject() {
  if (!Object) return;
  if (InitCalled && !DoneCalled) Done();
  Destroy();
}

bool TNativeObject::Init() {
  // Set before the call, so an object whose Init answers false still gets Done from the
  // destructor.
  InitCalled = true;
  IInitDoneBase* face = &Object->InitDone;
  return face->Table->Init(face, Link.Interface());
}

bool TNativeObject::SetMemManager() {
  IInitDoneBase* face = &Object->InitDone;
  return face->Table->setMemManager(face, Memory.Interface());
}

long TNativeObject::GetInfo() {
  IInitDoneBase* face = &Object->InitDone;
  return face->Table->GetInfo(face);
}

void TNativeObject::Done() {
  DoneCalled = true;
  IInitDoneBase* face = &Object->InitDone;
  face->Table->Done(face);
}

void TNativeObject::SetLocale(std::u16string_view locale) {
  // This terminated copy lives until the method returns; an add-in that needs the text later must
  // copy it.
  const std::u16string text(locale);
  // With 8-byte pointers this interface lies 16 bytes into the object, and that address is the
  // self its slot expects.
  LocaleBase* face = &Object->Locale;
  face->Table->SetLocale(face, text.c_str());
}

void TNativeObject::SetUserInterfaceLanguageCode(std::u16string_view code) {
  const std::u16string text(code);
  UserLanguageBase* face = &Object->UserLanguage;
  face->Table->SetUserInterfaceLanguageCode(face, text.c_str());
}

std::optional<std::u16string> TNativeObject::TakeName(const WCHAR_T* name) {
  // Null means no name and nothing to free, while an empty name is copied and its buffer freed
  // like any other.
  if (!name) return std::nullopt;
  // Copied before the Free below, as name points into the buffer being released.
  std::u16string copy(Utf16View(name));
  void* buffer = const_cast<WCHAR_T*>(name);
  Memory.Free(&buffer);  // the add-in allocated it with AllocMemory (or the manager records why not)
  return copy;
}

std::optional<std::u16string> TNativeObject::RegisterExtensionAs() {
  WCHAR_T* name = nullptr;
  if (!Language()->Table->RegisterExtensionAs(Language(), &name)) {
    // A refused call may still have set a name; taking it frees the buffer, and the copy is
    // dropped.
    TakeName(name);
    return std::nullopt;
  }
  return TakeName(name);
}

long TNativeObject::PropCount() { return Language()->Table->GetNProps(Language()); }

long TNativeObject::FindProp(std::u16string_view name) {
  const std::u16string text(name);
  return Language()->Table->FindProp(Language(), text.c_str());
}

std::optional<std::u16string> TNativeObject::PropName(long number, long alias) {
  return TakeName(Language()->Table->GetPropName(Language(), number, alias));
}

bool TNativeObject::GetProp(long number, THostValue& out) {
  tVariant value;
  // Zero is VTYPE_EMPTY, so an add-in that answers false without writing anything leaves a value
  // that reads as EMPTY.
  std::memset(&value, 0, sizeof value);
  const bool done = Language()->Table->GetPropVal(Language(), number, &value);
  // Taken whatever the answer was, so a string written by a failing call is freed too; out is
  // overwritten in both cases.
  out = TakeVariant(value, Memory);
  return done;
}

bool TNativeObject::SetProp(long number, const THostValue& value) {
  tVariant in;
  // False here means the add-in was never called, which the caller cannot tell from a refusal by
  // the add-in.
  if (!PutVariant(value, in, Memory)) return false;
  const bool done = Language()->Table->SetPropVal(Language(), number, &in);
  // Called to release the string PutVariant allocated; the value read back is discarded.
  TakeVariant(in, Memory);
  return done;
}

bool TNativeObject::IsPropReadable(long number) {
  return Language()->Table->IsPropReadable(Language(), number);
}

bool TNativeObject::IsPropWritable(long number) {
  return Language()->Table->IsPropWritable(Language(), number);
}

long TNativeObject::MethodCount() { return Language()->Table->GetNMethods(Language()); }

long TNativeObject::FindMethod(std::u16string_view name) {
  const std::u16string text(name);
  return Language()->Table->FindMethod(Language(), text.c_str());
}

std::optional<std::u16string> TNativeObject::MethodName(long number, long alias) {
  return TakeName(Language()->Table->GetMethodName(Language(), number, alias));
}

long TNativeObject::ParamCount(long method) {
  return Language()->Table->GetNParams(Language(), method);
}

bool TNativeObject::ParamDefault(long method, long param, THostValue& out) {
  tVariant value;
  std::memset(&value, 0, sizeof value);
  const bool has = Language()->Table->GetParamDefValue(Language(), method, param, &value);
  // As in GetProp, out is replaced even when there is no default, and becomes EMPTY if the add-in
  // wrote nothing.
  out = TakeVariant(value, Memory);
  return has;
}

bool TNativeObject::HasRetVal(long method) { return Language()->Table->HasRetVal(Language(), method); }

// Shared body of both call forms: a null result selects CallAsProc, otherwise CallAsFunc gets a
// zeroed variant for its return value.
bool TNativeObject::Call(long method, THostValue* result, std::vector<THostValue>& params) {
  std::vector<tVariant> array(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) PutVariant(params[i], array[i], Memory);
  // A call without parameters passes a null array and a count of 0.
  tVariant* first = array.empty() ? nullptr : array.data();
  const long count = static_cast<long>(array.size());
  bool done;
  if (result) {
    tVariant out;
    std::memset(&out, 0, sizeof out);
    done = Language()->Table->CallAsFunc(Language(), method, &out, first, count);
    *result = TakeVariant(out, Memory);
  } else {
    done = Language()->Table->CallAsProc(Language(), method, first, count);
  }
  // Runs on failure as well, because it both frees the parameter strings and copies back what the
  // add-in changed.
  for (std::size_t i = 0; i < params.size(); ++i) params[i] = TakeVariant(array[i], Memory);
  return done;
}

bool TNativeObject::CallAsProc(long method, std::vector<THostValue>& params) {
  return Call(method, nullptr, params);
}

bool TNativeObject::CallAsFunc(long method, THostValue& result, std::vector<THostValue>& params) {
  return Call(method, &result, params);
}

long TNativeObject::Destroy() {
  if (!Object) return 0;
  IComponentBase* object = Object;
  // The export gets the address of a local copy, so whether it nulled the pointer can be recorded
  // without touching Object.
  const long answer = DestroyFunction(&object);
  DestroyNulled = object == nullptr;
  // Cleared whatever the answer, so destruction is not retried: a second Destroy returns 0 without
  // calling the library.
  Object = nullptr;
  return answer;
}

}  // namespace HostNative
