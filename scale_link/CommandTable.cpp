/*
 * Holds the table of exchanges and two linear searches over it. FindCommand needs the sub-code as
 * well, because a goods command spreads over several rows with different records; CommandHasHeader
 * goes by the command alone.
 */
#include "CommandTable.h"

using D = TDirection;

// The exchange machine sends or awaits exactly Length bytes, so it must match the record's layout.
// Ranges of one command must not overlap, or the earlier row would hide the later.
const TCommandRow CommandTable[] = {
    // Code               Name                 Header SubFirst      SubLast          Dir       Len  Record
    {cmdSetLabelFormat, "cmdSetLabelFormat", false, 0, 255, D::Write, 2, "TLabelFormat"},
    {cmdGetLabelFormat, "cmdGetLabelFormat", false, 0, 255, D::Read, 2, "TLabelFormat"},
    {cmdWriteGoods, "cmdWriteGoods", true, subInfoLine, subInfoLineLast, D::Write, 48, "TInfoLine"},
    {cmdWriteGoods, "cmdWriteGoods", true, subGoodsData, subGoodsData, D::Write, 61, "TGoodsData"},
    {cmdReadGoods, "cmdReadGoods", true, subInfoLine, subInfoLineLast, D::Read, 48, "TInfoLine"},
    {cmdReadGoods, "cmdReadGoods", true, subGoodsTotal, subGoodsTotal, D::Read, 3, "TGoodsTotal"},
    {cmdReadGoods, "cmdReadGoods", true, subGoodsData, subGoodsData, D::Read, 61, "TGoodsData"},
    {cmdSetKeys, "cmdSetKeys", false, 0, 255, D::Write, 126, "TKeyTable"},
    {cmdGetKeys, "cmdGetKeys", false, 0, 255, D::Read, 126, "TKeyTable"},
    {cmdGetWeight, "cmdGetWeight", false, 0, 255, D::Read, 3, "TWeightData"},
    {cmdSetLabelParams, "cmdSetLabelParams", false, 0, 255, D::Write, 106, "TLabelParams"},
    {cmdGetLabelParams, "cmdGetLabelParams", false, 0, 255, D::Read, 106, "TLabelParams"},
};
const size_t CommandTableSize = sizeof(CommandTable) / sizeof(CommandTable[0]);

// cmdReadGoods with sub-code 32 finds the 3-byte total; cmdWriteGoods with 32 finds nothing. The
// pointer refers to the static table and needs no release.
const TCommandRow* FindCommand(uint8_t command, uint8_t subCode) {
    for (const TCommandRow& row : CommandTable) {
        if (row.Code == command && subCode >= row.SubFirst && subCode <= row.SubLast) return &row;
    }
    return nullptr;
}

bool CommandHasHeader(uint8_t command) {
    for (const TCommandRow& row : CommandTable) {
        // The first row answers, so rows sharing a code must agree on Header.
        if (row.Code == command) return row.Header;
    }
    return false;
}
