// The kinds of operation a script starts, each ended by its own external event. Pure: the
// names and commands of one table.
#pragma once
#include <cstdint>

// The operation a script has started and awaits the end event of: at most one at a time.
enum class TPending : uint8_t {
    None,
    GetKeys,
    SetKeys,
    GetLabelFormat,
    SetLabelFormat,
    GetLabelParams,
    SetLabelParams,
    GetCurrentWeight,
    ReceiveGoods,
    SendGoods,
};

// The name of the external event that ends an operation of this kind ("" for None).
const char* EndEventName(TPending kind);

// The command of a single exchange's kind; 0 for the transfers, whose exchanges have commands
// of their own, and for None.
uint8_t SingleCommand(TPending kind);
