// The fields the goods-list routines work on, owned by the test as the component owns them, and
// a script of calls over them: each step one routine call and what it must answer.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "GoodsListRoutines.h"

void TableOemToAnsi(char* text);
void TableAnsiToOem(char* text);

// The current goods entry is the fixture's own base, so a step reads its fields by name.
struct TGoodsFields : TCurrentGoods {
    std::unique_ptr<TGoodsList> List = std::make_unique<TGoodsList>();
    int32_t Cursor = 0;
    std::unique_ptr<std::vector<std::string>> InfoLines = std::make_unique<std::vector<std::string>>();

    TGoodsListData Data() {
        return TGoodsListData{
            List.get(),
            Cursor,
            *this,
            InfoLines.get(),
            TableOemToAnsi,
            TableAnsiToOem,
        };
    }

    // The script's fields for an entry, then ЗаписатьТовар.
    int32_t Write(uint16_t number, int32_t code, uint32_t price, const char* name, bool transferPending = false) {
        Number = number;
        Code = code;
        Price = price;
        std::memset(Name1, 0, sizeof Name1);
        std::memcpy(Name1, name, strnlen(name, sizeof Name1));
        TGoodsListData data = Data();
        return WriteGoods(data, transferPending);
    }
    int32_t Select() {
        TGoodsListData data = Data();
        return SelectGoods(data);
    }
    int32_t Get(int32_t number) {
        TGoodsListData data = Data();
        return GetGoods(data, number);
    }
    int32_t Clear(bool transferPending = false) {
        TGoodsListData data = Data();
        return ClearGoods(data, transferPending);
    }
    std::string Name() const { return std::string(Name1, strnlen(Name1, sizeof Name1)); }
};
