// Everything an add-in hands back to the platform (names, return values, property values,
// defaults, output parameters) lives in buffers from the platform's AllocMemory and is freed by
// the platform with FreeMemory. These helpers make such buffers and fill tVariants with them.
#pragma once

#include <cstdint>
#include <string_view>

#include "NativeApi.h"

namespace NativeApi {

// The two calls of the platform's memory manager, through their slots.
bool AllocMemory(IMemoryManager* memory, void** out, unsigned long bytes);
void FreeMemory(IMemoryManager* memory, void** buffer);

// Owns one buffer from AllocMemory until Release() hands it on; frees it otherwise.
class TPlatformBuffer {
 public:
  TPlatformBuffer() = default;
  // Allocates `bytes`; empty (Get() == nullptr) when there is no manager or it refuses.
  TPlatformBuffer(IMemoryManager* memory, unsigned long bytes);
  TPlatformBuffer(const TPlatformBuffer&) = delete;
  TPlatformBuffer& operator=(const TPlatformBuffer&) = delete;
  TPlatformBuffer(TPlatformBuffer&& other) noexcept;
  TPlatformBuffer& operator=(TPlatformBuffer&& other) noexcept;
  ~TPlatformBuffer();

  void* Get() const { return Data; }
  explicit operator bool() const { return Data != nullptr; }
  void* Release();
  void Reset();

 private:
  IMemoryManager* Memory = nullptr;
  void* Data = nullptr;
};

// A terminated copy of `text` in a platform buffer; null when it cannot be had.
WCHAR_T* AllocWideString(IMemoryManager* memory, std::u16string_view text);

// Frees a string or blob a variant holds (through FreeMemory) and leaves it VTYPE_EMPTY.
void ClearVariant(tVariant& value, IMemoryManager* memory);

// Setters: each frees what the variant held first. The string setters allocate through the
// manager and answer false (the variant left empty) when it refuses.
void SetEmpty(tVariant& value, IMemoryManager* memory);
void SetInt(tVariant& value, IMemoryManager* memory, int32_t number);
void SetDouble(tVariant& value, IMemoryManager* memory, double number);
void SetBool(tVariant& value, IMemoryManager* memory, bool flag);
bool SetWideString(tVariant& value, IMemoryManager* memory, std::u16string_view text);
bool SetNarrowString(tVariant& value, IMemoryManager* memory, std::string_view text);

// The text of a VTYPE_PWSTR variant (empty for any other type).
std::u16string_view WideStringOf(const tVariant& value);

}  // namespace NativeApi
