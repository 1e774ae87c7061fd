// A whole file as bytes, read or written in one call: the children's rows, /proc's small files
// seen through Wine's drive Z:. Threading: any thread.
#pragma once
#include <string>

namespace NBench {

// The file's bytes; "" when it cannot be opened.
std::string ReadFileText(const std::string& path);
// Replaces the file with `text`; false when it could not be written whole.
bool WriteFileText(const std::string& path, const std::string& text);

}  // namespace NBench
