// What the component keeps between the host's calls: its session, the current goods fields, the
// scale's records it exchanges and the settings the properties stand for. One object, owned by
// the component; the properties, the goods-list methods and the operations each work on it.
//
// Main thread only: an exchange takes a copy of the record it sends, and the bytes a read brings
// are put into the record here, on the main thread, when its end comes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "AddInLib.h"
#include "GoodsListRoutines.h"
#include "ScaleRecords.h"
#include "Session.h"

struct TComponentData {
    // What Init made: present exactly while the component is initialised (see Session.h).
    std::unique_ptr<TSession> Session;

    // НомерВесов: the address an operation's exchanges go to, read as it starts.
    uint8_t ScaleNumber = 0;
    uint8_t IconStyle = 2;  // the pie
    // ИсточникСобытий: the source every end event of this object carries (ANSI text, as the
    // script gave it). An operation takes it as it starts (TOperations).
    std::string EventSource = SourceName;

    TCurrentGoods CurrentGoods;
    int32_t GoodsCursor = 0;  // the browsing position in the goods list

    // The exchange buffers.
    TKeyTable KeyTable{};
    TLabelFormat LabelFormat{};
    TLabelParams LabelParams{};
    TWeightData CurrentWeight{};
    uint8_t InfoLineCount = 0;  // what the label format leaves room for
};
