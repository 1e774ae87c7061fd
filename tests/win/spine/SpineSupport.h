// What every spine test shares: the process's host (registered once) and a fresh component.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include "Component.h"
#include "Host.h"
#include "Variants.h"

// This program's own COM number: a line with no scale behind it (see SpineMain.cpp).
constexpr int SilentPort = 199;
extern bool SilentPortLinked;

class SpineTest : public testing::Test {
protected:
    THost& Host = THost::Shared();

    void SetUp() override;
    void TearDown() override;
    // A new component, created and connected as the host does it; fails the test if it cannot.
    std::unique_ptr<TComponent> Create();
};

// A registry text value under HKEY_CLASSES_ROOT, or nothing when the key or value is missing.
std::optional<std::wstring> ClassesRootText(const std::wstring& key, const wchar_t* valueName = nullptr);
bool ClassesRootKeyExists(const std::wstring& key);

// Readable HRESULT in failure messages.
std::string HrText(HRESULT hr);
