// The serial line's own cost: what one byte, one exchange and one transfer take at 9600 baud with
// 11-bit frames (start, 8 data bits, parity, stop). Pure arithmetic, no Win32.
#pragma once

namespace NBench {

constexpr double ByteSeconds = 11.0 / 9600.0;  // 1.146 ms

// Wire bytes of one exchange: address and its ack, command and its ack, for goods commands the
// three header bytes and their ack, the record, the end byte.
constexpr int ExchangeBytes(int recordLength, bool goodsHeader) {
    return 2 + 2 + (goodsHeader ? 4 : 0) + recordLength + 1;
}
constexpr int MainRecordBytes = ExchangeBytes(61, true);  // 70
constexpr int InfoLineBytes = ExchangeBytes(48, true);    // 57
constexpr int TotalBytes = ExchangeBytes(3, true);        // 12
constexpr int WeightBytes = ExchangeBytes(3, false);      // 8

enum class TOperation { Send, Receive, Weight };

// What one run moves: N goods entries with a parts mask (or N weight reads).
struct TShape {
    TOperation Operation = TOperation::Weight;
    int Count = 0;  // goods entries, or weight reads
    int Parts = 1;  // as the script passes it
    int Lines = 0;  // information lines per entry the label format allows
    // The mask the component acts on: a send never sends the total, and no lines without room.
    int EffectiveParts() const {
        if (Operation == TOperation::Weight) return 0;
        int mask = Parts & (Operation == TOperation::Send ? 3 : 7);
        if (Lines == 0) mask &= ~2;
        return mask;
    }
    int ExchangesPerEntry() const {
        if (Operation == TOperation::Weight) return 1;
        const int mask = EffectiveParts();
        return ((mask & 1) ? 1 : 0) + ((mask & 2) ? Lines : 0) + ((mask & 4) ? 1 : 0);
    }
    int BytesPerEntry() const {
        if (Operation == TOperation::Weight) return WeightBytes;
        const int mask = EffectiveParts();
        return ((mask & 1) ? MainRecordBytes : 0) + ((mask & 2) ? Lines * InfoLineBytes : 0) +
               ((mask & 4) ? TotalBytes : 0);
    }
    int Exchanges() const { return Count * ExchangesPerEntry(); }
    long long WireBytes() const { return static_cast<long long>(Count) * BytesPerEntry(); }
    double LimitSeconds() const { return static_cast<double>(WireBytes()) * ByteSeconds; }
};

}  // namespace NBench
