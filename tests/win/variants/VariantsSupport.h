// What the variant tests share: the process's host, a fresh component, the calls made the way a
// host makes them with the arguments handed over bit for bit, and the reads that show what a
// method did.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "ComponentTest.h"
#include "VariantTable.h"

// The component's messages these tests meet.
extern const wchar_t* const PortNotOpen;
extern const wchar_t* const BadKeyNumber;
// The scale's speed keys, numbered 1..KeyCount.
constexpr LONG KeyCount = 63;

class VariantsTest : public ComponentTest {};

// CallAsFunc / CallAsProc with a safe array whose elements are the given variants' own bits (no
// copy through the variant library, so a type it would refuse arrives as it is). The array is
// the host's; the component only reads it.
HRESULT RawCallAsFunc(const TComponent& c, long index, VARIANT* result, const std::vector<const VARIANT*>& args);
HRESULT RawCallAsProc(const TComponent& c, long index, const std::vector<const VARIANT*>& args);

// A property's value as VT_I4 (LONG_MIN when the read fails or gives another type).
LONG ReadInt(const TComponent& c, const std::wstring& name);
// The goods number on a key (1..63), read with a plain integer argument.
LONG KeyNumber(const TComponent& c, LONG key);
// Every key's goods number, as text.
std::wstring KeyTableText(const TComponent& c);
// Every property that reads without the host's help (all but Информация), as text.
std::wstring PropertiesText(const TComponent& c);

// Whether the Wine prefix has a device for COMn (then opening it may succeed).
bool ComDeviceExists(int number);
