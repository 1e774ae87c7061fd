#include "PendingKinds.h"
#include <cstddef>
#include "CommandTable.h"

namespace {

// Every kind of operation: the event that ends it and, for a single exchange, its command.
struct TPendingRow {
    TPending Kind;
    const char* EndEvent;
    uint8_t Command;  // the single exchange's; a transfer's exchanges have commands of their own
};
constexpr TPendingRow PendingTable[] = {
    {TPending::None, "", 0},
    {TPending::GetKeys, "GetKeysEnd", cmdGetKeys},
    {TPending::SetKeys, "SetKeysEnd", cmdSetKeys},
    {TPending::GetLabelFormat, "GetLabelFormatEnd", cmdGetLabelFormat},
    {TPending::SetLabelFormat, "SetLabelFormatEnd", cmdSetLabelFormat},
    {TPending::GetLabelParams, "GetLabelParamsEnd", cmdGetLabelParams},
    {TPending::SetLabelParams, "SetLabelParamsEnd", cmdSetLabelParams},
    {TPending::GetCurrentWeight, "GetCurrentWeightEnd", cmdGetWeight},
    {TPending::ReceiveGoods, "ReceiveGoodsEnd", 0},
    {TPending::SendGoods, "SendGoodsEnd", 0},
};

// The table stands in the order of the kinds, so a kind is its row's index.
constexpr bool TableInKindOrder() {
    for (size_t i = 0; i < sizeof(PendingTable) / sizeof(PendingTable[0]); ++i)
        if (size_t(PendingTable[i].Kind) != i) return false;
    return true;
}
static_assert(TableInKindOrder(), "PendingTable: one row per kind, in the enum's order");
static_assert(sizeof(PendingTable) / sizeof(PendingTable[0]) == size_t(TPending::SendGoods) + 1,
              "PendingTable: a row for every kind");

const TPendingRow& RowOf(TPending kind) { return PendingTable[size_t(kind)]; }

}  // namespace

const char* EndEventName(TPending kind) { return RowOf(kind).EndEvent; }
uint8_t SingleCommand(TPending kind) { return RowOf(kind).Command; }
