// The host's variants as the properties take and give them. A value that no conversion should
// touch (a reference to nothing or to another reference, an array, a record, an object, a
// floating-point value with no nearest integer) or that does not convert gives none. Main thread.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <optional>
#include <string>
#include "Owners.h"
#include "ScaleRecords.h"

std::optional<int32_t> ToInteger(const VARIANT& value);
std::optional<std::string> ToText(const VARIANT& value);
// The price field: integers are multiplied as integers, currency exactly, everything else
// (text included) is read as a floating-point number first.
std::optional<uint32_t> ToPrice(const VARIANT& value);
// A date in the user's short date form (the current year where it has none), else a number of days.
std::optional<TShelfLife> ToShelfLife(const VARIANT& value);
// The host object a write of Информация was given, read through one level of reference.
// False when the value is not an object.
bool TakeObject(const VARIANT& value, TVariant& object);

void PutInteger(VARIANT* value, int32_t n);
void PutDouble(VARIANT* value, double d);
void PutText(VARIANT* value, const std::string& text);
