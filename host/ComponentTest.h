// The fixture every test of the component through the host stand-in starts from: the process's
// host with the component registered once, the host's records cleared around each test, and new
// components made as the host makes them. A test group derives its own fixture from it.
//
// Threading: the thread that runs the tests is the host's main thread.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Component.h"
#include "Host.h"
#include "Script.h"
#include "Utf8.h"
#include "Variants.h"

class ComponentTest : public testing::Test {
protected:
    THost& Host = THost::Shared();

    // Registers the component (the test fails, naming the DLL, when it cannot) and clears the
    // host's records.
    void SetUp() override;
    // Drops the script's handler (it may hold a component) and clears the host's records.
    void TearDown() override;

    // A new component, created and connected as the host does it; the test fails when it cannot.
    std::unique_ptr<TComponent> Create();
    // The descriptions of the error reports received since the last ClearRecords.
    std::vector<std::wstring> ErrorTexts() const;
};

// A new component on the process's host with НомерВесов = scale, and on COMcom (ОткрытьПорт
// expected to answer 1) unless com is 0; null, with the test failed, when it cannot be made.
std::unique_ptr<TComponent> NewComponentOnPort(int scale, int com);

// An HRESULT as 0x%08X, for failure messages.
std::string HrText(HRESULT hr);
// A text for failure messages (UTF-8).
inline std::string Narrow(const std::wstring& text) { return Utf8(text); }
