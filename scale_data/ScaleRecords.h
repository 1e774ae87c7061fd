// The scale's records, byte for byte as they travel on the wire: packed, every number unsigned
// little-endian (24-bit ones too), text fields of fixed width in the OEM code page.
// The component's copies of these records are also the exchange buffers. Pure: no Win32.
#pragma once
#include <cstddef>
#include <cstdint>
#include "RecordCounts.h"

#pragma pack(push, 1)

struct TUInt24 {
    uint8_t Bytes[3];
    uint32_t Get() const { return Bytes[0] | (Bytes[1] << 8) | (uint32_t(Bytes[2]) << 16); }
    void Set(uint32_t v) {
        Bytes[0] = uint8_t(v);
        Bytes[1] = uint8_t(v >> 8);
        Bytes[2] = uint8_t(v >> 16);
    }
};

struct TUInt16 {
    uint8_t Bytes[2];
    uint16_t Get() const { return uint16_t(Bytes[0] | (Bytes[1] << 8)); }
    void Set(uint16_t v) {
        Bytes[0] = uint8_t(v);
        Bytes[1] = uint8_t(v >> 8);
    }
};

// Shelf life: a date (year - 2000, month, day) or, with byte 2 zero, a 16-bit number.
struct TShelfLife {
    uint8_t Bytes[3];
};

constexpr int NameWidth = 24;
constexpr int InfoLineWidth = 48;
constexpr int MarkTextWidth = 4;

struct TGoodsData {
    uint8_t Kind;
    uint8_t GroupCode;
    TUInt24 Code;
    TUInt24 Price;  // hundredths of the currency unit
    TUInt16 Tare;
    TShelfLife ShelfLife;
    char Name1[NameWidth];
    char Name2[NameWidth];
};

struct TInfoLine {
    char Text[InfoLineWidth];
};

struct TGoodsTotal {
    TUInt24 Total;
};

struct TLabelFormat {
    uint8_t FormatLetter;  // 0 = A, 1 = B, 2 = C, 3 = D
    uint8_t FormatNumber;  // digit times ten; 0 for D
};

struct TLabelParams {
    uint8_t Department;
    uint8_t PieceDepartment;
    uint8_t BarcodeType;
    uint8_t PrintDate;
    uint8_t PrintPrice;
    uint8_t PrintMark;
    char MarkText[MarkTextWidth];
    char Advert1[NameWidth];
    char Advert2[NameWidth];
    char EmptyName1[NameWidth];
    char EmptyName2[NameWidth];
};

struct TKeyTable {
    TUInt16 Keys[KeyCount];  // key k at index k - 1
};

struct TWeightData {
    TUInt24 Weight;
};

// One information line on its way, plus a terminating zero that is never overwritten.
struct TInfoLineBuffer {
    TInfoLine Line;
    uint8_t Zero;
};

#pragma pack(pop)

static_assert(sizeof(TGoodsData) == 61, "TGoodsData is 61 bytes on the wire");
static_assert(offsetof(TGoodsData, Kind) == 0 && offsetof(TGoodsData, GroupCode) == 1, "");
static_assert(offsetof(TGoodsData, Code) == 2 && offsetof(TGoodsData, Price) == 5, "");
static_assert(offsetof(TGoodsData, Tare) == 8 && offsetof(TGoodsData, ShelfLife) == 10, "");
static_assert(offsetof(TGoodsData, Name1) == 13 && offsetof(TGoodsData, Name2) == 37, "");
static_assert(sizeof(TInfoLine) == 48, "");
static_assert(sizeof(TGoodsTotal) == 3, "");
static_assert(sizeof(TLabelFormat) == 2, "");
static_assert(sizeof(TLabelParams) == 106, "");
static_assert(offsetof(TLabelParams, MarkText) == 6 && offsetof(TLabelParams, Advert1) == 10, "");
static_assert(offsetof(TLabelParams, Advert2) == 34 && offsetof(TLabelParams, EmptyName1) == 58, "");
static_assert(offsetof(TLabelParams, EmptyName2) == 82, "");
static_assert(sizeof(TKeyTable) == 126, "");
static_assert(sizeof(TWeightData) == 3, "");
static_assert(sizeof(TInfoLineBuffer) == 49, "");
