// The extension's method table: a row's position is the index the host addresses it by. The
// property table is the component's (component/Properties.h). Names are code page 1251 text;
// the English aliases are empty for every row.
#pragma once
#include <cstdint>
#include "AddInObj.h"
#include "Properties.h"

using TMethodRun = int32_t (TBilanco::*)(const TMethodParams&);

struct TMethRec {
    const char* Name;
    bool HasValue;
    uint8_t ParamCount;
    TMethodRun Run;
    bool FirstNamesPort = false;  // the first parameter may be a port's name (TMethodParams::PortName)
};

extern const TMethRec MethTable[];
extern const long MethCount;

// Default parameter values, by the method's name and the parameter's position.
struct TParamDefault {
    const char* Method;
    int Param;
    int32_t Value;
};
extern const TParamDefault ParamDefaults[];
extern const long ParamDefaultCount;
