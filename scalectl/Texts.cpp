#include "Texts.h"
#include <cstdio>

namespace {

std::string Counted(unsigned count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string GoodsEntries(unsigned count) { return Counted(count, "goods entry", "goods entries"); }

std::string Keys(unsigned count) { return Counted(count, "key", "keys"); }

std::string Duration(double seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[32];
    if (seconds < 0.9995)
        std::snprintf(text, sizeof text, "%u ms", static_cast<unsigned>(seconds * 1000 + 0.5));
    else
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

std::string SentText(unsigned count, const std::string& where, double seconds)
{
    return "sent " + GoodsEntries(count) + " to " + where + " in " + Duration(seconds);
}

std::string ReceivedText(unsigned count, const std::string& where, double seconds)
{
    return "received " + GoodsEntries(count) + " from " + where + " in " + Duration(seconds);
}

std::string KeysWrittenText(unsigned changed, unsigned given)
{
    if (changed == 0)
        return "wrote the key table: no key changed (the scale held " +
               std::string(given == 1 ? "that goods number" : "those goods numbers") + " already)";
    return "wrote the key table: " + Keys(changed) + " changed" +
           (given == changed ? std::string() : " (" + std::to_string(given) + " given)");
}

std::string InfoLinesNotSentText(unsigned entriesWithLines)
{
    return "the information lines of " + GoodsEntries(entriesWithLines) +
           " were not sent: --parts 1 sends the main records only, and the scale keeps the lines it "
           "held; use --parts 3 to send the lines too";
}

std::string BadSettingsText(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text + (problems.size() == 1 ? "a bad setting" : std::to_string(problems.size()) + " bad settings") +
           "; nothing was sent";
}
