/*
 * Builds the messages and help pages that scalectl shows, as strings; nothing here prints. Fixed
 * sentences sit in one constant table, where Say finds a row by its id and puts the caller's
 * arguments into the numbered places. The summaries of transfers, key tables and settings are
 * joined in code instead, from a count with its noun and a time worded by Duration. No function
 * keeps state between calls, so their order is free. An argument is known only by its place in the
 * list, so a pattern and its callers must change together.
 */
#include "Texts.h"
#include <cstdio>

namespace {

// Rows are found by Id and not by position, so their order is free: TraceGoodsPart stands before
// TraceSpace here and after it in the enum. Nothing checks at compile time that an id has a row,
// or only one; Say takes the first match.
struct TTextRow {
    TText Id;
    // Points to a string literal, which lives as long as the program, so no row owns memory. A
    // long text is several adjacent literals that the compiler joins, so the space between two
    // pieces has to be written inside one of them.
    const char* Text;
};

// Every text of the diagnostics, and the help that explains them.
const TTextRow Table[] = {
    {TText::SilenceAddress, "no answer from %1: the scale did not answer its address within %2 ms; check the scale's "
                            "number (scalectl scan lists the numbers that answer), that the scale is on, and the cable"},
    {TText::SilenceCommand, "no answer from %1: the scale answered its address but not the command %2 within %3 ms; "
                            "the scale may be in a menu or may not know the command: check its mode"},
    {TText::SilenceHeader, "no answer from %1: the scale took the command but did not answer the goods header (goods "
                           "%2, %3) within %4 ms; check that the scale holds goods numbers that high"},
    {TText::SilenceData, "no answer from %1: the scale acknowledged the command but sent none of the %2 bytes of the "
                         "record within %3 ms; check the scale's mode and the cable"},
    {TText::SilenceEnd, "no answer from %1: the scale did not end the exchange (no 0x10 within %2 ms after the "
                        "record); it may not have taken what was sent: check the scale and repeat"},
    {TText::WrongAddressAck, "%1: the scale answered %2 where it acknowledges its address with 0x77: another device "
                             "or a wrong speed on the line (the scale must be set to 9600 baud)"},
    {TText::WrongAck, "%1: the scale answered %2 where it acknowledges %3 with 0x01: another device or a wrong speed "
                      "on the line (the scale must be set to 9600 baud)"},
    {TText::WrongEnd, "%1: the scale ended the exchange with %2 instead of 0x10: noise, another device or a wrong "
                      "speed on the line"},
    {TText::CutRecord, "%1: the record was cut after %2 of %3 bytes: the scale stopped sending in the middle (a loose "
                       "cable or connector, a scale switched off, or noise on the line)"},
    {TText::NoByte, "%1: the port announced a byte and gave none: the adapter or its driver misbehaves; try another "
                    "port or adapter"},
    {TText::DeviceVanished, "%1: COM%2 vanished during the exchange (%3): the USB-serial adapter was pulled or its "
                            "driver failed; plug it in again and check with scalectl ports"},
    {TText::WriteFailed, "%1: writing to COM%2 failed (%3): the adapter or its driver fails; plug it in again and "
                         "check with scalectl ports"},
    {TText::NoRecord, "%1: the component had no record to send (a fault of the component, not of the line)"},
    {TText::PortClosedMeanwhile, "%1: the port was closed while the operation ran"},
    {TText::FailedWithoutCause, "no answer from %1: the operation failed"},
    {TText::LineErrors, "; the port also reported %1: a wrong speed, a bad cable or interference"},
    {TText::LineFraming, "framing errors"},
    {TText::LineParity, "parity errors"},
    {TText::LineOverrun, "overruns"},
    {TText::LineQueueFull, "a full input queue"},
    {TText::FailureTail, " (%1: %2 -1)"},
    {TText::StepCommand, "the command"},
    {TText::StepHeader, "the goods header"},
    {TText::CommandName, "%1 (%2)"},
    {TText::PartMain, "main record"},
    {TText::PartLine, "information line %1"},
    {TText::PartTotal, "total weight"},
    {TText::CmdSetLabelFormat, "set label format"},
    {TText::CmdGetLabelFormat, "get label format"},
    {TText::CmdWriteGoods, "write goods"},
    {TText::CmdReadGoods, "read goods"},
    {TText::CmdSetKeys, "set keys"},
    {TText::CmdGetKeys, "get keys"},
    {TText::CmdGetWeight, "get weight"},
    {TText::CmdSetLabelParams, "set label parameters"},
    {TText::CmdGetLabelParams, "get label parameters"},
    {TText::CmdUnknown, "unknown"},
    {TText::StepNameAddress, "address"},
    {TText::StepNameCommand, "command"},
    {TText::StepNameHeader, "header"},
    {TText::StepNameData, "data"},
    {TText::StepNameEnd, "end"},

    {TText::OpenMissing, "COM%1 could not be opened: the system has no such port; scalectl ports lists the ports "
                         "this machine has"},
    {TText::OpenBusy, "COM%1 could not be opened: another program holds it (a terminal, another scale program, "
                      "1C:Enterprise itself); close it and try again"},
    {TText::OpenOther, "COM%1 could not be opened (%2)"},

    {TText::LoadNotFound, "Bilanco.dll not found beside scalectl.exe or in a folder above it (or set BILANCO_DLL to "
                          "its path)"},
    {TText::LoadEnvMissing, "BILANCO_DLL names %1, which does not exist"},
    {TText::LoadNotDll, "%1 is not a Windows DLL (%2): copy Bilanco.dll again"},
    {TText::Load64Bit, "%1 is a 64-bit DLL; scalectl and 1C:Enterprise 7.7 need the 32-bit Bilanco.dll"},
    {TText::LoadOtherMachine, "%1 is not a 32-bit Windows DLL (machine type 0x%2)"},
    {TText::LoadDependency, "%1 could not be loaded: a DLL it needs is missing (%2)"},
    {TText::LoadFailed, "%1 could not be loaded (%2)"},
    {TText::LoadNoMzHeader, "no MZ header"},
    {TText::LoadNoPeHeader, "no PE header"},
    {TText::SystemError, "error %1"},
    {TText::SystemErrorWithText, "error %1: %2"},
    {TText::RegisterNoExport, "%1 has no DllRegisterServer: it is not the Bilanco component"},
    {TText::RegisterFailed, "the component %1 could not be registered: it could not write its registration to the "
                            "registry (%2); run scalectl once as an administrator, or register the DLL with regsvr32 "
                            "as an administrator"},
    {TText::CreateNotRegistered, "the component AddIn.Bilanco is not registered (%1): register Bilanco.dll with "
                                 "regsvr32, or run scalectl once as an administrator"},
    {TText::CreateFailed, "the component AddIn.Bilanco could not be created (%1)"},

    {TText::EntryOne, "%1 entry"},
    {TText::EntryMany, "%1 entries"},
    {TText::SendStopped, "the send stopped at entry %1 of %2 of the file (goods %3)"},
    {TText::SendWhole, "%1 reached the scale whole (goods %2)"},
    {TText::SendNoneWhole, "no entry of this send reached the scale whole"},
    {TText::SendCutUnconfirmed, "entry %1 (goods %2) was cut: the scale did not confirm its %3, so the scale may "
                                "hold it in part, whole or not at all"},
    {TText::SendCutLines, "entry %1 (goods %2) was cut: its %3 reached the scale, its %4 was not confirmed"},
    {TText::SendNotSent, "%1 were not sent (goods %2)"},
    {TText::SendMix, "the scale now holds a mix of new and old entries; once the cause is mended, resume with: %1"},
    {TText::SendFromMissing, "--from %1: the file has no entry with goods number %1"},
    {TText::SendFromOnlyOne, "--from is for goods send"},
    {TText::ReceiveStopped, "the receive stopped at goods %1 (%2 of %3 had arrived whole); nothing was written"},
    {TText::OutputCannotCreate, "%1 cannot be created (%2); nothing was received"},
    {TText::AndMore, "%1 and %2 more"},

    {TText::ScanProgress, "scanning COM%1: scale %2 (%3 of %4), %5 found"},
    {TText::ScanFound, "scale %1: weight %2"},
    {TText::ScanOther, "scale %1: does not work: %2"},
    {TText::ScanSummary, "%1 of %2 scale numbers answered on COM%3 (%4..%5, %6 s)"},
    {TText::ScanNone, "no scale answered on COM%1 for the numbers %2..%3: check the cable, that the scale is on and "
                      "set to 9600 baud, and the COM number (scalectl ports)"},
    {TText::ScanBadRange, "--scales must be A-B with 0 <= A <= B <= 99, not '%1'"},
    {TText::PortsColumnPort, "port"},
    {TText::PortsColumnNow, "now"},
    {TText::PortsColumnSays, "what the system says"},
    {TText::PortsNone, "this machine has no COM ports"},
    {TText::PortOpens, "opens now"},
    {TText::PortHeld, "held by another program"},
    {TText::PortFails, "does not open (%1)"},
    {TText::PortLinked, "linked to %1"},
    {TText::PortNoName, "no name given"},
    {TText::PortWineLink, "Wine's link dosdevices/com%1"},

    {TText::TraceCannotCreate, "--trace %1: the file cannot be created (%2)"},
    {TText::TraceHeader, "# scalectl wire trace, %1: time in ms since the trace began; H> host to scale with the "
                         "parity bit it set, S< scale to host"},
    {TText::TraceBegins, "exchange %1 begins: scale %2, command %3"},
    {TText::TraceEnds, "exchange %1 ends: %2"},
    {TText::TraceLost, "%1 events lost: the trace was not taken in time"},
    {TText::TraceSent, "H>"},
    {TText::TraceReceived, "S<"},
    {TText::TraceMark, "mark"},
    {TText::TraceGoodsPart, ", goods %1, %2"},
    {TText::TraceSpace, "space"},
    {TText::TraceAddress, "address"},
    {TText::TraceCommand, "command"},
    {TText::TraceHeaderBytes, "header: goods %1, %2"},
    {TText::TraceRecord, "record of %1 bytes"},
    {TText::TraceAck, "acknowledgement"},
    {TText::TraceEnd, "end"},
    {TText::CauseComplete, "complete"},
    {TText::CauseSilence, "silence at the %1 step after %2 ms"},
    {TText::CauseWrongByte, "%1 came where %2 was due"},
    {TText::CauseCutRecord, "record cut after %1 of %2 bytes"},
    {TText::CauseNoByte, "the port announced a byte and gave none"},
    {TText::CauseVanished, "the port vanished (%1)"},
    {TText::CauseWriteFailed, "a write failed (%1)"},
    {TText::CauseNoRecord, "no record to send"},
    {TText::CauseNone, "no exchange"},
    {TText::TraceEndsAt, "exchange %1 ends: %2 at the %3 step"},
    {TText::WordSilence, "silence"},
    {TText::WordWrongByte, "a wrong byte"},
    {TText::WordCutRecord, "a cut record"},
    {TText::WordNoByte, "no byte"},
    {TText::WordVanished, "the port vanished"},
    {TText::WordWriteFailed, "a failed write"},
    {TText::WordNoRecord, "no record"},

    {TText::UsageScalesOnlyScan, "--scales is for scan"},
    {TText::UsageFromRange, "--from must be a goods number 1..999, not '%1'"},
    {TText::UsageTakesNoArguments, "%1 takes no arguments"},

    {TText::HelpOverviewMore,
     "\n"
     "Finding faults:\n"
     "  ports                                    list the COM ports, what each is, and whether it opens\n"
     "  scan [--scales A-B]                      find the scale numbers that answer on the port\n"
     "  --trace FILE                             (with any command that talks to a scale) write every\n"
     "                                           byte on the line to FILE, or to the error stream for '-'\n"
     "  goods send FILE.csv --from NUMBER        resume a send that stopped, from goods NUMBER\n"
     "  help causes                              what each failure message means and what to check\n"
     "\n"
     "Exit codes of plain causes (a 4 or a 5 with a number of its own):\n"
     "  8  the port is held by another program\n"
     "  9  a wrong byte on the line (another device, or a wrong speed)\n"
     "  10 a record was cut in the middle\n"
     "  11 the port vanished or failed during the operation (adapter pulled)\n"},
    {TText::HelpSendMore,
     "\n"
     "  --from NUMBER  send the rows of the file from the row of goods NUMBER on. A send that\n"
     "              stops says which entries reached the scale whole, which one was cut and\n"
     "              which were not sent (the scale then holds a mix of new and old entries), and\n"
     "              gives the command that resumes it.\n"},
    {TText::HelpReceiveMore,
     "\n"
     "Before the transfer the tool checks that it can create FILE.csv there. A receive that stops\n"
     "names the goods number it stopped at and writes no file.\n"},
    {TText::HelpPorts,
     "Usage: scalectl ports\n"
     "\n"
     "Lists the COM ports this machine has: for each, whether it opens now (or another program\n"
     "holds it) and what the system says it is (a USB-serial adapter's name where Windows has\n"
     "one; under Wine, the Linux device the port is linked to). Opening a port for the check\n"
     "sends nothing on the line.\n"},
    {TText::HelpScan,
     "Usage: scalectl [--port N] scan [--scales A-B]\n"
     "\n"
     "Asks every scale number A..B (default 1-32) on the port for its weight and lists those\n"
     "that answer, each with its weight. A number that stays silent costs the component's\n"
     "800 ms silence limit, so 32 numbers take about half a minute; a progress line shows how\n"
     "far it is. Exit code 5 when no number answered.\n"},
    {TText::HelpCauses,
     "What a failure message says, and what to check (the exit code in brackets):\n"
     "\n"
     "  the scale did not answer its address [5]\n"
     "      the scale's number (--scale; scalectl scan lists the numbers that answer), that\n"
     "      the scale is on, the cable, the COM number (scalectl ports)\n"
     "  it answered its address but not the command [5]\n"
     "      the scale's mode (a menu open on the scale); whether the model knows the command\n"
     "  it did not answer the goods header [5]\n"
     "      the goods number: the scale may not hold numbers that high\n"
     "  it sent none of the record, or did not end the exchange [5]\n"
     "      the scale's state; repeat the operation\n"
     "  it answered 0x55 where it acknowledges with 0x77 (any wrong byte) [9]\n"
     "      another device on the line, or a speed other than 9600 baud on the scale\n"
     "  the record was cut after N of M bytes [10]\n"
     "      a loose cable or connector, a scale switched off, noise on the line\n"
     "  COMn vanished during the exchange, or writing to it failed [11]\n"
     "      the USB-serial adapter: pulled, or its driver failed (scalectl ports)\n"
     "  COMn could not be opened: the system has no such port [4]\n"
     "      the COM number (scalectl ports lists the ports there are)\n"
     "  COMn could not be opened: another program holds it [8]\n"
     "      close the other program (a terminal, another scale program, 1C:Enterprise)\n"
     "  ...; the port also reported framing errors, parity errors or overruns\n"
     "      the speed on both sides, the cable, interference\n"
     "\n"
     "A goods send that stops names the entries that reached the scale whole, the one that was\n"
     "cut and those not sent: the scale then holds a mix of new and old entries. Mend the\n"
     "cause and resume with the command the message gives (goods send FILE --from NUMBER).\n"
     "--trace FILE shows every byte of the exchanges with its time, as the protocol describes\n"
     "them: the address with mark parity, everything else the host sends with space parity.\n"},
};

}  // namespace

// Finds the pattern by a linear search, then copies it character by character and swaps each %n
// for args[n-1]. PortLinked with "COM5" gives "linked to COM5". A place may occur more than once:
// SendFromMissing uses %1 twice, so the single argument 12 gives "--from 12: the file has no entry
// with goods number 12".
std::string Say(TText text, const std::vector<std::string>& args)
{
    // Stays in force when no row matches: the copying loop then ends at once and the result is an
    // empty string.
    const char* pattern = "";
    for (const TTextRow& row : Table)
        if (row.Id == text) {
            pattern = row.Text;
            break;
        }
    std::string out;
    // Goes over the pattern once. Arguments go straight to the output and are not searched again,
    // so a file name that contains %2 appears as it is.
    for (const char* p = pattern; *p; ++p) {
        // Exactly one digit counts, so %10 reads as %1 followed by a 0, and %0 or a % before any
        // other character is copied unchanged. For a % at the end of the pattern p[1] is the
        // terminating zero, which fails the digit test.
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            const size_t n = size_t(p[1] - '1');
            // A place with no argument disappears from the text without an error, so passing too
            // few leaves a gap in the sentence. Arguments that the pattern does not name are
            // ignored.
            if (n < args.size())
                out += args[n];
            // Steps from the % to its digit; the loop's own ++p then goes past the digit, which
            // would otherwise be copied after the argument.
            ++p;
            continue;
        }
        out += *p;
    }
    return out;
}

// Takes the singular for exactly 1 and the plural for all else: 0 gives "0 entries" and 21 gives
// "21 entries". Both forms are rows of the table, while the nouns of Counted below are written in
// the code.
std::string Entries(unsigned count)
{
    return Say(count == 1 ? TText::EntryOne : TText::EntryMany, {std::to_string(count)});
}

namespace {

std::string Counted(unsigned count, const char* one, const char* many)
{
    // The brackets are needed: + binds tighter than == and ?:, so without them the joined string
    // would become the left side of the comparison.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string GoodsEntries(unsigned count) { return Counted(count, "goods entry", "goods entries"); }

std::string Keys(unsigned count) { return Counted(count, "key", "keys"); }

// Picks the unit by size: whole milliseconds below 0.9995 s, from there on seconds with one
// decimal. 0.084 gives "84 ms" and 75 gives "75.0 s", as there is no step up to minutes.
std::string Duration(double seconds)
{
    // A negative time counts as zero and gives "0 ms". This has to come before the cast below,
    // because converting a floating value of -1 or less to unsigned is undefined.
    if (seconds < 0)
        seconds = 0;
    char text[32];
    // The limit is 0.9995 and not 1 because adding 0.5 before the cast rounds to the nearest
    // millisecond: 0.9996 would come out as "1000 ms". With this limit it prints "1.0 s", while
    // 0.9994 still gives "999 ms".
    if (seconds < 0.9995)
        std::snprintf(text, sizeof text, "%u ms", static_cast<unsigned>(seconds * 1000 + 0.5));
    else
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// The plural and rounding rules of GoodsEntries and Duration hold here too. The caller brings
// where as a finished phrase, such as "scale 1 on COM1", since it is inserted as given.
std::string SentText(unsigned count, const std::string& where, double seconds)
{
    return "sent " + GoodsEntries(count) + " to " + where + " in " + Duration(seconds);
}

// Mirrors SentText with another verb and "from" for "to"; reword the two together so that they
// stay alike.
std::string ReceivedText(unsigned count, const std::string& where, double seconds)
{
    return "received " + GoodsEntries(count) + " from " + where + " in " + Duration(seconds);
}

// Compares the two counts to choose the ending: 1 changed of 2 given ends in "1 key changed (2
// given)", 2 of 2 in "2 keys changed", and 0 of 2 says that no key changed and why.
std::string KeysWrittenText(unsigned changed, unsigned given)
{
    // Zero gets a sentence of its own, which would otherwise read "0 keys changed". Here given
    // only decides the wording: 1 makes it "that goods number", any other count "those goods
    // numbers".
    if (changed == 0)
        return "wrote the key table: no key changed (the scale held " +
               std::string(given == 1 ? "that goods number" : "those goods numbers") + " already)";
    // The number given is added only where it differs from the number changed; otherwise the same
    // figure would stand there twice.
    return "wrote the key table: " + Keys(changed) + " changed" +
           (given == changed ? std::string() : " (" + std::to_string(given) + " given)");
}

// Only words the notice. Whether it is due is for the caller to decide, as a count of 0 still
// gives a full sentence about "0 goods entries".
std::string InfoLinesNotSentText(unsigned entriesWithLines)
{
    return "the information lines of " + GoodsEntries(entriesWithLines) +
           " were not sent: --parts 1 sends the main records only, and the scale keeps the lines it "
           "held; use --parts 3 to send the lines too";
}

// Lists the problems first and closes with a line that counts them: two problems give three lines,
// the last being "2 bad settings; nothing was sent". That promise holds only if the caller checks
// every setting before it sends anything.
std::string BadSettingsText(const std::vector<std::string>& problems)
{
    std::string text;
    // Each problem gets its line break here, so the entries should come without one. The closing
    // line has none, which leaves it to whoever prints the text.
    for (const std::string& problem : problems)
        text += problem + "\n";
    // One problem reads "a bad setting" without a figure; any other number is written out, so an
    // empty list would give "0 bad settings".
    return text + (problems.size() == 1 ? "a bad setting" : std::to_string(problems.size()) + " bad settings") +
           "; nothing was sent";
}
