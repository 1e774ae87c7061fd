// The text forms of a run on several scales: the summary table and the progress lines' fitting
// to the terminal.
//
// Pure code: no system calls.
#pragma once
#include <string>
#include <vector>

// Rows of cells as a table: each column as wide as its widest cell (in characters, DisplayWidth),
// two blanks between columns, no blanks at the ends of lines; every line ends with "\n".
std::string TableText(const std::vector<std::vector<std::string>>& rows);

// At most `columns` characters of a UTF-8 line (cut at a character's boundary).
std::string FitWidth(const std::string& utf8, size_t columns);
