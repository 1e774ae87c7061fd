// The extension's two constant tables: a row's position is the index the host addresses it by.
// Names are code page 1251 text.
#pragma once
#include <cstdint>
#include "AddInObj.h"
#include "../component/Properties.h"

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

constexpr int PropCount = PropertyCount;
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
