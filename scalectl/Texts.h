// Every text scalectl shows its user, in one table, in English and in Russian. A text may hold
// %1..%9, replaced by the arguments in order. A counted text (the last ids, from CountEntries on)
// holds its plural forms separated by '|': English "one|other", Russian "one|few|many" (1 товар,
// 2 товара, 5 товаров).
//
// The language is chosen once, at start, before anything is said; English until then, so that
// pure code and its tests speak English unless they choose. Pure code.
#pragma once
#include <string>
#include <vector>
#include "Language.h"

enum class TText {
    // Why an exchange ended. %1 is "scale N on COMp".
    SilenceAddress,
    SilenceCommand,
    SilenceHeader,
    SilenceData,
    SilenceEnd,
    WrongAddressAck,
    WrongAck,
    WrongEnd,
    CutRecord,
    NoByte,
    DeviceVanished,
    WriteFailed,
    NoRecord,
    PortClosedMeanwhile,
    FailedWithoutCause,
    LineErrors,
    LineFraming,
    LineParity,
    LineOverrun,
    LineQueueFull,
    FailureTail,
    StepCommand,
    StepHeader,
    CommandName,
    PartMain,
    PartLine,
    PartTotal,
    CmdSetLabelFormat,
    CmdGetLabelFormat,
    CmdWriteGoods,
    CmdReadGoods,
    CmdSetKeys,
    CmdGetKeys,
    CmdGetWeight,
    CmdSetLabelParams,
    CmdGetLabelParams,
    CmdUnknown,
    StepNameAddress,
    StepNameCommand,
    StepNameHeader,
    StepNameData,
    StepNameEnd,
    // Opening the port.
    OpenMissing,
    OpenBusy,
    OpenOther,
    // Loading the component.
    LoadNotFound,
    LoadEnvMissing,
    LoadNotDll,
    Load64Bit,
    LoadOtherMachine,
    LoadDependency,
    LoadFailed,
    LoadNoMzHeader,
    LoadNoPeHeader,
    SystemError,
    SystemErrorWithText,
    RegisterNoExport,
    RegisterFailed,
    CreateNotRegistered,
    CreateFailed,
    // Goods transfers that stopped.
    SendStopped,
    SendWhole,
    SendNoneWhole,
    SendCutUnconfirmed,
    SendCutLines,
    SendNotSent,
    SendMix,
    SendFromMissing,
    SendFromOnlyOne,
    ReceiveStopped,
    OutputCannotCreate,
    AndMore,
    // scan and ports.
    ScanProgress,
    ScanFound,
    ScanOther,
    ScanSummary,
    ScanNone,
    ScanBadRange,
    PortsColumnPort,
    PortsColumnNow,
    PortsColumnSays,
    PortsNone,
    PortOpens,
    PortHeld,
    PortFails,
    PortLinked,
    PortNoName,
    PortWineLink,
    // The wire trace.
    TraceCannotCreate,
    TraceHeader,
    TraceBegins,
    TraceEnds,
    TraceLost,
    TraceSent,
    TraceReceived,
    TraceMark,
    TraceSpace,
    TraceGoodsPart,
    TraceAddress,
    TraceCommand,
    TraceHeaderBytes,
    TraceRecord,
    TraceAck,
    TraceEnd,
    CauseComplete,
    CauseSilence,
    CauseWrongByte,
    CauseCutRecord,
    CauseNoByte,
    CauseVanished,
    CauseWriteFailed,
    CauseNoRecord,
    CauseNone,
    TraceEndsAt,
    WordSilence,
    WordWrongByte,
    WordCutRecord,
    WordNoByte,
    WordVanished,
    WordWriteFailed,
    WordNoRecord,
    // The command line.
    UsageScalesOnlyScan,
    UsageFromRange,
    UsageTakesNoArguments,
    UsageUnknownOption,
    UsageNeedsValue,
    UsagePortRange,
    UsageScaleRange,
    UsageTimeoutRange,
    UsagePartsRange,
    UsageBadLanguage,
    UsageBadEncoding,
    UsageEncodingForFiles,
    UsageExcelForReceive,
    UsageSetNeedsItems,
    UsageNeedsGetOrSet,
    UsageReceiveNeedsRange,
    UsageFirstRange,
    UsageCountRange,
    UsageSendNeedsFile,
    UsageOutputNotForSend,
    UsageSendParts,
    UsageGoodsNeedsVerb,
    UsageFileForSet,
    UsageUnknownCommand,
    UsagePartsForGoods,
    UsageOutputForReceive,
    UnexpectedFailure,
    VersionLine,
    // Help.
    HelpOverview,
    HelpOverviewMore,
    HelpWeight,
    HelpKeys,
    HelpLabel,
    HelpReceive,
    HelpReceiveMore,
    HelpSend,
    HelpSendMore,
    HelpPorts,
    HelpScan,
    HelpCauses,
    // Files.
    FileCannotOpen,
    FileCannotRead,
    FileCannotCreate,
    FileCannotWrite,
    FileCannotReplace,
    // The goods file and the settings: problems named by line and column.
    ProblemAtLine,
    ProblemAtColumn,
    CsvUnclosedQuote,
    CsvTextAfterQuote,
    CsvQuoteInside,
    CsvBothSeparators,
    FieldEmptyWhole,
    FieldNotWhole,
    FieldOutOfRange,
    FieldNotPrice,
    FieldNumberKept,
    GoodsFileEmpty,
    GoodsUnknownColumn,
    GoodsColumnTwice,
    GoodsColumnMissing,
    GoodsFieldCount,
    GoodsNumberTwice,
    GoodsNoRows,
    GoodsInfoNotAllowed,
    GoodsBadRows,
    GoodsPerhapsMore,
    GoodsReadAsCp1251,
    TextNotUtf8,
    TextCannotHold,
    TextTooLong,
    ShelfNumberRange,
    ShelfNeither,
    ShelfYearRange,
    ShelfNotDate,
    SettingNotAssignment,
    SettingOrigin,
    KeyRange,
    KeyGoodsRange,
    KeyTwice,
    SettingUnknown,
    SettingTwice,
    SettingBadFormat,
    SettingByteRange,
    SettingTextProblem,
    NothingSent,
    // The component's answers and the transfers.
    Where,
    ComponentRefusedScale,
    ComponentRefused,
    DidNotEnd,
    ReadingFailed,
    WritingFailed,
    CallingFailed,
    InBrackets,
    KeyNotKept,
    SettingNotTaken,
    FormatNotTaken,
    WroteFormat,
    WroteParams,
    WroteFormatAndParams,
    NoInfoLinesRead,
    NoInfoLinesSent,
    NothingToReceive,
    NothingToSend,
    GoodsOutsideRange,
    Receiving,
    Sending,
    ProgressLine,
    ReceiveEndedWith,
    SendEndedWith,
    ValueRefused,
    EntryNotStored,
    EntryLost,
    EntryKeptOther,
    NoValueList,
    NoPrice,
    NoDate,
    SentSummary,
    ReceivedSummary,
    KeysChanged,
    KeysChangedOfGiven,
    KeysNoneChangedOne,
    KeysNoneChangedMany,
    InfoLinesNotSent,
    BadSettingsTail,
    Milliseconds,
    Seconds,
    OutputExists,
    UsageForceForOutput,
    UsageEncodingNeedsOutput,
    OutputLacksCp1251,
    InfoLinesFormatUnset,
    InfoLinesFormatWithout,
    InfoLinesSetFormat,
    InfoLinesOrWithout,
    // Counted texts: their plural forms.
    CountEntries,
    CountGoods,
    CountKeys,
    CountBadSettings,
    CountGoodsOf,

    Count_  // not a text: the number of texts
};

// The language the tool speaks from now on; English until it is set.
void SetLanguage(TLanguage language);
TLanguage CurrentLanguage();

// The text with its %n replaced by args[n-1].
std::string Say(TText text, const std::vector<std::string>& args = {});
// A counted text: the plural form for `count`, its %1 the count, %2.. the args.
std::string SayCount(TText text, unsigned count, const std::vector<std::string>& args = {});

// The table's pattern of a text in a language, as written ("" when the table lacks it).
std::string TextPattern(TText text, TLanguage language);
// Which plural form a count takes: 0 one, 1 few, 2 many (English: 0 one, 1 other).
size_t PluralForm(TLanguage language, unsigned count);

// The columns a UTF-8 text takes on a terminal: its characters, not its bytes.
size_t DisplayWidth(const std::string& utf8);

// "1 entry", "12 entries".
std::string Entries(unsigned count);

// ---- Counts, durations and several problems.

// "1 goods entry", "2 goods entries", "0 goods entries".
std::string GoodsEntries(unsigned count);
// "1 key", "5 keys".
std::string Keys(unsigned count);
// A transfer's duration: milliseconds under a second ("84 ms"), else tenths ("8.3 s", in Russian
// "8,3 с").
std::string Duration(double seconds);
// A number with `decimals` places and the language's decimal mark: "27.4", in Russian "27,4".
std::string DecimalText(double value, int decimals);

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
