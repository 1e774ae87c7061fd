/*
 * Plays the platform's side of an add-in's connection through hand-built function tables. A call
 * through a table lands in a slot function, which finds the THostConnection behind the interface
 * pointer and passes the call on. Texts are copied into records, and events queue in a bounded
 * buffer until WaitForEvent or DeliverPending moves them to the delivered list. One mutex guards
 * the buffer, the records and the counters, as calls may come from several threads.
 */
#include "HostConnection.h"

#include "NativeApiText.h"

namespace HostNative {
namespace {

using namespace NativeApi;

// OwnerOf needs the type the face was built with, IAddInDefBaseEx, to find Self behind the table
// pointer, hence the cast from the base interface.
THostConnection& Owner(IAddInDefBase* self) {
  return OwnerOf<THostConnection>(reinterpret_cast<IAddInDefBaseEx*>(self));  // one object
}

std::u16string Copy(const WCHAR_T* text) { return std::u16string(Utf16View(text)); }

void NATIVE_API_CALL NeverCalled(void*) {}

bool NATIVE_API_CALL SlotAddError(IAddInDefBase* self, unsigned short code, const WCHAR_T* source,
                                  const WCHAR_T* text, long scode) {
  return Owner(self).AddError(code, source, text, scode);
}
bool NATIVE_API_CALL SlotRead(IAddInDefBase* self, WCHAR_T*, tVariant*, long*, WCHAR_T**) {
  return Owner(self).CountReadWrite();
}
bool NATIVE_API_CALL SlotWrite(IAddInDefBase* self, WCHAR_T*, tVariant*) {
  return Owner(self).CountReadWrite();
}
bool NATIVE_API_CALL SlotRegisterProfileAs(IAddInDefBase*, WCHAR_T*) { return true; }
bool NATIVE_API_CALL SlotSetDepth(IAddInDefBase* self, long depth) { return Owner(self).SetDepth(depth); }
long NATIVE_API_CALL SlotGetDepth(IAddInDefBase* self) { return Owner(self).Depth(); }
bool NATIVE_API_CALL SlotExternalEvent(IAddInDefBase* self, WCHAR_T* source, WCHAR_T* message,
                                       WCHAR_T* data) {
  return Owner(self).ExternalEvent(source, message, data);
}
void NATIVE_API_CALL SlotCleanBuffer(IAddInDefBase* self) { Owner(self).CleanBuffer(); }
bool NATIVE_API_CALL SlotSetStatus(IAddInDefBase* self, WCHAR_T* text) { return Owner(self).SetStatus(text); }
void NATIVE_API_CALL SlotResetStatus(IAddInDefBase* self) { Owner(self).ResetStatus(); }
void* NATIVE_API_CALL SlotGetInterface(IAddInDefBaseEx* self, int id) {
  return OwnerOf<THostConnection>(self).GetInterface(id);
}

// self points at InfoFace here, not at Face; its own Self leads to the same connection.
const AppInfo* NATIVE_API_CALL SlotGetPlatformInfo(IPlatformInfo* self) {
  return OwnerOf<THostConnection>(self).PlatformInfo();
}

TAddInDefBaseExTable MakeTable() {
  TAddInDefBaseExTable table{};
  for (auto& slot : table.Base.Destructor) slot = NeverCalled;
  table.Base.AddError = SlotAddError;
  table.Base.Read = SlotRead;
  table.Base.Write = SlotWrite;
  table.Base.RegisterProfileAs = SlotRegisterProfileAs;
  table.Base.SetEventBufferDepth = SlotSetDepth;
  table.Base.GetEventBufferDepth = SlotGetDepth;
  table.Base.ExternalEvent = SlotExternalEvent;
  table.Base.CleanEventBuffer = SlotCleanBuffer;
  table.Base.SetStatusLine = SlotSetStatus;
  table.Base.ResetStatusLine = SlotResetStatus;
  table.GetInterface = SlotGetInterface;
  return table;
}

const TAddInDefBaseExTable kTable = MakeTable();
const TPlatformInfoTable kInfoTable{SlotGetPlatformInfo};

}  // namespace

// Info holds bare pointers, so they are taken from the InfoSettings member after the move, not
// from the parameter, which ends with the constructor. Both faces store this, so the object must
// stay where it was built. The constructing thread counts as the script's.
THostConnection::THostConnection(TPlatformInfoSettings info)
    : Face{{&kTable}, this},
      InfoFace{{&kInfoTable}, this},
      InfoSettings(std::move(info)),
      Script(std::this_thread::get_id()) {
  Info.AppVersion = InfoSettings.AppVersion.c_str();
  Info.UserAgent = InfoSettings.UserAgent.c_str();
  Info.AppType = static_cast<int>(InfoSettings.AppType);
}

void THostConnection::SetCapabilities(AppCapabilities level) {
  std::lock_guard<std::mutex> guard(Lock);
  Capabilities = level;
}

bool THostConnection::AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* text,
                               long scode) {
  std::lock_guard<std::mutex> guard(Lock);
  ErrorList.push_back({code, Copy(source), Copy(text), scode, std::this_thread::get_id()});
  return true;
}

bool THostConnection::ExternalEvent(const WCHAR_T* source, const WCHAR_T* message,
                                    const WCHAR_T* data) {
  std::lock_guard<std::mutex> guard(Lock);
  // With depth 1 and one event waiting, 1 >= 1 refuses the next until the first is delivered or
  // cleaned. Lowering the depth below the current size removes nothing; it only refuses newcomers.
  if (static_cast<long>(Buffer.size()) >= BufferDepth) {
    ++DroppedCount;  // the platform drops what the buffer has no room for
    return false;
  }
  const auto thread = std::this_thread::get_id();
  // The last field, DeliveredOn, stays empty until Deliver fills it.
  Buffer.push_back({Copy(source), Copy(message), Copy(data), thread, thread == Script, {}});
  EventCame.notify_all();
  return true;
}

bool THostConnection::SetDepth(long depth) {
  // A refused depth leaves the old one in force, so the buffer has room for at least one event.
  if (depth < 1) return false;
  std::lock_guard<std::mutex> guard(Lock);
  BufferDepth = depth;
  return true;
}

long THostConnection::Depth() const {
  std::lock_guard<std::mutex> guard(Lock);
  return BufferDepth;
}

// Events cleaned here reach neither the delivered list nor the dropped count.
void THostConnection::CleanBuffer() {
  std::lock_guard<std::mutex> guard(Lock);
  Buffer.clear();
}

bool THostConnection::SetStatus(const WCHAR_T* text) {
  std::lock_guard<std::mutex> guard(Lock);
  StatusList.push_back({false, Copy(text)});
  return true;
}

// A reset is an entry of its own, so StatusLine answers the history of calls, not the text now
// shown.
void THostConnection::ResetStatus() {
  std::lock_guard<std::mutex> guard(Lock);
  StatusList.push_back({true, {}});
}

bool THostConnection::CountReadWrite() {
  std::lock_guard<std::mutex> guard(Lock);
  ++ReadWriteCount;
  return false;
}

void* THostConnection::GetInterface(int id) {
  std::lock_guard<std::mutex> guard(Lock);
  if (static_cast<int>(Capabilities) < 1) return nullptr;
  return id == eIPlatformInfo ? &InfoFace.Face : nullptr;  // no message box in the stand-in
}

// The caller must hold Lock and have checked that Buffer is not empty, as front() on an empty
// deque is undefined. The event is stamped before it is copied, so the list and the caller get the
// same record.
TEventRecord THostConnection::Deliver(std::unique_lock<std::mutex>&) {
  TEventRecord event = std::move(Buffer.front());
  Buffer.pop_front();
  event.DeliveredOn = std::this_thread::get_id();
  DeliveredList.push_back(event);
  return event;
}

std::optional<TEventRecord> THostConnection::WaitForEvent(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> held(Lock);
  // The wait releases Lock, which lets ExternalEvent in, and takes it back before each test. An
  // event already buffered is answered at once, and a wake-up without one goes on waiting.
  if (!EventCame.wait_for(held, timeout, [this] { return !Buffer.empty(); })) return std::nullopt;
  return Deliver(held);
}

// Lock is held for the whole loop, so events from other threads wait until it is done and the
// count is what was buffered at the start.
std::size_t THostConnection::DeliverPending() {
  std::unique_lock<std::mutex> held(Lock);
  std::size_t count = 0;
  for (; !Buffer.empty(); ++count) Deliver(held);
  return count;
}

std::vector<TEventRecord> THostConnection::Delivered() const {
  std::lock_guard<std::mutex> guard(Lock);
  return DeliveredList;
}
std::size_t THostConnection::Buffered() const {
  std::lock_guard<std::mutex> guard(Lock);
  return Buffer.size();
}
std::size_t THostConnection::Dropped() const {
  std::lock_guard<std::mutex> guard(Lock);
  return DroppedCount;
}
std::vector<TAddErrorRecord> THostConnection::Errors() const {
  std::lock_guard<std::mutex> guard(Lock);
  return ErrorList;
}
std::vector<TStatusRecord> THostConnection::StatusLine() const {
  std::lock_guard<std::mutex> guard(Lock);
  return StatusList;
}
std::size_t THostConnection::ReadWriteCalls() const {
  std::lock_guard<std::mutex> guard(Lock);
  return ReadWriteCount;
}

}  // namespace HostNative
