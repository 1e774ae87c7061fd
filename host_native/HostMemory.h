// The platform's memory manager as the stand-in plays it: every AllocMemory and FreeMemory is
// counted, and a FreeMemory of a buffer it did not hand out, or has already taken back, is
// refused (nothing freed) and recorded as a fault instead of corrupting the heap. What is still
// out when the stand-in ends is a leak. Calls may come from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Face.h"
#include "NativeApi.h"

namespace HostNative {

// NullPointer: FreeMemory given no pointer to a buffer pointer at all (a null buffer is a no-op).
enum class TMemoryFaultKind { ForeignBuffer, FreedTwice, NullPointer };

struct TMemoryFault {
  TMemoryFaultKind Kind;
  const void* Address;
};

class THostMemory {
 public:
  THostMemory();
  THostMemory(const THostMemory&) = delete;
  THostMemory& operator=(const THostMemory&) = delete;
  ~THostMemory();  // frees what is still out (it stays counted as leaked)

  NativeApi::IMemoryManager* Interface() { return &Face.Face; }

  // What the slots do; the stand-in's own code calls them too.
  bool Allocate(void** out, unsigned long bytes);
  void Free(void** buffer);

  std::size_t Allocations() const;
  std::size_t Frees() const;
  std::size_t Outstanding() const;        // allocated and not yet freed: leaks if it stays so
  std::size_t OutstandingBytes() const;
  std::vector<TMemoryFault> Faults() const;
  bool Owns(const void* buffer) const;    // handed out and not yet freed
  // One line: "N allocations, N frees, N outstanding (N bytes), N faults".
  std::string Report() const;

 private:
  TFace<NativeApi::IMemoryManager, THostMemory> Face;
  mutable std::mutex Lock;
  std::unordered_map<void*, std::size_t> Live;
  std::unordered_set<const void*> Freed;
  std::vector<TMemoryFault> FaultList;
  std::size_t AllocationCount = 0;
  std::size_t FreeCount = 0;
};

const char* FaultName(TMemoryFaultKind kind);

}  // namespace HostNative
