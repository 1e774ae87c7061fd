// The goods-list routines over the scale data: what ВыбратьТовары, ПолучитьТовар, ЗаписатьТовар
// and Очистить do to the goods list, the browsing cursor and the current goods fields, and the
// three routines the operations share. Pure: no Win32, so they build and run natively too.
//
// Main thread only. The component object owns every field named here; a TGoodsListData only
// refers to them for the length of one call. Two steps come from outside: the code-page
// conversion of the information lines, and the lock under which an entry is read (a receive on
// the exchange thread may be filling that very entry).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "GoodsList.h"
#include "OemText.h"
#include "ScaleRecords.h"

// The current goods entry: the fields the goods properties stand for, one value, so that
// clearing it is one assignment. Code and Price are 32 bits wide, the scale's fields 24: an
// entry loaded from the list keeps their top bytes.
struct TCurrentGoods {
    uint16_t Number = 0;
    uint8_t Kind = 0;
    uint8_t GroupCode = 0;
    int32_t Code = 0;
    uint32_t Price = 0;
    uint16_t Tare = 0;
    TShelfLife ShelfLife{};
    char Name1[NameWidth] = {};
    char Name2[NameWidth] = {};
    TGoodsTotal Total{};
};

struct TGoodsListData {
    TGoodsList* List;  // null before Init: every routine then refuses
    int32_t& Cursor;   // GoodsCursor
    TCurrentGoods& Current;
    std::vector<std::string>* InfoLines;  // ANSI text; null before Init
    TCodePageStep OemToAnsi;
    TCodePageStep AnsiToOem;
};

// Destroys every entry, first to last, and empties the list.
void ClearGoodsList(TGoodsList* list);

// Sets every current goods field to zero (all 32 bits of the code and the price) and empties the
// information lines. Touches nothing else.
void ClearCurrentGoods(TGoodsListData& data);

// The first entry, in list order, whose number is `number`; null when none (or no list).
TGoodsRec* FindGoods(TGoodsList* list, uint16_t number);

// ВыбратьТовары: starts a pass (cursor -1) and clears the current goods fields. 0 for an empty
// list, and then nothing changes; otherwise 1.
int32_t SelectGoods(TGoodsListData& data);

// ПолучитьТовар: `number` as the script passes it; its low 16 bits count. 0 loads the next entry
// of the pass, any other number the entry with that number, which leaves the cursor alone. An
// entry loaded keeps the top bytes of the current code and price; none loaded clears the fields.
// Answers 1 when an entry was loaded, else 0.
int32_t GetGoods(TGoodsListData& data, int32_t number);

// ЗаписатьТовар: stores the current goods fields into the entry with the same number, appending
// a new entry at the end when none has it. Refuses (0, nothing changes) for number 0, before
// Init, and while a goods transfer works on the list (`transferPending`). Answers 1 otherwise.
int32_t WriteGoods(TGoodsListData& data, bool transferPending);

// Очистить: empties the list, except while a goods transfer works on it. Answers 0.
int32_t ClearGoods(TGoodsListData& data, bool transferPending);
