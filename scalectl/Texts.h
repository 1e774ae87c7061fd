// The texts that scalectl's diagnostics show a technician, in one table, so that the tool can
// later speak another language from one place. A text may hold %1..%9, replaced by the
// arguments in order. Pure code.
#pragma once
#include <string>
#include <vector>

enum class TText {
    // Why an exchange ended. %1 is "scale N on COMp".
    SilenceAddress, SilenceCommand, SilenceHeader, SilenceData, SilenceEnd,
    WrongAddressAck, WrongAck, WrongEnd, CutRecord, NoByte, DeviceVanished, WriteFailed, NoRecord,
    PortClosedMeanwhile, FailedWithoutCause, LineErrors, LineFraming, LineParity, LineOverrun, LineQueueFull,
    FailureTail, StepCommand, StepHeader, CommandName, PartMain, PartLine, PartTotal,
    CmdSetLabelFormat, CmdGetLabelFormat, CmdWriteGoods, CmdReadGoods, CmdSetKeys, CmdGetKeys, CmdGetWeight,
    CmdSetLabelParams, CmdGetLabelParams, CmdUnknown,
    StepNameAddress, StepNameCommand, StepNameHeader, StepNameData, StepNameEnd,
    // Opening the port.
    OpenMissing, OpenBusy, OpenOther,
    // Loading the component.
    LoadNotFound, LoadEnvMissing, LoadNotDll, Load64Bit, LoadOtherMachine, LoadDependency, LoadFailed,
    LoadNoMzHeader, LoadNoPeHeader, SystemError, SystemErrorWithText, RegisterNoExport, RegisterFailed, CreateNotRegistered, CreateFailed,
    // Goods transfers that stopped.
    EntryOne, EntryMany, SendStopped, SendWhole, SendNoneWhole, SendCutUnconfirmed, SendCutLines,
    SendNotSent, SendMix, SendFromMissing, SendFromOnlyOne, ReceiveStopped, OutputCannotCreate, AndMore,
    // scan and ports.
    ScanProgress, ScanFound, ScanOther, ScanSummary, ScanNone, ScanBadRange,
    PortsColumnPort, PortsColumnNow, PortsColumnSays, PortsNone, PortOpens, PortHeld, PortFails, PortLinked, PortNoName, PortWineLink,
    // The wire trace.
    TraceCannotCreate, TraceHeader, TraceBegins, TraceEnds, TraceLost, TraceSent, TraceReceived,
    TraceMark, TraceSpace, TraceGoodsPart, TraceAddress, TraceCommand, TraceHeaderBytes, TraceRecord, TraceAck, TraceEnd,
    CauseComplete, CauseSilence, CauseWrongByte, CauseCutRecord, CauseNoByte, CauseVanished, CauseWriteFailed,
    CauseNoRecord, CauseNone, TraceEndsAt, WordSilence, WordWrongByte, WordCutRecord, WordNoByte, WordVanished,
    WordWriteFailed, WordNoRecord,
    // The command line.
    UsageScalesOnlyScan, UsageFromRange, UsageTakesNoArguments,
    // Help.
    HelpOverviewMore, HelpPorts, HelpScan, HelpCauses, HelpSendMore, HelpReceiveMore,
};

// The text with its %n replaced by args[n-1].
std::string Say(TText text, const std::vector<std::string>& args = {});

// "1 entry", "12 entries".
std::string Entries(unsigned count);

// ---- Counts, durations and several problems.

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
