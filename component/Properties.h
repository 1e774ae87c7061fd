// The properties: one row each, in the order the host addresses them by (the shell's property
// calls and name lookups read the same table), and their values read and written from the
// host's variants.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include "ComponentData.h"
#include "ComponentHost.h"

// How a property's value goes between its field and the host's variant.
enum class TPropertyConversion : uint8_t {
    Integer,      // a 1-, 2- or 3-byte unsigned or a 4-byte signed field; a write keeps the low bytes
    ScaleNumber,  // an integer limited to the scale numbers (ValueConvert)
    GoodsNumber,  // an integer; one out of range is refused with an error report
    IconStyle,    // an integer; one out of range is ignored
    Price,        // the 32-bit field in hundredths; a double to the script
    ShelfLife,    // a date (text) or a number of days, both ways
    Text,         // an OEM text field of Width bytes, ANSI text to the script
    LabelFormat,  // its text form (a letter and a number); a bad one is refused with a report
    Information,  // the information lines as the host's value list
    Tip,          // the progress icon's tip
    EventSource,  // the script's text as it is; an empty, too long or broken one is refused with a report
    PortNumber,   // the port's number, read only
};

struct TPropertyRow {
    const char* Name;                    // the local name; the English alias is empty for all
    void* (*Field)(TComponentData& c);   // null for those that live outside the state
    uint8_t Width;                       // the field's size in bytes, taken from the field itself
    TPropertyConversion Conversion;
    bool Writable;                       // every property can be read
};

extern const TPropertyRow PropertyTable[];
extern const long PropertyCount;

class TProperties {
public:
    TProperties(TComponentData& data, TComponentHost& host) : Data(data), Host(host) {}
    TProperties(const TProperties&) = delete;
    TProperties& operator=(const TProperties&) = delete;

    // By the row's index. Answer 0 for success, 1 for failure (also before Init, for an index
    // out of the table, and for a write of a read-only property); never throw.
    int Get(long index, VARIANT* value);
    int Set(long index, VARIANT* value);

private:
    TComponentData& Data;
    TComponentHost& Host;
};

// Takes the number of information lines from the label format (kept when the format has none).
void UpdateInfoLineCount(TComponentData& data);
