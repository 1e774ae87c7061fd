// The Windows edge of scalectl: text to the console or to redirected output, and whole files.
// Texts are UTF-8 inside the tool; the console gets UTF-16 (so Cyrillic shows in any console code
// page), a redirected stream gets the UTF-8 bytes.
#pragma once
#include <string>
#include "Utf8.h"  // Wide and Utf8, the host stand-in's

void WriteOut(const std::string& utf8);
void WriteErr(const std::string& utf8);
// The standard error stream is a console or a terminal (where a progress line belongs).
bool ErrIsTerminal();
// The width of the error stream's console in characters (80 when it tells none).
size_t ErrColumns();
// Moves the error stream's cursor to the start of the line `lines` above the current one, to
// draw those lines again: through the console when it is one, else by a terminal's escape.
void ErrCursorUp(size_t lines);

// The whole file (path UTF-8). False with a message naming the file and the system's reason.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& why);
// Writes the file through a neighbour "<path>.part" that takes the name when complete, so a failed
// write never leaves half a file under the name; a file already under the name is replaced only
// when `replace`, else the write fails and leaves it as it was.
bool WriteWholeFile(const std::string& path, const std::string& content, bool replace, std::string& why);
// UTF-8 text in a Windows code page; false when a character is not in it.
bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out);

// The user's short date pattern ("dd.MM.yyyy" in the Russian locale).
std::string ShortDatePattern();
