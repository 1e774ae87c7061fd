#include "PortSettings.h"
#include <cstddef>

namespace {

// One row per setting, in the enum's order. The Russian texts are what scripts and the
// technicians' tool have always seen: they are compared as they are.
constexpr TPortSettingNames Table[] = {
    {TPortSetting::ReadState, "the reading of its settings", "чтение текущих настроек порта"},
    {TPortSetting::QueueSizes, "the queue sizes", "буферы приёма и передачи по 8192 байта"},
    {TPortSetting::LineState, "9600 baud, 8 data bits, 1 stop bit", "9600 бод, 8 бит данных, 1 стоповый бит"},
    {TPortSetting::SpaceParity, "space parity", "чётность «пробел» (space)"},
    {TPortSetting::MarkParity, "mark parity", "чётность «маркер» (mark)"},
    {TPortSetting::Timeouts, "the time-outs", "тайм-ауты чтения и записи"},
    {TPortSetting::EvenOddParity, "even and odd parity", "чётность «чёт» и «нечет» (even, odd)"},
};

constexpr bool TableInEnumOrder() {
    for (size_t i = 0; i < sizeof(Table) / sizeof(Table[0]); ++i)
        if (uint8_t(Table[i].Setting) != i + 1) return false;
    return true;
}
static_assert(sizeof(Table) / sizeof(Table[0]) == LastPortSetting, "PortSettings: one row per setting");
static_assert(TableInEnumOrder(), "PortSettings: rows in the enum's order");

}  // namespace

const TPortSettingNames* FindPortSetting(TPortSetting setting) {
    const uint8_t n = uint8_t(setting);
    if (n == 0 || n > LastPortSetting) return nullptr;
    return &Table[n - 1];
}
