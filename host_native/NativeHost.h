// The platform's side of loading a Native API library, for the tests: the library opened as the
// platform opens it, its five exports looked up by name, capabilities offered, objects made and
// started in a chosen order, and one memory manager for all of them that counts every buffer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HostConnection.h"
#include "HostMemory.h"
#include "NativeApi.h"
#include "NativeLibrary.h"
#include "NativeObject.h"

namespace HostNative {

struct TExports {
  NativeApi::TGetClassNames GetClassNames = nullptr;
  NativeApi::TGetClassObject GetClassObject = nullptr;
  NativeApi::TDestroyObject DestroyObject = nullptr;
  NativeApi::TSetPlatformCapabilities SetPlatformCapabilities = nullptr;
  NativeApi::TGetAttachType GetAttachType = nullptr;
};

// The platform's order of setMemManager and Init is not documented: both are played.
enum class TInitOrder { MemoryThenInit, InitThenMemory };

struct TObjectOptions {
  TInitOrder Order = TInitOrder::MemoryThenInit;
  std::optional<std::u16string> Locale = NATIVE_API_WINDOWS ? u"rus_RUS" : u"ru_RU";
  std::optional<std::u16string> LanguageCode = u"ru";  // nullopt: the call never comes
  TPlatformInfoSettings Info;
};

// What starting an object answered.
struct TStartAnswers {
  bool MemManager = false;
  bool Init = false;
  long Info = 0;
};

class TNativeHost {
 public:
  TNativeHost() = default;
  TNativeHost(const TNativeHost&) = delete;
  TNativeHost& operator=(const TNativeHost&) = delete;
  // Reports on stderr what the memory manager holds against the library (leaks, faults). The
  // host's objects must be gone first: they are the library's.
  ~TNativeHost();

  // Opens the library and looks up the five exports; false with Error() when any is missing.
  bool Load(const std::string& path);
  const std::string& Error() const { return LastError; }
  const TExports& Exports() const { return Functions; }
  THostMemory& Memory() { return Manager; }

  // SetPlatformCapabilities(offered); the answer is the level objects' connections then offer.
  NativeApi::AppCapabilities OfferCapabilities(NativeApi::AppCapabilities offered);
  NativeApi::AttachType AttachType() const;
  // GetClassNames split at '|'.
  std::vector<std::u16string> ClassNames() const;

  // GetClassObject, then setMemManager and Init in the options' order, the locale calls the
  // options name, and GetInfo. Null when GetClassObject makes nothing.
  std::unique_ptr<TNativeObject> Create(std::u16string_view className,
                                        const TObjectOptions& options = {},
                                        TStartAnswers* answers = nullptr);

 private:
  THostMemory Manager;       // outlives the library: its report is read after the objects go
  TNativeLibrary Library;
  TExports Functions;
  NativeApi::AppCapabilities Agreed = NativeApi::AppCapabilities::Invalid;
  std::string LastError;
};

}  // namespace HostNative
