// The host's value lists (СписокЗначений), made by the host's application object. Main thread
// only; each call raises EHostCall (base/AddInLib.h) when the host call fails.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <string>
#include "Owners.h"

TVariant CreateValueList(const VARIANT& app);
void AddListValue(const VARIANT& list, const std::string& text);
int32_t ListSize(const VARIANT& list);
std::string ListValue(const VARIANT& list, int32_t position);
