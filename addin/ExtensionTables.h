// The extension's two constant tables: a row's position is the index the host addresses it by.
// Names are code page 1251 text.
#pragma once
#include <cstdint>
#include "AddInObj.h"

struct TPropRec {
    const char* LocalName;
    const char* EnglishName;
    bool Readable;
    bool Writable;
};

using TMethodRun = int32_t (TBilanco::*)(const TMethodParams&);

struct TMethRec {
    const char* LocalName;
    const char* EnglishName;
    bool HasValue;
    uint8_t ParamCount;
    TMethodRun Run;
};

constexpr int PropCount = 28;
constexpr int MethCount = 17;
extern const TPropRec PropTable[PropCount];
extern const TMethRec MethTable[MethCount];

// Default parameter values: (method, parameter) pairs that have one.
struct TParamDefault {
    int Method;
    int Param;
    int32_t Value;
};
constexpr int ParamDefaultCount = 3;
extern const TParamDefault ParamDefaults[ParamDefaultCount];

// Property indices that other code names.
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
    propTip
};
