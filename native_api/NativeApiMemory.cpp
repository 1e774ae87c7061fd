#include "NativeApiMemory.h"

#include <cstring>
#include <utility>

namespace NativeApi {

bool AllocMemory(IMemoryManager* memory, void** out, unsigned long bytes) {
  *out = nullptr;
  return memory && memory->Table->AllocMemory(memory, out, bytes) && *out;
}

void FreeMemory(IMemoryManager* memory, void** buffer) {
  if (memory && buffer && *buffer) memory->Table->FreeMemory(memory, buffer);
  if (buffer) *buffer = nullptr;
}

TPlatformBuffer::TPlatformBuffer(IMemoryManager* memory, unsigned long bytes) : Memory(memory) {
  if (!AllocMemory(memory, &Data, bytes)) Data = nullptr;
}

TPlatformBuffer::TPlatformBuffer(TPlatformBuffer&& other) noexcept
    : Memory(other.Memory), Data(std::exchange(other.Data, nullptr)) {}

TPlatformBuffer& TPlatformBuffer::operator=(TPlatformBuffer&& other) noexcept {
  if (this != &other) {
    Reset();
    Memory = other.Memory;
    Data = std::exchange(other.Data, nullptr);
  }
  return *this;
}

TPlatformBuffer::~TPlatformBuffer() { Reset(); }

void* TPlatformBuffer::Release() { return std::exchange(Data, nullptr); }

void TPlatformBuffer::Reset() {
  if (Data) FreeMemory(Memory, &Data);
  Data = nullptr;
}

WCHAR_T* AllocWideString(IMemoryManager* memory, std::u16string_view text) {
  const auto bytes = static_cast<unsigned long>((text.size() + 1) * sizeof(WCHAR_T));
  TPlatformBuffer buffer(memory, bytes);
  if (!buffer) return nullptr;
  auto* out = static_cast<WCHAR_T*>(buffer.Get());
  if (!text.empty()) std::memcpy(out, text.data(), text.size() * sizeof(WCHAR_T));
  out[text.size()] = 0;
  buffer.Release();
  return out;
}

void ClearVariant(tVariant& value, IMemoryManager* memory) {
  if (value.vt == VTYPE_PWSTR || value.vt == VTYPE_PSTR || value.vt == VTYPE_BLOB) {
    void* data = value.vt == VTYPE_PWSTR ? static_cast<void*>(value.pwstrVal)
                                         : static_cast<void*>(value.pstrVal);
    FreeMemory(memory, &data);
  }
  std::memset(&value, 0, sizeof value);
  value.vt = VTYPE_EMPTY;
}

void SetEmpty(tVariant& value, IMemoryManager* memory) { ClearVariant(value, memory); }

void SetInt(tVariant& value, IMemoryManager* memory, int32_t number) {
  ClearVariant(value, memory);
  value.lVal = number;
  value.vt = VTYPE_I4;
}

void SetDouble(tVariant& value, IMemoryManager* memory, double number) {
  ClearVariant(value, memory);
  value.dblVal = number;
  value.vt = VTYPE_R8;
}

void SetBool(tVariant& value, IMemoryManager* memory, bool flag) {
  ClearVariant(value, memory);
  value.bVal = flag;
  value.vt = VTYPE_BOOL;
}

bool SetWideString(tVariant& value, IMemoryManager* memory, std::u16string_view text) {
  ClearVariant(value, memory);
  WCHAR_T* copy = AllocWideString(memory, text);
  if (!copy) return false;
  value.pwstrVal = copy;
  value.wstrLen = static_cast<uint32_t>(text.size());
  value.vt = VTYPE_PWSTR;
  return true;
}

bool SetNarrowString(tVariant& value, IMemoryManager* memory, std::string_view text) {
  ClearVariant(value, memory);
  TPlatformBuffer buffer(memory, static_cast<unsigned long>(text.size() + 1));
  if (!buffer) return false;
  auto* out = static_cast<char*>(buffer.Get());
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  value.pstrVal = static_cast<char*>(buffer.Release());
  value.strLen = static_cast<uint32_t>(text.size());
  value.vt = VTYPE_PSTR;
  return true;
}

std::u16string_view WideStringOf(const tVariant& value) {
  if (value.vt != VTYPE_PWSTR || !value.pwstrVal) return {};
  return {value.pwstrVal, value.wstrLen};
}

}  // namespace NativeApi
