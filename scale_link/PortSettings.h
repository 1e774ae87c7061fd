// The line settings a port writes when it opens, each with the names that tell which one a
// device refused: English for the port's own error, Russian for the report a script and a
// technician read. One table, so the two languages cannot drift apart. Pure: no Win32.
#pragma once
#include <cstdint>

// In the order Open writes them; a device may refuse any of them. The numbers are those of
// TBilancoPortSetting (the diagnostics): append only.
enum class TPortSetting : uint8_t {
    None = 0,
    ReadState = 1,      // GetCommState: the device's settings could not be read
    QueueSizes = 2,     // SetupComm: the driver's queues of InQueueSize / OutQueueSize bytes
    LineState = 3,      // SetCommState: 9600 baud, 8 data bits, one stop bit, no flow control
    SpaceParity = 4,    // SetCommState: space parity, for every byte after the address
    MarkParity = 5,     // SetCommState: mark parity, for the address byte
    Timeouts = 6,       // SetCommTimeouts
    EvenOddParity = 7,  // SetCommState: even or odd parity, the ninth bit without mark and space
};
constexpr uint8_t LastPortSetting = uint8_t(TPortSetting::EvenOddParity);

struct TPortSettingNames {
    TPortSetting Setting;
    const char* Diagnostic;  // English: "Port '\\.\COMn' refused <Diagnostic>"
    // Code page 1251, as every narrow text of the component: " Порт COMn не принял настройку: <Russian>."
    const char* Russian;
};

// The names of a setting; null for None and for a number no setting has (a value that came
// from outside, such as a diagnostics record of another build).
const TPortSettingNames* FindPortSetting(TPortSetting setting);
