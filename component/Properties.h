// The properties: the value of each, read and written from the host's variants. The property
// table (names, readable, writable) is the shell's; here are the fields behind its rows.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include "ComponentData.h"
#include "ComponentHost.h"

// The properties by the index the host addresses them by: the rows of the property table.
enum TPropIndex : int {
    propPortNumber = 0,
    propScaleNumber,
    propGoodsNumber,
    propKind,
    propGroupCode,
    propCode,
    propPrice,
    propTare,
    propShelfLife,
    propName1,
    propName2,
    propIconStyle,
    propLabelFormat,
    propDepartment,
    propPieceDepartment,
    propBarcodeType,
    propPrintDate,
    propPrintPrice,
    propPrintMark,
    propMarkText,
    propAdvert1,
    propAdvert2,
    propEmptyName1,
    propEmptyName2,
    propInformation,
    propTotal,
    propCurrentWeight,
    propTip,
    PropertyCount
};

class TProperties {
public:
    TProperties(TComponentData& data, TComponentHost& host) : Data(data), Host(host) {}
    TProperties(const TProperties&) = delete;
    TProperties& operator=(const TProperties&) = delete;

    // Answer 0 for success, 1 for failure (also before Init); never throw.
    int Get(long index, VARIANT* value);
    int Set(long index, VARIANT* value);

private:
    TComponentData& Data;
    TComponentHost& Host;
};

// Takes the number of information lines from the label format (kept when the format has none).
void UpdateInfoLineCount(TComponentData& data);
