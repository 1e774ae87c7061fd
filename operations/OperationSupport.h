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

// Marks the operations as inside FinishOperation's end event and leaves nothing pending on the
// way out, also when the host's call fails or throws.
class TEndEventScope {
public:
    explicit TEndEventScope(TOperations& operations) : Operations(operations) { Operations.InsideEndEvent = true; }
    ~TEndEventScope() {
        Operations.InsideEndEvent = false;
        Operations.Pending = TPending::None;
    }
    TEndEventScope(const TEndEventScope&) = delete;
    TEndEventScope& operator=(const TEndEventScope&) = delete;

private:
    TOperations& Operations;
};
