/*
 * Serves an add-in's memory calls from the C heap and keeps books on them. Allocate enters each
 * buffer with its size in Live; Free moves its address to Freed, or notes a fault when the pointer
 * is not a live one. The getters read these books under the same lock.
 */
#include "HostMemory.h"

#include <cstdlib>

namespace HostNative {
namespace {

using NativeApi::IMemoryManager;

void NATIVE_API_CALL NeverCalled(void*) {}

bool NATIVE_API_CALL SlotAlloc(IMemoryManager* self, void** out, unsigned long bytes) {
  return OwnerOf<THostMemory>(self).Allocate(out, bytes);
}

void NATIVE_API_CALL SlotFree(IMemoryManager* self, void** buffer) {
  OwnerOf<THostMemory>(self).Free(buffer);
}

NativeApi::TMemoryManagerTable MakeTable() {
  NativeApi::TMemoryManagerTable table{};
  for (auto& slot : table.Destructor) slot = NeverCalled;
  table.AllocMemory = SlotAlloc;
  table.FreeMemory = SlotFree;
  return table;
}

const NativeApi::TMemoryManagerTable kTable = MakeTable();

}  // namespace

THostMemory::THostMemory() : Face{{&kTable}, this} {}

// Releases what was never freed. No lock is taken, so no other call may still be running.
THostMemory::~THostMemory() {
  for (auto& [buffer, bytes] : Live) std::free(buffer);
}

// A request for 0 bytes gets a real one-byte buffer, because malloc(0) may answer null, but it is
// booked as 0 bytes.
bool THostMemory::Allocate(void** out, unsigned long bytes) {
  if (!out) return false;
  *out = std::malloc(bytes ? bytes : 1);
  if (!*out) return false;
  std::lock_guard<std::mutex> guard(Lock);
  Live.emplace(*out, bytes);
  // The heap can reuse an address, so it leaves Freed on becoming live: an address is in one of
  // the two at most.
  Freed.erase(*out);
  ++AllocationCount;
  return true;
}

void THostMemory::Free(void** buffer) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!buffer) {
    FaultList.push_back({TMemoryFaultKind::NullPointer, buffer});
    return;
  }
  if (!*buffer) return;  // like free(nullptr): nothing to do
  auto found = Live.find(*buffer);
  if (found == Live.end()) {
    // A successful Free nulls the caller's pointer, so FreedTwice shows up through another copy of
    // it, found in Freed. An address in neither book is ForeignBuffer.
    const bool twice = Freed.count(*buffer) != 0;
    FaultList.push_back({twice ? TMemoryFaultKind::FreedTwice : TMemoryFaultKind::ForeignBuffer, *buffer});
    return;  // refused: freeing it would corrupt the heap
  }
  // Release and bookkeeping share one lock: a thread that gets this address from malloc right away
  // can enter it in Live only after the old entry is gone.
  std::free(found->first);
  Freed.insert(found->first);
  Live.erase(found);
  ++FreeCount;
  *buffer = nullptr;
}

std::size_t THostMemory::Allocations() const {
  std::lock_guard<std::mutex> guard(Lock);
  return AllocationCount;
}

std::size_t THostMemory::Frees() const {
  std::lock_guard<std::mutex> guard(Lock);
  return FreeCount;
}

std::size_t THostMemory::Outstanding() const {
  std::lock_guard<std::mutex> guard(Lock);
  return Live.size();
}

std::size_t THostMemory::OutstandingBytes() const {
  std::lock_guard<std::mutex> guard(Lock);
  std::size_t total = 0;
  for (const auto& entry : Live) total += entry.second;
  return total;
}

std::vector<TMemoryFault> THostMemory::Faults() const {
  std::lock_guard<std::mutex> guard(Lock);
  return FaultList;
}

bool THostMemory::Owns(const void* buffer) const {
  std::lock_guard<std::mutex> guard(Lock);
  return Live.count(const_cast<void*>(buffer)) != 0;
}

// Must not hold Lock itself, since each getter takes it and a std::mutex cannot be locked twice by
// one thread.
std::string THostMemory::Report() const {
  return std::to_string(Allocations()) + " allocations, " + std::to_string(Frees()) + " frees, " +
         std::to_string(Outstanding()) + " outstanding (" + std::to_string(OutstandingBytes()) +
         " bytes), " + std::to_string(Faults().size()) + " faults";
}

const char* FaultName(TMemoryFaultKind kind) {
  switch (kind) {
    case TMemoryFaultKind::ForeignBuffer: return "a buffer the manager did not allocate";
    case TMemoryFaultKind::FreedTwice: return "a buffer already freed";
    case TMemoryFaultKind::NullPointer: return "a null pointer";
  }
  return "unknown";
}

}  // namespace HostNative
