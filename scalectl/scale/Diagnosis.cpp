/*
 * Turns the raw facts of a failed open or exchange (an error number, the step reached, the bytes
 * that came) into an exit code and a message for the user. An exchange is judged by its cause
 * first and then, for silence and wrong bytes, by the step. An open is judged by the refused
 * setting first, then by the kind of port, then by the system's error. Both have error numbers
 * worded by one routine, which tries the network line's own numbers before the system's. Nothing
 * is kept between calls.
 */
#include "Diagnosis.h"
#include "CommandTable.h"
#include "Console.h"
#include "CsvDialect.h"
#include "PortSettings.h"
#include "Rfc2217LineErrors.h"
#include "Texts.h"

std::string StepName(uint8_t step) {
    switch (step) {
    case bsAddress: return Say(TText::StepNameAddress);
    case bsCommand: return Say(TText::StepNameCommand);
    case bsHeader: return Say(TText::StepNameHeader);
    case bsData: return Say(TText::StepNameData);
    case bsEnd: return Say(TText::StepNameEnd);
    }
    return "?";
}

namespace {

// Several flags can be set at once and are listed with commas. No errors give an empty string, so
// the caller can append the result without a test.
std::string LineErrorText(uint32_t errors) {
    if (errors == 0) return std::string();
    std::string list;
    const struct {
        uint32_t Flag;
        TText Text;
    } flags[] = {{BilancoLineFraming, TText::LineFraming},
                 {BilancoLineParity, TText::LineParity},
                 {BilancoLineOverrun, TText::LineOverrun},
                 {BilancoLineQueueFull, TText::LineQueueFull}};
    for (const auto& f : flags)
        if (errors & f.Flag) list += (list.empty() ? "" : ", ") + Say(f.Text);
    return Say(TText::LineErrors, {list});
}

// The network line's own error numbers, in words; TText::SystemError for any other number.
TText RfcErrorWords(DWORD error) {
    switch (error) {
    case rfcBadAddress: return TText::RfcBadAddress;
    case rfcServerClosed: return TText::RfcServerClosed;
    case rfcConnectTimeout: return TText::RfcConnectTimeout;
    case rfcNegotiationRefused: return TText::RfcNegotiationRefused;
    case rfcNegotiationTimeout: return TText::RfcNegotiationTimeout;
    case rfcAckTimeout: return TText::RfcAckTimeout;
    case rfcAckMismatch: return TText::RfcAckMismatch;
    }
    return TText::SystemError;
}

// Which of the three a failed open of a network port is. ser2net answers a connection to a port
// that another client holds, or whose serial device does not open, by closing it at once (measured:
// the open sees WSAECONNRESET); a server that takes the connection and then fails the negotiation
// or a setting does not speak RFC 2217 on that port; anything else is no connection at all.
TText NetworkOpenText(DWORD error) {
    switch (error) {
    case WSAECONNRESET:
    case rfcServerClosed: return TText::OpenNetDropped;
    case rfcNegotiationRefused:
    case rfcNegotiationTimeout:
    case rfcAckTimeout:
    case rfcAckMismatch: return TText::OpenNetNoProtocol;
    }
    return TText::OpenNetNoConnection;
}

TDiagnosis DiagnoseNetworkOpen(DWORD error, const TPortName& port) {
    TDiagnosis d;
    d.Code = TExitCode::PortNotOpen;
    // An error of 0 means that no reason is known; it is shown as "?" because the system's text
    // for 0 would speak of success.
    const std::string why = error ? SystemText(error) : "?";
    d.Message = Say(NetworkOpenText(error), {port.Shown(), why});
    return d;
}

}  // namespace

std::string SystemWords(DWORD error) {
    // The system's words in the tool's language where the system has them, else in its own.
    wchar_t text[512] = {};
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD asked = CurrentLanguage() == TLanguage::English ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                                                : MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA);
    DWORD n = FormatMessageW(flags, nullptr, error, asked, text, 512, nullptr);
    // The first call fails when the system lacks that language's messages; language 0 lets Windows
    // choose by its own search order.
    if (n == 0) n = FormatMessageW(flags, nullptr, error, 0, text, 512, nullptr);
    // When both calls fail, n is 0 and the result is empty, which SystemText takes as "number
    // only".
    std::wstring reason(text, n);
    // System messages end with a full stop and a line break, which would cut a sentence of ours in
    // two; they are stripped so that the words can stand inside it.
    while (!reason.empty() &&
           (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' || reason.back() == L'.'))
        reason.pop_back();
    return Utf8(reason);
}

std::string SystemText(DWORD error) {
    // The line's own numbers are looked up first, since the system has no words of ours for them.
    // They are shown in hexadecimal and the system's in decimal.
    const TText rfc = RfcErrorWords(error);
    if (rfc != TText::SystemError) {
        // "0x", eight digits and the closing zero take 11 of the 16 characters.
        char hex[16];
        wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(error));
        return Say(TText::SystemErrorWithText, {hex, Say(rfc)});
    }
    const std::string words = SystemWords(error);
    return words.empty() ? Say(TText::SystemError, {std::to_string(error)})
                         : Say(TText::SystemErrorWithText, {std::to_string(error), words});
}

std::string HexByte(uint8_t value) {
    const char* digits = "0123456789ABCDEF";
    // The upper four bits give the first digit and the lower four the second: 0x4F gives '4' and
    // 'F'.
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

std::string CommandText(uint8_t command) {
    // A command without a case below keeps this name, and its number is still shown.
    TText name = TText::CmdUnknown;
    switch (command) {
    case cmdSetLabelFormat: name = TText::CmdSetLabelFormat; break;
    case cmdGetLabelFormat: name = TText::CmdGetLabelFormat; break;
    case cmdWriteGoods: name = TText::CmdWriteGoods; break;
    case cmdReadGoods: name = TText::CmdReadGoods; break;
    case cmdSetKeys: name = TText::CmdSetKeys; break;
    case cmdGetKeys: name = TText::CmdGetKeys; break;
    case cmdGetWeight: name = TText::CmdGetWeight; break;
    case cmdSetLabelParams: name = TText::CmdSetLabelParams; break;
    case cmdGetLabelParams: name = TText::CmdGetLabelParams; break;
    }
    return Say(TText::CommandName, {std::to_string(command), Say(name)});
}

std::string PartText(uint8_t subCode) {
    if (subCode == subGoodsData) return Say(TText::PartMain);
    if (subCode == subGoodsTotal) return Say(TText::PartTotal);
    // A sub-code other than the two above is shown as the number of a line.
    return Say(TText::PartLine, {std::to_string(subCode)});
}

// Words the cause alone, without the place or the port; DiagnoseExchange builds the full message
// and picks the exit code. A cause without a case falls through to CauseNone.
std::string CauseText(const TBilancoExchangeEnd& end) {
    switch (end.Cause) {
    case bcComplete: return Say(TText::CauseComplete);
    case bcSilence: return Say(TText::CauseSilence, {StepName(end.Step), std::to_string(end.SilenceMs)});
    case bcWrongByte: return Say(TText::CauseWrongByte, {HexByte(end.Came), HexByte(end.Expected)});
    case bcCutRecord: return Say(TText::CauseCutRecord, {std::to_string(end.Received), std::to_string(end.Length)});
    case bcNoByte: return Say(TText::CauseNoByte);
    case bcDeviceVanished: return Say(TText::CauseVanished, {SystemText(end.SystemError)});
    case bcWriteFailed: return Say(TText::CauseWriteFailed, {SystemText(end.SystemError)});
    case bcNoRecord: return Say(TText::CauseNoRecord);
    case bcByteAfterEnd: return Say(TText::CauseByteAfterEnd, {HexByte(end.Came)});
    }
    return Say(TText::CauseNone);
}

// Each case sets both the exit code and the message, then leaves the switch for the shared ending
// below. `where` goes first into each message.
TDiagnosis DiagnoseExchange(const TBilancoExchangeEnd& end, const std::string& where, const TPortName& port) {
    const std::string silence = std::to_string(end.SilenceMs);
    const std::string portText = port.Shown();
    TDiagnosis d;
    switch (end.Cause) {
    case bcSilence:
        d.Code = TExitCode::ScaleFailed;
        // The step tells how far the exchange came before the scale fell silent, so each message
        // takes different facts: the command, the goods number and part, or the length of the
        // data.
        switch (end.Step) {
        case bsAddress: d.Message = Say(TText::SilenceAddress, {where, silence}); break;
        case bsCommand: d.Message = Say(TText::SilenceCommand, {where, CommandText(end.Command), silence}); break;
        case bsHeader:
            d.Message =
                Say(TText::SilenceHeader, {where, std::to_string(end.GoodsNumber), PartText(end.SubCode), silence});
            break;
        case bsData: d.Message = Say(TText::SilenceData, {where, std::to_string(end.Length), silence}); break;
        default: d.Message = Say(TText::SilenceEnd, {where, silence}); break;
        }
        break;
    case bcWrongByte:
        d.Code = TExitCode::WrongBytes;
        // The first and the last byte of an exchange have messages of their own. Other steps share
        // one, which names the header when that was the step and the command otherwise.
        if (end.Step == bsAddress)
            d.Message = Say(TText::WrongAddressAck, {where, HexByte(end.Came)});
        else if (end.Step == bsEnd)
            d.Message = Say(TText::WrongEnd, {where, HexByte(end.Came)});
        else
            d.Message = Say(TText::WrongAck, {where, HexByte(end.Came),
                                              Say(end.Step == bsHeader ? TText::StepHeader : TText::StepCommand)});
        break;
    case bcCutRecord:
        d.Code = TExitCode::RecordCut;
        // Received and Length go in together so that the message shows how much of the record
        // came, say 40 bytes of 128.
        d.Message = Say(TText::CutRecord, {where, std::to_string(end.Received), std::to_string(end.Length)});
        break;
    case bcNoByte:
        d.Code = TExitCode::ScaleFailed;
        d.Message = Say(TText::NoByte, {where});
        break;
    case bcDeviceVanished:
    case bcWriteFailed:
        // A lost connection is the network port's pulled adapter: the same exit code.
        d.Code = TExitCode::PortVanished;
        // The kind of port is tested before the cause: on a network port a vanished device and a
        // failed write are both reported as a lost connection.
        d.Message = Say(port.Network()                  ? TText::NetworkLost
                        : end.Cause == bcDeviceVanished ? TText::DeviceVanished
                                                        : TText::WriteFailed,
                        {where, portText, SystemText(end.SystemError)});
        break;
    case bcByteAfterEnd:
        d.Code = TExitCode::WrongBytes;
        d.Message = Say(TText::ByteAfterEnd, {where, HexByte(end.Came)});
        break;
    case bcNoRecord:
        d.Code = TExitCode::Unexpected;
        d.Message = Say(TText::NoRecord, {where});
        break;
    // A cause without a case of its own, bcComplete included, still gets a failure code and a
    // message, so a caller should come here only after a failed exchange.
    default:
        d.Code = TExitCode::ScaleFailed;
        d.Message = Say(TText::FailedWithoutCause, {where});
        break;
    }
    // Reached from each case above, so framing, parity and overrun errors are added whatever the
    // cause was; they often explain a wrong byte or a cut record.
    d.Message += LineErrorText(end.LineErrors);
    return d;
}

TDiagnosis DiagnoseOpen(DWORD systemError, const TPortName& port, uint8_t refusedSetting) {
    const std::string portText = port.Shown();
    TDiagnosis d;
    d.Code = TExitCode::PortNotOpen;
    // Comes before the tests of the port and the error, because a refused setting says more than
    // the error number that came with it. The exit code stays PortNotOpen.
    if (refusedSetting != bpsNone) {
        // The setting in the words of the component's own report, whichever the tool's language:
        // a technician compares the two. A number this build has no name for stays a number.
        const TPortSettingNames* names = FindPortSetting(TPortSetting(refusedSetting));
        const std::string setting = names ? Cp1251ToUtf8(names->Russian) : std::to_string(refusedSetting);
        d.Message = Say(port.Network() ? TText::OpenNetSettingRefused : TText::OpenSettingRefused,
                        {portText, setting, systemError ? SystemText(systemError) : "?"});
        return d;
    }
    // Network errors need their own grouping, so the serial cases below are not reached for such a
    // port.
    if (port.Network()) return DiagnoseNetworkOpen(systemError, port);
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST: d.Message = Say(TText::OpenMissing, {portText}); break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        // Replaces the PortNotOpen set above: the port exists but is held by another program or
        // denied, and a script can tell this from a missing port by the exit code.
        d.Code = TExitCode::PortBusy;
        d.Message = Say(TText::OpenBusy, {portText});
        break;
    // The number is kept in the message here, since no case above explains it; 0 again gives "?".
    default: d.Message = Say(TText::OpenOther, {portText, systemError ? SystemText(systemError) : "?"}); break;
    }
    return d;
}
