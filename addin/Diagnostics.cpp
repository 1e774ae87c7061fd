// IBilancoDiagnostics: why exchanges and operations ended, why the port did not open, how the
// line makes the ninth bit, and the wire trace. Reads what the port and the operations keep; changes nothing a script sees.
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

HRESULT TBilanco::GetLine(TBilancoLine* line) {
    return ComFirewall([&]() -> HRESULT {
        if (!line) return E_POINTER;
        if (line->Size != sizeof(*line)) return E_INVALIDARG;
        *line = TBilancoLine{};
        line->Size = sizeof(*line);
        if (!Data.Session) return S_OK;
        const TScaleComPort& port = *Data.Session->Port;
        line->NinthBit = port.NinthBit().Mode;
        line->Why = port.NinthBit().Learnt;
        line->Choice = uint8_t(port.NinthBitChoice());
        line->Answered = port.NinthBit().Answered ? 1 : 0;
        line->BothTried = port.NinthBit().BothTried ? 1 : 0;
        line->Switches = port.NinthBit().Switches;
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
