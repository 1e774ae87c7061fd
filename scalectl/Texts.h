// The tool's messages that carry counts, durations or several problems, in one place, so that
// a translation finds them together. Each answers the text without "scalectl: " and without
// the final line end.
//
// Pure code: no system calls.
#pragma once
#include <string>
#include <vector>

// "1 goods entry", "2 goods entries", "0 goods entries".
std::string GoodsEntries(unsigned count);
// "1 key", "5 keys".
std::string Keys(unsigned count);
// A transfer's duration: milliseconds under a second ("84 ms"), else tenths ("8.3 s").
std::string Duration(double seconds);

// "sent 1 goods entry to scale 1 on COM1 in 84 ms"
std::string SentText(unsigned count, const std::string& where, double seconds);
// "received 10 goods entries from scale 1 on COM1 in 0.9 s"
std::string ReceivedText(unsigned count, const std::string& where, double seconds);
// "wrote the key table: 1 key changed (2 given)", or "...: no key changed (the scale held those
// goods already)".
std::string KeysWrittenText(unsigned changed, unsigned given);
// A send with --parts 1 of a file whose rows have information lines.
std::string InfoLinesNotSentText(unsigned entriesWithLines);
// Bad settings: every problem on a line of its own, then what happened.
std::string BadSettingsText(const std::vector<std::string>& problems);
