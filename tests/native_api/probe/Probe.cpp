/*
 * Implements a scriptable object whose properties and methods are found by name, then used by
 * number, with values passed in tVariant. SetMemManager and Init may come in either order; they
 * store the memory manager behind the strings handed out and the connection that takes errors and
 * events. The start calls and Done add to a log that can be read as a property. One method starts
 * a worker thread that sends events through the connection, and Done joins it before the
 * connection is dropped. Another method misuses the memory manager on request.
 */
#include "Probe.h"

#include <chrono>
#include <cstring>

#include "NativeApiMemory.h"
#include "NativeApiText.h"

namespace Probe {

using namespace NativeApi;

namespace {

struct TName {
  const char16_t* English;
  const char16_t* Russian;
};

// The position in the table is the number the platform uses, and GetProp and SetProp switch on it,
// so reordering entries changes what each name reaches.
const TName kProps[] = {{u"Weight", u"Вес"}, {u"Text", u"Текст"}, {u"StartLog", u"ЖурналЗапуска"}};
const TName kMethods[] = {{u"Sum", u"Сумма"}, {u"RaiseLater", u"СобытиеПозже"},
                          {u"Double", u"Удвоить"}, {u"Misbehave", u"Нарушить"}};
// kParams and kReturns run parallel to kMethods. A new method needs an entry in all three, a case
// in Call, and a new bound in ParamCount and HasRetVal, which compare with a literal 4.
const long kParams[] = {2, 2, 1, 1};
const bool kReturns[] = {true, false, false, false};

// Capital and small letters are 32 apart both in A–Z and in А–Я. Ё lies outside that Cyrillic run
// and has a different distance, so it needs its own line.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c >= u'А' && c <= u'Я') return c + 32;
  if (c == u'Ё') return u'ё';
  return c;
}

// Equal lengths are checked first, since the loop indexes b by the size of a.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

template <std::size_t N>
long Find(const TName (&table)[N], const WCHAR_T* name) {
  // A null name becomes an empty view, which matches no entry, so the result is -1.
  const std::u16string_view wanted = Utf16View(name);
  for (std::size_t i = 0; i < N; ++i)
    if (SameName(wanted, table[i].English) || SameName(wanted, table[i].Russian)) return static_cast<long>(i);
  return -1;
}

template <std::size_t N>
const char16_t* NameIn(const TName (&table)[N], long number, long alias) {
  // The range check must precede the indexing, as number comes straight from the caller. An alias
  // other than kAliasRussian gets the English name.
  if (number < 0 || number >= static_cast<long>(N)) return nullptr;
  return alias == kAliasRussian ? table[number].Russian : table[number].English;
}

// A number from the script may arrive as any numeric type.
bool ToNumber(const tVariant& v, double& out) {
  switch (v.vt) {
    case VTYPE_I1: out = v.i8Val; return true;
    case VTYPE_I2: out = v.shortVal; return true;
    case VTYPE_I4: case VTYPE_INT: out = v.lVal; return true;
    case VTYPE_I8: out = static_cast<double>(v.llVal); return true;
    case VTYPE_UI1: out = v.ui8Val; return true;
    case VTYPE_UI2: out = v.ushortVal; return true;
    case VTYPE_UI4: case VTYPE_UINT: out = v.ulVal; return true;
    case VTYPE_R4: out = v.fltVal; return true;
    case VTYPE_R8: out = v.dblVal; return true;
    // A boolean lands here too, which is why Double refuses true; out is left untouched.
    default: return false;
  }
}

}  // namespace

// Covers an object destroyed without Done: destroying a std::thread that is still joinable ends
// the process.
TProbe::~TProbe() { StopWorker(); }

bool TProbe::Init(void* connection) {
  Connection = static_cast<IAddInDefBaseEx*>(connection);
  if (!Connection) return false;
  // If the memory manager came first, it is logged here; otherwise SetMemManager logs it later.
  // The two orders give "memory,init" and "init,memory".
  StartLog += Memory ? u"memory,init" : u"init";
  IAddInDefBase* base = AsBase(Connection);
  return base->Table->SetEventBufferDepth(base, kProbeEventDepth);
}

bool TProbe::SetMemManager(void* memory) {
  Memory = static_cast<IMemoryManager*>(memory);
  if (Connection) StartLog += u",memory";
  return Memory != nullptr;
}

void TProbe::Done() {
  // This waits for the whole delay and all remaining events, not just for the current one.
  StopWorker();  // no event after Done has returned
  StartLog += u",done";
  Connection = nullptr;
}

void TProbe::SetLocale(const WCHAR_T* locale) { StartLog += u",locale:" + std::u16string(Utf16View(locale)); }

void TProbe::SetLanguage(const WCHAR_T* code) { StartLog += u",language:" + std::u16string(Utf16View(code)); }

bool TProbe::RegisterExtensionAs(WCHAR_T** name) {
  *name = AllocWideString(Memory, u"Probe");
  return *name != nullptr;
}

long TProbe::FindProp(const WCHAR_T* name) const { return Find(kProps, name); }

const WCHAR_T* TProbe::PropName(long number, long alias) {
  const char16_t* name = NameIn(kProps, number, alias);
  return name ? AllocWideString(Memory, name) : nullptr;
}

bool TProbe::GetProp(long number, tVariant* value) {
  switch (number) {
    case 0: SetInt(*value, Memory, Weight); return true;
    case 1: return SetWideString(*value, Memory, Text);
    case 2: return SetWideString(*value, Memory, StartLog);
    default: return false;
  }
}

// StartLog, number 2, matches neither branch and so stays read only. A fraction is cut off: 7.9 is
// stored as 7.
bool TProbe::SetProp(long number, tVariant* value) {
  double number_value = 0;
  if (number == 0 && ToNumber(*value, number_value)) {
    Weight = static_cast<int32_t>(number_value);
    return true;
  }
  if (number == 1 && value->vt == VTYPE_PWSTR) {
    Text = std::u16string(WideStringOf(*value));
    return true;
  }
  return false;
}

long TProbe::FindMethod(const WCHAR_T* name) const { return Find(kMethods, name); }

const WCHAR_T* TProbe::MethodName(long number, long alias) {
  const char16_t* name = NameIn(kMethods, number, alias);
  return name ? AllocWideString(Memory, name) : nullptr;
}

long TProbe::ParamCount(long method) const {
  return method >= 0 && method < 4 ? kParams[method] : 0;
}

// False tells the caller that the parameter has no default and must be supplied. Parameters count
// from 0, so param 1 is the second.
bool TProbe::ParamDefault(long method, long param, tVariant* value) {
  if ((method == 0 || method == 1) && param == 1) {  // Sum's b = 10, RaiseLater's count = 1
    SetInt(*value, Memory, method == 0 ? 10 : 1);
    return true;
  }
  return false;
}

bool TProbe::HasRetVal(long method) const { return method >= 0 && method < 4 && kReturns[method]; }

bool TProbe::Call(long method, tVariant* result, tVariant* params, long count) {
  double a = 0, b = 0;
  switch (method) {
    case 0:
      if (!result || count != 2 || !ToNumber(params[0], a) || !ToNumber(params[1], b)) return false;
      SetDouble(*result, Memory, a + b);
      return true;
    case 1:
      if (!Connection || count != 2 || !ToNumber(params[0], a) || !ToNumber(params[1], b)) return false;
      RaiseLater(static_cast<long>(a), static_cast<long>(b));
      return true;
    case 2:
      if (count != 1) return false;
      if (ToNumber(params[0], a)) {
        SetDouble(params[0], Memory, a * 2);  // frees nothing: a number holds no buffer
        return true;
      }
      if (params[0].vt == VTYPE_PWSTR) {
        // The doubled text is built in full before SetWideString, because params[0] still points
        // into the buffer that call frees.
        const std::u16string twice = std::u16string(WideStringOf(params[0])) + std::u16string(WideStringOf(params[0]));
        return SetWideString(params[0], Memory, twice);  // frees the platform's buffer first
      }
      return false;
    case 3:
      return Memory && count == 1 && ToNumber(params[0], a) && Misbehave(static_cast<long>(a));
    default:
      return false;
  }
}

void TProbe::RaiseLater(long delayMs, long count) {
  IAddInDefBase* base = AsBase(Connection);
  base->Table->AddError(base, 1006, u"Probe", u"Событие будет позже", 0);  // on the caller's thread
  // Assigning to a std::thread that is still joinable ends the process, so an earlier run is
  // waited out first.
  StopWorker();
  // The worker gets its own copy of base and never reads Connection. The delay passes once, before
  // the first event; a count of 0 sends none.
  Worker = std::thread([base, delayMs, count] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    std::u16string source = u"Probe", message = u"Tick";
    for (long i = 1; i <= count; ++i) {
      std::u16string data = Utf16FromUtf8(std::to_string(i));
      base->Table->ExternalEvent(base, source.data(), message.data(), data.data());
    }
  });
}

bool TProbe::Misbehave(long kind) {
  static char16_t foreign[4] = u"abc";
  void* buffer = nullptr;
  switch (kind) {
    case 1:
      buffer = foreign;
      Memory->Table->FreeMemory(Memory, &buffer);
      return true;
    case 2:
      if (!AllocMemory(Memory, &buffer, 16)) return false;
      {
        // FreeMemory sets the pointer it is given to null, so a second call with buffer would be a
        // harmless null free. The copy keeps the old address and makes it a real double free.
        void* copy = buffer;
        Memory->Table->FreeMemory(Memory, &buffer);
        Memory->Table->FreeMemory(Memory, &copy);
      }
      return true;
    case 3:
      return AllocMemory(Memory, &buffer, 24);  // kept: a leak the platform should see
    default:
      return false;
  }
}

void TProbe::StopWorker() {
  // Joining a thread that never started or was already joined throws, so the check lets Done, the
  // destructor and RaiseLater all call this.
  if (Worker.joinable()) Worker.join();
}

}  // namespace Probe
