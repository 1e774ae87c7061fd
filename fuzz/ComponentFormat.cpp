// The component's side of a label format, in a unit of its own: the component's records and
// scalectl's settings each declare KeyCount, so the two headers do not meet in one file.
#include <string>
#include "ValueConvert.h"

// What the component makes of a format text that a script writes: false when it refuses it;
// otherwise the text it reads back and the information lines the format allows.
bool ComponentLabelFormat(const std::string& text, std::string& readBack, int& lines) {
    const auto format = ParseLabelFormat(text);
    if (!format) return false;
    readBack = FormatLabelFormat(*format);
    lines = InfoLineCountFor(*format).value_or(-1);
    return true;
}

// What the component reads back from a scale that holds the empty format (both bytes 0), which
// the tool sends without writing the property.
bool ComponentEmptyFormat(std::string& readBack, int& lines) {
    const TLabelFormat empty{};
    readBack = FormatLabelFormat(empty);
    // A number the table lacks leaves the count as it was: 0 in a component just started.
    lines = InfoLineCountFor(empty).value_or(0);
    return true;
}
