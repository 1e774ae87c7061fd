// IBilancoDiagnostics: why exchanges and operations ended, why the port did not open, and the
// wire trace. Reads what the port and the operations keep; changes nothing a script sees.
#include <cstring>
#include "AddInObj.h"
#include "ComFirewall.h"
#include "DiagnosticRecords.h"
#include "../scale_link/ScaleComPort.h"

static_assert(uint8_t(TExchangeCause::NoRecord) == bcNoRecord, "the causes are numbered alike");
static_assert(uint8_t(TExchangeState::AwaitEnd) == bsEnd, "the steps are the machine's states");

TBilancoExchangeEnd ExchangeEndRecord(const TExchangeEnd& end, uint32_t sequence) {
    TBilancoExchangeEnd record{};
    record.Size = sizeof(record);
    record.Sequence = sequence;
    record.Cause = uint8_t(end.Cause);
    record.Step = uint8_t(end.Step);
    record.Expected = end.Expected;
    record.Came = end.Came;
    record.ScaleNumber = end.Request.ScaleNumber;
    record.Command = end.Request.Command;
    record.SubCode = end.Request.SubCode;
    record.GoodsNumber = end.Request.GoodsNumber;
    record.Length = end.Length;
    record.Received = end.Received;
    record.SilenceMs = end.SilenceMs;
    record.LineErrors = end.LineErrors;
    record.SystemError = end.SystemError;
    return record;
}

HRESULT TBilanco::GetLastExchange(TBilancoExchangeEnd* end) {
    return ComFirewall([&]() -> HRESULT {
        if (!end) return E_POINTER;
        if (end->Size != sizeof(*end)) return E_INVALIDARG;
        *end = Session ? ExchangeEndRecord(Session->Port->LastExchange, Session->Port->ExchangesEnded)
                       : ExchangeEndRecord(TExchangeEnd(), 0);
        return S_OK;
    });
}

HRESULT TBilanco::GetLastFailure(TBilancoFailure* failure) {
    return ComFirewall([&]() -> HRESULT {
        if (!failure) return E_POINTER;
        if (failure->Size != sizeof(*failure)) return E_INVALIDARG;
        *failure = LastFailure;
        failure->Size = sizeof(*failure);
        failure->Exchange.Size = sizeof(failure->Exchange);
        return S_OK;
    });
}

HRESULT TBilanco::GetOpenError(DWORD* systemError) {
    return ComFirewall([&]() -> HRESULT {
        if (!systemError) return E_POINTER;
        *systemError = Session ? Session->Port->OpenError : 0;
        return S_OK;
    });
}

HRESULT TBilanco::SetTrace(BOOL on, DWORD capacity) {
    return ComFirewall([&]() -> HRESULT {
        if (!Session) return E_UNEXPECTED;  // before Init or after Done
        Session->Port->Trace.Enable(on != FALSE, capacity);
        return S_OK;
    });
}

HRESULT TBilanco::TakeTrace(TBilancoTraceEvent* events, DWORD capacity, DWORD* taken) {
    return ComFirewall([&]() -> HRESULT {
        if (!taken || (!events && capacity > 0)) return E_POINTER;
        *taken = 0;
        if (!Session) return E_UNEXPECTED;
        *taken = Session->Port->Trace.Take(events, capacity);
        return S_OK;
    });
}
