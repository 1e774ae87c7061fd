// One add-in object as the platform holds it. Every call goes through the object's vtable
// pointers at 0, P, 2P, 3P and their tables' slots for this ABI (NativeApi.h), never through a
// C++ virtual call. Names and values the add-in hands back are copied and then freed through
// the host's memory manager. All calls are made on the script's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HostConnection.h"
#include "HostMemory.h"
#include "HostValue.h"
#include "NativeApi.h"

namespace HostNative {

class TNativeObject {
 public:
  TNativeObject(NativeApi::IComponentBase* object, NativeApi::TDestroyObject destroy,
                THostMemory& memory, TPlatformInfoSettings info, NativeApi::AppCapabilities level);
  TNativeObject(const TNativeObject&) = delete;
  TNativeObject& operator=(const TNativeObject&) = delete;
  ~TNativeObject();  // Done (if Init came and Done did not), then DestroyObject

  NativeApi::IComponentBase* Raw() const { return Object; }
  THostConnection& Connection() { return Link; }

  // IInitDoneBase.
  bool Init();
  bool SetMemManager();
  long GetInfo();
  void Done();
  // LocaleBase, UserLanguageBase.
  void SetLocale(std::u16string_view locale);
  void SetUserInterfaceLanguageCode(std::u16string_view code);

  // ILanguageExtenderBase. A name the add-in gives is returned copied (nullopt for null).
  std::optional<std::u16string> RegisterExtensionAs();
  long PropCount();
  long FindProp(std::u16string_view name);
  std::optional<std::u16string> PropName(long number, long alias);
  bool GetProp(long number, THostValue& out);
  bool SetProp(long number, const THostValue& value);
  bool IsPropReadable(long number);
  bool IsPropWritable(long number);
  long MethodCount();
  long FindMethod(std::u16string_view name);
  std::optional<std::u16string> MethodName(long number, long alias);
  long ParamCount(long method);
  bool ParamDefault(long method, long param, THostValue& out);
  bool HasRetVal(long method);
  // Parameters are passed as one tVariant array and read back (output parameters).
  bool CallAsProc(long method, std::vector<THostValue>& params);
  bool CallAsFunc(long method, THostValue& result, std::vector<THostValue>& params);

  // DestroyObject; its answer (0 = done). The object pointer is gone afterwards.
  long Destroy();
  bool NulledByDestroy() const { return DestroyNulled; }

 private:
  NativeApi::ILanguageExtenderBase* Language() { return &Object->LanguageExtender; }
  std::optional<std::u16string> TakeName(const NativeApi::WCHAR_T* name);
  bool Call(long method, THostValue* result, std::vector<THostValue>& params);

  NativeApi::IComponentBase* Object;
  NativeApi::TDestroyObject DestroyFunction;
  THostMemory& Memory;
  THostConnection Link;
  bool InitCalled = false;
  bool DoneCalled = false;
  bool DestroyNulled = false;
};

}  // namespace HostNative
