// What the diagnostics interface hands out: the exchange machine's note of an exchange's end,
// and (Operations.h) the record of the last failed operation that FailureRecord.cpp keeps.
#pragma once
#include <cstdint>
#include "BilancoDiagnostics.h"
#include "ExchangeEnd.h"

TBilancoExchangeEnd ExchangeEndRecord(const TExchangeEnd& end, uint32_t sequence);
