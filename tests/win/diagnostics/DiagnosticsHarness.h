// What the diagnostics tests share: the virtual scale main starts on COM45 before any window
// exists, a component on it, its IBilancoDiagnostics, and operations run as a script runs them.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"
#include "ComponentTest.h"
#include "VirtualScaleClient.h"

constexpr int DiagnosticsCom = 45;

NVirtualScaleClient::TVirtualScale& Scale();

// A fresh component with НомерВесов = scale, on DiagnosticsCom when open is true.
std::unique_ptr<TComponent> NewComponent(int scale = 1, bool open = true);

// The component's diagnostics interface (a reference of the caller's own).
TComPtr<IBilancoDiagnostics> DiagnosticsOf(const TComponent& c);

// Starts the method (expects 1) and waits for its event; answers the event's data.
std::wstring RunOperation(const TComponent& c, const std::wstring& method, const std::wstring& event,
                          const std::vector<TVariant>& args = {}, DWORD timeoutMs = 10000);

TBilancoFailure LastFailure(IBilancoDiagnostics& d);
TBilancoExchangeEnd LastExchange(IBilancoDiagnostics& d);
