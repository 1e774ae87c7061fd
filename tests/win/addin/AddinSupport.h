// What every test of the component shell shares: the process's host (registered once) and a
// fresh component.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include "ComponentTest.h"

// This program's own COM number: a line with no scale behind it (see AddinMain.cpp).
constexpr int SilentPort = 199;
extern bool SilentPortLinked;

class AddinTest : public ComponentTest {};

// A registry text value under HKEY_CLASSES_ROOT, or nothing when the key or value is missing.
std::optional<std::wstring> ClassesRootText(const std::wstring& key, const wchar_t* valueName = nullptr);
bool ClassesRootKeyExists(const std::wstring& key);
