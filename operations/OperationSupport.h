// Small helpers shared by the single exchanges and the goods transfers.
#pragma once
#include <cstdint>
#include <utility>
#include "ScaleComPort.h"
#include "Operations.h"

// StartExchange, with a closed port counted as a refusal.
inline bool TryStartExchange(TScaleComPort& port, TScaleExchange exchange) {
    try {
        return port.StartExchange(std::move(exchange));
    } catch (const EScaleComPort&) {
        return false;
    }
}

// Marks the operations as inside FinishOperation's event and empties PendingEvent on the way
// out, also when the host's call fails or throws.
class TFinishingScope {
public:
    explicit TFinishingScope(TOperations& operations) : Operations(operations) { Operations.Finishing = true; }
    ~TFinishingScope() {
        Operations.Finishing = false;
        Operations.PendingEvent.clear();
    }
    TFinishingScope(const TFinishingScope&) = delete;
    TFinishingScope& operator=(const TFinishingScope&) = delete;

private:
    TOperations& Operations;
};
