#include "ExtensionTables.h"

const TPropRec PropTable[PropCount] = {
    {"НомерПорта", "", true, false},
    {"НомерВесов", "", true, true},
    {"НомерТовара", "", true, true},
    {"ВидТовара", "", true, true},
    {"ГрупповойКод", "", true, true},
    {"КодТовара", "", true, true},
    {"ЦенаТовара", "", true, true},
    {"МассаТары", "", true, true},
    {"СрокГодности", "", true, true},
    {"Наименование1", "", true, true},
    {"Наименование2", "", true, true},
    {"ОтображатьИконку", "", true, true},
    {"ФорматЭтикетки", "", true, true},
    {"НомерОтдела", "", true, true},
    {"НомерОтделаШтучного", "", true, true},
    {"ТипШтриховогоКода", "", true, true},
    {"ПечататьДату", "", true, true},
    {"ПечататьЦену", "", true, true},
    {"ПечататьЗнакСертификации", "", true, true},
    {"ТекстПодЗнаком", "", true, true},
    {"Рекламная1", "", true, true},
    {"Рекламная2", "", true, true},
    {"НаименованиеПустогоТовара1", "", true, true},
    {"НаименованиеПустогоТовара2", "", true, true},
    {"Информация", "", true, true},
    {"ИтоговыйВес", "", true, false},
    {"ТекущийВес", "", true, false},
    {"Подсказка", "", true, true},
};

const TMethRec MethTable[MethCount] = {
    {"ОткрытьПорт", "", true, 1, &TBilanco::MethOpenPort},
    {"ЗакрытьПорт", "", false, 0, &TBilanco::MethClosePort},
    {"ПринятьТовары", "", true, 3, &TBilanco::MethReceiveGoods},
    {"ВыбратьТовары", "", true, 0, &TBilanco::MethSelectGoods},
    {"ПолучитьТовар", "", true, 1, &TBilanco::MethGetGoods},
    {"Очистить", "", false, 0, &TBilanco::MethClearGoods},
    {"ЗаписатьТовар", "", true, 0, &TBilanco::MethWriteGoods},
    {"ОтправитьТовары", "", true, 1, &TBilanco::MethSendGoods},
    {"ПолучитьПараметрыКлавиатуры", "", true, 0, &TBilanco::MethGetKeys},
    {"УстановитьПараметрыКлавиатуры", "", true, 0, &TBilanco::MethSetKeys},
    {"ПолучитьНомерНаКлавише", "", true, 1, &TBilanco::MethGetKeyNumber},
    {"УстановитьНомерНаКлавише", "", false, 2, &TBilanco::MethSetKeyNumber},
    {"ПолучитьФорматЭтикетки", "", true, 0, &TBilanco::MethGetLabelFormat},
    {"УстановитьФорматЭтикетки", "", true, 0, &TBilanco::MethSetLabelFormat},
    {"ПолучитьПараметрыЭтикетки", "", true, 0, &TBilanco::MethGetLabelParams},
    {"УстановитьПараметрыЭтикетки", "", true, 0, &TBilanco::MethSetLabelParams},
    {"ПолучитьТекущийВес", "", true, 0, &TBilanco::MethGetCurrentWeight},
};

const TParamDefault ParamDefaults[ParamDefaultCount] = {
    {2, 2, 1},  // ПринятьТовары: record parts
    {4, 0, 0},  // ПолучитьТовар: goods number, 0 = the next entry
    {7, 0, 1},  // ОтправитьТовары: record parts
};
