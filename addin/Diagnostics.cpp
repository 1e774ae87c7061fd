// IBilancoDiagnostics: why exchanges and operations ended, why the port did not open (and which
// setting its device refused), how the line makes the ninth bit, and the wire trace. Reads what
// the port and the operations keep; changes nothing a script sees.
#include <cstddef>
#include <cstring>
#include "AddInObj.h"
#include "ComFirewall.h"
#include "FailureRecord.h"
#include "ScaleComPort.h"

HRESULT TBilanco::GetLastExchange(TBilancoExchangeEnd* end) {
    return ComFirewall([&]() -> HRESULT {
        if (!end) return E_POINTER;
        if (end->Size != sizeof(*end)) return E_INVALIDARG;
        if (!Data.Session) {
            *end = ExchangeEndRecord(TExchangeEnd(), 0);
            return S_OK;
        }
        // The port follows a transfer's exchanges with its progress (at most 50 ms behind).
        *end = ExchangeEndRecord(Data.Session->Port->LastExchange(), Data.Session->Port->ExchangesEnded());
        return S_OK;
    });
}

HRESULT TBilanco::GetLastFailure(TBilancoFailure* failure) {
    return ComFirewall([&]() -> HRESULT {
        if (!failure) return E_POINTER;
        if (failure->Size != sizeof(*failure)) return E_INVALIDARG;
        *failure = Operations.LastFailure;
        failure->Size = sizeof(*failure);
        failure->Exchange.Size = sizeof(failure->Exchange);
        return S_OK;
    });
}

HRESULT TBilanco::GetOpenError(DWORD* systemError) {
    return ComFirewall([&]() -> HRESULT {
        if (!systemError) return E_POINTER;
        *systemError = Data.Session ? Data.Session->Port->OpenError() : 0;
        return S_OK;
    });
}

HRESULT TBilanco::SetTrace(BOOL on, DWORD capacity) {
    return ComFirewall([&]() -> HRESULT {
        if (!Data.Session) return E_UNEXPECTED;  // before Init or after Done
        Data.Session->Port->Trace().Enable(on != FALSE, capacity);
        return S_OK;
    });
}

HRESULT TBilanco::TakeTrace(TBilancoTraceEvent* events, DWORD capacity, DWORD* taken) {
    return ComFirewall([&]() -> HRESULT {
        if (!taken || (!events && capacity > 0)) return E_POINTER;
        *taken = 0;
        if (!Data.Session) return E_UNEXPECTED;
        *taken = Data.Session->Port->Trace().Take(events, capacity);
        return S_OK;
    });
}

static_assert(offsetof(TBilancoLine, RefusedSetting) == BilancoLineSizeNinthBit, "TBilancoLine grows at its end");
static_assert(uint8_t(TPortSetting::EvenOddParity) == bpsEvenOddParity && LastPortSetting == bpsEvenOddParity,
              "the refused settings are numbered alike");

HRESULT TBilanco::GetLine(TBilancoLine* line) {
    return ComFirewall([&]() -> HRESULT {
        if (!line) return E_POINTER;
        const uint32_t size = line->Size;
        if (size != sizeof(*line) && size != BilancoLineSizeNinthBit) return E_INVALIDARG;
        TBilancoLine full{};
        full.Size = size;
        if (Data.Session) {
            const TScaleComPort& port = *Data.Session->Port;
            full.NinthBit = port.NinthBit().Mode;
            full.Why = port.NinthBit().Learnt;
            full.Choice = uint8_t(port.NinthBitChoice());
            full.Answered = port.NinthBit().Answered ? 1 : 0;
            full.BothTried = port.NinthBit().BothTried ? 1 : 0;
            full.Switches = port.NinthBit().Switches;
            full.RefusedSetting = uint8_t(port.RefusedSetting());
            full.OpenError = port.OpenError();
        }
        // A tool built before the open's fields gets the part it knows, and nothing past it.
        std::memcpy(line, &full, size);
        return S_OK;
    });
}

HRESULT TBilanco::SetNinthBit(DWORD choice) {
    return ComFirewall([&]() -> HRESULT {
        if (choice > DWORD(TNinthBitChoice::Emulated)) return E_INVALIDARG;
        if (!Data.Session) return E_UNEXPECTED;
        Data.Session->Port->ChooseNinthBit(TNinthBitChoice(choice));
        return S_OK;
    });
}
