// Conversions of the host's variants into the component's numbers and texts, shared by the
// method parameters and the properties.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <string>

// The failure for a by-reference variant that the variant library must never see, because it
// reads through the pointers without looking: one that points at nothing, or a variant reference
// to another reference (which may point at nothing in turn). S_OK for every other variant.
HRESULT CheckReference(const VARIANT& source);

// Integer variants keep their value (64-bit ones cut to the low 32 bits); floating-point and
// currency values are rounded to the nearest integer, halves to the even one, low 32 bits kept;
// everything else goes through the system conversion with the user's locale. By-reference
// variants are read through. Answers the conversion's HRESULT; value is untouched on failure.
HRESULT VariantToInt32(const VARIANT& source, int32_t& value);

// The system conversion to text with the user's locale, as ANSI text.
HRESULT VariantToText(const VARIANT& source, std::string& text);

// A text that names a port ("COM12", "rfc2217://HOST:PORT", NamedPort.h), as ANSI text; "" for
// any other text or value.
HRESULT VariantToPortName(const VARIANT& source, std::string& name);

// The system conversion to a double with the user's locale.
HRESULT VariantToDouble(const VARIANT& source, double& value);
