/*
 * Maps a command byte, and for commands 5 and 6 also the sub-record, to the kind, direction and
 * length of the data phase. The engine asks IsKnownCommand first, then HasGoodsHeader, which
 * decides whether it must collect a header before FindRecord can be given a real sub-record.
 */
#include "ProtocolTables.h"

namespace NVirtualScale {

bool HasGoodsHeader(std::uint8_t command) { return command == 5 || command == 6; }

// These codes must stay in step with FindRecord: the engine dereferences its result unchecked for
// a known command without a goods header.
bool IsKnownCommand(std::uint8_t command) {
    switch (command) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: return true;
    default: return false;
    }
}

std::optional<TRecordLayout> FindRecord(std::uint8_t command, std::uint8_t sub) {
    // Info lines count from 1: sub-records 1 to 12 match, while 0 and 13 do not.
    const bool infoLine = sub >= 1 && sub <= InfoLineCount;
    switch (command) {
    case 1: return TRecordLayout{TRecordKind::LabelFormat, TDirection::Write, LabelFormatSize};
    case 2: return TRecordLayout{TRecordKind::LabelFormat, TDirection::Read, LabelFormatSize};
    case 5:
        if (infoLine) return TRecordLayout{TRecordKind::InfoLine, TDirection::Write, InfoLineSize};
        if (sub == SubMain) return TRecordLayout{TRecordKind::GoodsMain, TDirection::Write, GoodsMainSize};
        return std::nullopt;  // the total is never written by the host
    // For example, command 6 with sub-record 32 reads 3 bytes and with 33 reads 61; sub-record 13
    // gives no layout.
    case 6:
        if (infoLine) return TRecordLayout{TRecordKind::InfoLine, TDirection::Read, InfoLineSize};
        if (sub == SubTotal) return TRecordLayout{TRecordKind::GoodsTotal, TDirection::Read, GoodsTotalSize};
        if (sub == SubMain) return TRecordLayout{TRecordKind::GoodsMain, TDirection::Read, GoodsMainSize};
        return std::nullopt;
    case 7: return TRecordLayout{TRecordKind::KeyTable, TDirection::Write, KeyTableSize};
    case 8: return TRecordLayout{TRecordKind::KeyTable, TDirection::Read, KeyTableSize};
    case 9: return TRecordLayout{TRecordKind::Weight, TDirection::Read, WeightSize};
    case 10: return TRecordLayout{TRecordKind::LabelParams, TDirection::Write, LabelParamsSize};
    case 11: return TRecordLayout{TRecordKind::LabelParams, TDirection::Read, LabelParamsSize};
    default: return std::nullopt;
    }
}

}  // namespace NVirtualScale
