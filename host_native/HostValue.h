// A script's value on the stand-in's side, and its crossings into and out of a tVariant. Every
// string that goes into a tVariant is allocated through the platform's memory manager (an add-in
// may free it before it writes an output parameter), and every string that comes out is copied
// and then freed through it, so the manager's counts balance when both sides behave.
#pragma once

#include <cstdint>
#include <string>

#include "HostMemory.h"
#include "NativeApi.h"

namespace HostNative {

struct THostValue {
  uint16_t Type = NativeApi::VTYPE_EMPTY;  // VTYPE_I4 / R8 / BOOL / PWSTR / PSTR / EMPTY ...
  int64_t Int = 0;                         // every integer type
  double Real = 0;                         // R4, R8, DATE
  bool Flag = false;
  std::u16string Text;                     // PWSTR (and PSTR, read as UTF-8)

  bool operator==(const THostValue& other) const;
};

THostValue VEmpty();
THostValue VInt(int32_t number);
THostValue VReal(double number);
THostValue VBool(bool flag);
THostValue VText(std::u16string text);

// Fills `out` (taken as empty) from `value`; false when the manager refuses a string's buffer.
bool PutVariant(const THostValue& value, NativeApi::tVariant& out, THostMemory& memory);
// Reads `in` and frees its string through the manager, leaving `in` empty.
THostValue TakeVariant(NativeApi::tVariant& in, THostMemory& memory);

// "I4 42", "PWSTR \"text\"" for test messages.
std::string Describe(const THostValue& value);

}  // namespace HostNative
