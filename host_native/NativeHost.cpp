/*
 * Opens an add-in library, resolves its exports and creates started objects that share one memory
 * manager. Load must succeed before the other calls, which go through the resolved pointers
 * without checking them. OfferCapabilities stores the library's answer, and Create hands that
 * level to each new object, so the offer belongs before the first Create.
 */
#include "NativeHost.h"

#include <cstdio>

namespace HostNative {

using namespace NativeApi;

namespace {

// Appends a missing name to error instead of stopping, so Load can list them together, as in
// "GetClassNames, GetAttachType".
template <class Function>
bool Resolve(const TNativeLibrary& library, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(library.Symbol(name));
  if (!out) error += std::string(error.empty() ? "" : ", ") + name;
  return out != nullptr;
}

}  // namespace

TNativeHost::~TNativeHost() {
  // Runs before the members are destroyed, so the manager can still be read; balanced counts print
  // nothing.
  if (Manager.Outstanding() != 0 || !Manager.Faults().empty())
    std::fprintf(stderr, "host_native: the memory manager at the end: %s\n", Manager.Report().c_str());
}

bool TNativeHost::Load(const std::string& path) {
  // Drops the addresses of a previously loaded library, which Open is about to close.
  Functions = {};
  if (!Library.Open(path)) {
    LastError = path + ": " + Library.Error();
    return false;
  }
  std::string missing;
  Resolve(Library, "GetClassNames", Functions.GetClassNames, missing);
  Resolve(Library, "GetClassObject", Functions.GetClassObject, missing);
  Resolve(Library, "DestroyObject", Functions.DestroyObject, missing);
  Resolve(Library, "SetPlatformCapabilities", Functions.SetPlatformCapabilities, missing);
  Resolve(Library, "GetAttachType", Functions.GetAttachType, missing);
  if (!missing.empty()) {
    LastError = path + ": no export " + missing;
    return false;
  }
  return true;
}

AppCapabilities TNativeHost::OfferCapabilities(AppCapabilities offered) {
  // Objects that already exist keep the level they were constructed with.
  Agreed = Functions.SetPlatformCapabilities(offered);
  return Agreed;
}

AttachType TNativeHost::AttachType() const { return Functions.GetAttachType(); }

std::vector<std::u16string> TNativeHost::ClassNames() const {
  std::vector<std::u16string> names;
  const WCHAR_T* text = Functions.GetClassNames();  // static storage: never freed
  std::u16string current;
  for (; text && *text; ++text) {
    if (*text == u'|') {
      names.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before the next name.
      current.clear();
    } else {
      current.push_back(*text);
    }
  }
  // Adds the last name, which no '|' follows: "A|B" gives two names, "A|" gives "A" and an empty
  // one, and null or empty text gives none.
  if (!current.empty() || !names.empty()) names.push_back(std::move(current));
  return names;
}

std::unique_ptr<TNativeObject> TNativeHost::Create(std::u16string_view className,
                                                   const TObjectOptions& options,
                                                   TStartAnswers* answers) {
  // A view need not end in a terminator, but the export receives a plain pointer.
  const std::u16string name(className);
  IComponentBase* raw = nullptr;
  if (Functions.GetClassObject(name.c_str(), &raw) == 0 || !raw) return nullptr;
  // From here the object is destroyed through the library's export on any exit. It keeps a
  // reference to Manager, so it must not outlive this host.
  auto object = std::make_unique<TNativeObject>(raw, Functions.DestroyObject, Manager,
                                                options.Info, Agreed);
  // A false answer from either call does not stop the start; the object is still returned, and the
  // caller learns of it through answers.
  TStartAnswers got;
  if (options.Order == TInitOrder::MemoryThenInit) {
    got.MemManager = object->SetMemManager();
    got.Init = object->Init();
  } else {
    got.Init = object->Init();
    got.MemManager = object->SetMemManager();
  }
  if (options.Locale) object->SetLocale(*options.Locale);
  if (options.LanguageCode) object->SetUserInterfaceLanguageCode(*options.LanguageCode);
  got.Info = object->GetInfo();
  if (answers) *answers = got;
  return object;
}

}  // namespace HostNative
