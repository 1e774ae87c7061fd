/*
 * The host finds a method here by name, asks for its parameter count and whether it has a value,
 * then calls it by index through Run. The parameter defaults sit in a second table, tied to the
 * first by the method's name and not by its index, so a rename must be made in both.
 */
#include "ExtensionTables.h"

// Fields run name, value, parameter count, member, port flag. ReadParams fills
// TMethodParams::Values up to the parameter count, so no row may exceed its three slots.
const TMethRec MethTable[] = {
    {"ОткрытьПорт", true, 1, &TBilanco::MethOpenPort, true},
    {"ЗакрытьПорт", false, 0, &TBilanco::MethClosePort},
    {"ПринятьТовары", true, 3, &TBilanco::MethReceiveGoods},
    {"ВыбратьТовары", true, 0, &TBilanco::MethSelectGoods},
    {"ПолучитьТовар", true, 1, &TBilanco::MethGetGoods},
    {"Очистить", false, 0, &TBilanco::MethClearGoods},
    {"ЗаписатьТовар", true, 0, &TBilanco::MethWriteGoods},
    {"ОтправитьТовары", true, 1, &TBilanco::MethSendGoods},
    {"ПолучитьПараметрыКлавиатуры", true, 0, &TBilanco::MethGetKeys},
    {"УстановитьПараметрыКлавиатуры", true, 0, &TBilanco::MethSetKeys},
    {"ПолучитьНомерНаКлавише", true, 1, &TBilanco::MethGetKeyNumber},
    {"УстановитьНомерНаКлавише", false, 2, &TBilanco::MethSetKeyNumber},
    {"ПолучитьФорматЭтикетки", true, 0, &TBilanco::MethGetLabelFormat},
    {"УстановитьФорматЭтикетки", true, 0, &TBilanco::MethSetLabelFormat},
    {"ПолучитьПараметрыЭтикетки", true, 0, &TBilanco::MethGetLabelParams},
    {"УстановитьПараметрыЭтикетки", true, 0, &TBilanco::MethSetLabelParams},
    {"ПолучитьТекущийВес", true, 0, &TBilanco::MethGetCurrentWeight},
};

const long MethCount = long(sizeof(MethTable) / sizeof(MethTable[0]));

// Positions count from 0: {"ПринятьТовары", 2, 1} gives the third parameter the default 1.
const TParamDefault ParamDefaults[] = {
    {"ПринятьТовары", 2, 1},    // the parts of each entry: the main record
    {"ПолучитьТовар", 0, 0},    // the goods number: 0, the next entry
    {"ОтправитьТовары", 0, 1},  // the parts of each entry: the main record
};
const long ParamDefaultCount = long(sizeof(ParamDefaults) / sizeof(ParamDefaults[0]));
