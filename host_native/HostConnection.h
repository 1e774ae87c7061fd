// The connection the stand-in gives an add-in's Init: IAddInDefBaseEx, as the platform plays it.
//
// Threads: the object is made on the script's thread. AddError, ExternalEvent, the status line
// and the buffer calls may come from any thread; each takes the lock. Events wait in the event
// buffer until the script's thread takes them (WaitForEvent, DeliverPending), in the order they
// came. The buffer holds GetEventBufferDepth() events (1 at first, as on the platform); an event
// that finds it full is dropped and counted, and its ExternalEvent answers false.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Face.h"
#include "NativeApi.h"

namespace HostNative {

struct TAddErrorRecord {
  unsigned short Code;
  std::u16string Source, Text;
  long Scode;
  std::thread::id Thread;
};

struct TEventRecord {
  std::u16string Source, Message, Data;
  std::thread::id Thread;      // the thread that called ExternalEvent
  bool FromScriptThread;
  std::thread::id DeliveredOn;  // the thread it was delivered to (the script's)
};

struct TStatusRecord {
  bool Reset;  // ResetStatusLine; otherwise SetStatusLine with Text
  std::u16string Text;
};

struct TPlatformInfoSettings {
  std::u16string AppVersion = u"8.3.24.1000";
  std::u16string UserAgent = u"host_native";
  NativeApi::PlatformAppType AppType = NativeApi::PlatformAppType::ThinClient;
};

class THostConnection {
 public:
  explicit THostConnection(TPlatformInfoSettings info = {});
  THostConnection(const THostConnection&) = delete;
  THostConnection& operator=(const THostConnection&) = delete;

  NativeApi::IAddInDefBaseEx* Interface() { return &Face.Face; }
  // The capability level agreed with SetPlatformCapabilities: GetInterface answers only from 1.
  void SetCapabilities(NativeApi::AppCapabilities level);

  // The next buffered event, delivered on the calling (script) thread; none by the deadline.
  std::optional<TEventRecord> WaitForEvent(std::chrono::milliseconds timeout);
  // Delivers every buffered event now, in order; answers how many.
  std::size_t DeliverPending();

  std::vector<TEventRecord> Delivered() const;
  std::size_t Buffered() const;
  std::size_t Dropped() const;
  std::vector<TAddErrorRecord> Errors() const;
  std::vector<TStatusRecord> StatusLine() const;
  std::size_t ReadWriteCalls() const;
  long Depth() const;
  std::thread::id ScriptThread() const { return Script; }

  // What the slots do.
  bool AddError(unsigned short code, const NativeApi::WCHAR_T* source,
                const NativeApi::WCHAR_T* text, long scode);
  bool ExternalEvent(const NativeApi::WCHAR_T* source, const NativeApi::WCHAR_T* message,
                     const NativeApi::WCHAR_T* data);
  bool SetDepth(long depth);
  void CleanBuffer();
  bool SetStatus(const NativeApi::WCHAR_T* text);
  void ResetStatus();
  bool CountReadWrite();  // Read and Write: the stand-in has no storage, both answer false
  void* GetInterface(int id);
  const NativeApi::AppInfo* PlatformInfo() const { return &Info; }

 private:
  TEventRecord Deliver(std::unique_lock<std::mutex>& held);

  TFace<NativeApi::IAddInDefBaseEx, THostConnection> Face;
  TFace<NativeApi::IPlatformInfo, THostConnection> InfoFace;
  TPlatformInfoSettings InfoSettings;
  NativeApi::AppInfo Info{};
  std::thread::id Script;

  mutable std::mutex Lock;
  std::condition_variable EventCame;
  NativeApi::AppCapabilities Capabilities = NativeApi::AppCapabilities::Invalid;
  long BufferDepth = 1;
  std::deque<TEventRecord> Buffer;
  std::vector<TEventRecord> DeliveredList;
  std::size_t DroppedCount = 0;
  std::vector<TAddErrorRecord> ErrorList;
  std::vector<TStatusRecord> StatusList;
  std::size_t ReadWriteCount = 0;
};

}  // namespace HostNative
