/*
 * Builds script values and moves them between THostValue and tVariant. The V functions set a type
 * tag and the field that goes with it; PutVariant writes such a value out, and TakeVariant reads
 * one back and clears the variant. Both directions must use the same THostMemory, since a buffer
 * freed through another one is recorded there as a fault.
 */
#include "HostValue.h"

#include <cstring>

#include "NativeApiMemory.h"
#include "NativeApiText.h"

namespace HostNative {

using namespace NativeApi;

// Compares the tag and every field, so VInt(1) differs from VBool(true), and a NaN Real is unequal
// even to itself.
bool THostValue::operator==(const THostValue& other) const {
  return Type == other.Type && Int == other.Int && Real == other.Real && Flag == other.Flag &&
         Text == other.Text;
}

THostValue VEmpty() { return {}; }
THostValue VInt(int32_t number) {
  THostValue v;
  v.Type = VTYPE_I4;
  v.Int = number;
  return v;
}
THostValue VReal(double number) {
  THostValue v;
  v.Type = VTYPE_R8;
  v.Real = number;
  return v;
}
THostValue VBool(bool flag) {
  THostValue v;
  v.Type = VTYPE_BOOL;
  v.Flag = flag;
  return v;
}
THostValue VText(std::u16string text) {
  THostValue v;
  v.Type = VTYPE_PWSTR;
  v.Text = std::move(text);
  return v;
}

bool PutVariant(const THostValue& value, tVariant& out, THostMemory& memory) {
  // Overwrites whatever was there without freeing it, so a variant that still holds a string must
  // be taken first.
  std::memset(&out, 0, sizeof out);
  IMemoryManager* manager = memory.Interface();
  switch (value.Type) {
    case VTYPE_I4: SetInt(out, manager, static_cast<int32_t>(value.Int)); return true;
    case VTYPE_R8: SetDouble(out, manager, value.Real); return true;
    case VTYPE_BOOL: SetBool(out, manager, value.Flag); return true;
    case VTYPE_PWSTR: return SetWideString(out, manager, value.Text);
    case VTYPE_PSTR: return SetNarrowString(out, manager, Utf8FromUtf16(value.Text));
    default: out.vt = value.Type; return true;  // EMPTY, NULL: no payload
  }
}

THostValue TakeVariant(tVariant& in, THostMemory& memory) {
  THostValue v;
  v.Type = in.vt;
  switch (in.vt) {
    case VTYPE_I1: v.Int = in.i8Val; break;
    case VTYPE_I2: v.Int = in.shortVal; break;
    case VTYPE_I4: case VTYPE_ERROR: v.Int = in.lVal; break;
    case VTYPE_INT: v.Int = in.intVal; break;
    case VTYPE_I8: v.Int = in.llVal; break;
    case VTYPE_UI1: v.Int = in.ui8Val; break;
    case VTYPE_UI2: v.Int = in.ushortVal; break;
    case VTYPE_UI4: case VTYPE_UINT: v.Int = in.ulVal; break;
    // Values above the int64_t range wrap: 18446744073709551615 reads as -1.
    case VTYPE_UI8: v.Int = static_cast<int64_t>(in.ullVal); break;
    case VTYPE_R4: v.Real = in.fltVal; break;
    case VTYPE_R8: v.Real = in.dblVal; break;
    case VTYPE_DATE: v.Real = in.date; break;
    case VTYPE_BOOL: v.Flag = in.bVal; break;
    case VTYPE_PWSTR: v.Text = std::u16string(WideStringOf(in)); break;
    case VTYPE_PSTR: v.Text = Utf16FromUtf8(std::string_view(in.pstrVal ? in.pstrVal : "", in.strLen)); break;
    default: break;
  }
  // Comes after the switch because the text has to be copied before its buffer is released.
  ClearVariant(in, memory.Interface());
  return v;
}

std::string Describe(const THostValue& value) {
  switch (value.Type) {
    case VTYPE_EMPTY: return "EMPTY";
    case VTYPE_BOOL: return value.Flag ? "BOOL true" : "BOOL false";
    // std::to_string prints six decimals, so 0.5 gives "R 0.500000" and 0.0000001 looks like zero.
    case VTYPE_R4: case VTYPE_R8: case VTYPE_DATE: return "R " + std::to_string(value.Real);
    case VTYPE_PWSTR: case VTYPE_PSTR: return "STR \"" + Utf8FromUtf16(value.Text) + "\"";
    // Integers show the numeric tag: VInt(42) gives "type 3 42".
    default: return "type " + std::to_string(value.Type) + " " + std::to_string(value.Int);
  }
}

}  // namespace HostNative
