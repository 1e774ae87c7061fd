// A goods entry's records in words, for the control's "get goods G fields" and "get goods G line
// L text": what a 1C programmer compares with the script's values, the names decoded from the
// scale's code page 866 to UTF-8. The hex forms stay for the bytes themselves. Pure code.
#pragma once

#include <string>

#include "ScaleState.h"

namespace NVirtualScale {

// "kind=2 group=3 code=1001 price=12.50 tare=250 shelf_life=10 name1="Сыр" name2="""; the shelf
// life a number or a date dd.mm.yyyy; a name without its padding zeros, in double quotes with
// '"' and '\' escaped by '\'. `main` is the 61-byte main record.
std::string GoodsFieldsText(const TBytes& main);
// An information line (48 bytes) as a quoted text, the same way.
std::string InfoLineText(const TBytes& line);

}  // namespace NVirtualScale
