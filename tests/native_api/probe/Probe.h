// The probe add-in's object: a small Native API class for the stand-in's tests, not a product.
//   properties  0 Weight/Вес (number, read-write)   1 Text/Текст (string, read-write)
//               2 StartLog/ЖурналЗапуска (string, read only: the start calls in their order)
//   methods     0 Sum/Сумма(a, b = 10) → a + b
//               1 RaiseLater/СобытиеПозже(delay ms, count = 1): an AddError now, then `count`
//                 events "Probe"/"Tick"/"1".."N" from a worker thread after the delay
//               2 Double/Удвоить(x): x written back doubled (a number times two, a string twice)
//               3 Misbehave/Нарушить(kind): 1 frees a foreign buffer, 2 frees one buffer twice,
//                 3 allocates a buffer and keeps it (a leak)
// Init sets the event buffer depth to kProbeEventDepth. Done ends the worker before it returns.
#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "NativeApi.h"
#include "NativeApiObject.h"

namespace Probe {

inline constexpr long kProbeEventDepth = 4;

class TProbe {
 public:
  TProbe();
  ~TProbe();
  NativeApi::IComponentBase* Interfaces();

  bool Init(void* connection);
  bool SetMemManager(void* memory);
  void Done();
  void SetLocale(const NativeApi::WCHAR_T* locale);
  void SetLanguage(const NativeApi::WCHAR_T* code);

  bool RegisterExtensionAs(NativeApi::WCHAR_T** name);
  long FindProp(const NativeApi::WCHAR_T* name) const;
  const NativeApi::WCHAR_T* PropName(long number, long alias);
  bool GetProp(long number, NativeApi::tVariant* value);
  bool SetProp(long number, NativeApi::tVariant* value);
  long FindMethod(const NativeApi::WCHAR_T* name) const;
  const NativeApi::WCHAR_T* MethodName(long number, long alias);
  long ParamCount(long method) const;
  bool ParamDefault(long method, long param, NativeApi::tVariant* value);
  bool HasRetVal(long method) const;
  bool Call(long method, NativeApi::tVariant* result, NativeApi::tVariant* params, long count);

 private:
  void StopWorker();
  void RaiseLater(long delayMs, long count);
  bool Misbehave(long kind);

  NativeApi::TComponentFace<TProbe> Face;
  NativeApi::IAddInDefBaseEx* Connection = nullptr;
  NativeApi::IMemoryManager* Memory = nullptr;
  int32_t Weight = 0;
  std::u16string Text;
  std::u16string StartLog;
  std::thread Worker;
};

}  // namespace Probe
