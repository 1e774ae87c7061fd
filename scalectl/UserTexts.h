// Texts that scalectl shows its user and that no other table holds yet: one place, so that they
// can be given in another language together.
#pragma once
#include <string>

namespace Texts {

// The text with its "%s" replaced by the value.
inline std::string Filled(const char* text, const std::string& value)
{
    std::string out = text;
    const size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, value);
}

// scalectl --version: the program's name and version follow as "scalectl 1.0.0".
constexpr const char* VersionLine = "scalectl %s: the technicians' tool of the Bilanco scale component";
// After the problems of a goods file that was taken for code page 1251.
constexpr const char* ReadAsCp1251 =
    "(the file was read as code page 1251, since it is not UTF-8; --encoding utf-8 reads it as UTF-8)";
constexpr const char* BadEncoding = "--encoding must be utf-8 or cp1251, not '%s'";
constexpr const char* EncodingIsForFiles = "--encoding is for goods send, keys set --file and label set --file";
constexpr const char* ExcelIsForReceive = "--excel is for goods receive";

}  // namespace Texts
