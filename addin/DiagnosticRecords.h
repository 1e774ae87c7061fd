// The exchange machine's note of an exchange's end as the diagnostics interface hands it out.
#pragma once
#include <cstdint>
#include "../base/BilancoDiagnostics.h"
#include "../scale_link/ExchangeEnd.h"

TBilancoExchangeEnd ExchangeEndRecord(const TExchangeEnd& end, uint32_t sequence);
