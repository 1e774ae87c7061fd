/*
 * Turns the component's trace events into lines of text, written to a file or to the error stream.
 * Drain takes the events in batches and passes them in order to Handle, which names each byte by
 * its position in the exchange under way. The event that begins an exchange sets the command and
 * resets the counters, so the meanings of later bytes depend on it. Bytes that belong together
 * wait in one run until something different arrives or Flush writes them. Detach has to run while
 * the diagnostics pointer is still valid, because the destructor writes the waiting run but leaves
 * the trace switched on.
 */
#include "Trace.h"
#include <algorithm>
#include "CommandTable.h"
#include "Console.h"
#include "Diagnosis.h"
#include "ExitCodes.h"
#include "Texts.h"

namespace {

constexpr DWORD TraceCapacity = 1 << 20;  // events kept between two drains
constexpr size_t BytesPerLine = 16;

// The record length of a command's data phase (0: none).
unsigned RecordLength(uint8_t command, uint8_t subCode) {
    const TCommandRow* row = FindCommand(command, subCode);
    return row ? row->Length : 0;
}

// The length of the record the scale sends in this exchange (0: it sends none).
unsigned ReadLength(uint8_t command, uint8_t subCode) {
    const TCommandRow* row = FindCommand(command, subCode);
    // A command that writes to the scale gives 0 here, so MeaningOfReceived goes straight from the
    // acknowledgements to the end.
    return row && row->Direction == TDirection::Read ? row->Length : 0;
}

std::string TimeText(uint64_t us) {
    char text[32];
    // Microseconds become milliseconds with three decimals: 1234567 gives 1234.567, padded on the
    // left to 13 characters.
    wsprintfA(text, "%9lu.%03lu", static_cast<unsigned long>(us / 1000), static_cast<unsigned long>(us % 1000));
    return text;
}

// The parity word, padded to one width so that the meanings stand in a column.
std::string ParityText(uint8_t parity) {
    const std::string mark = Say(TText::TraceMark), space = Say(TText::TraceSpace);
    std::string text = parity == bpMark ? mark : parity == bpSpace ? space : "?";
    // The longer of the two words sets the width, and the question mark for an unknown parity is
    // padded to it as well.
    text.resize(std::max(mark.size(), space.size()), ' ');
    return text;
}

std::string CauseWord(uint8_t cause) {
    switch (cause) {
    case bcSilence: return Say(TText::WordSilence);
    case bcWrongByte: return Say(TText::WordWrongByte);
    case bcCutRecord: return Say(TText::WordCutRecord);
    case bcNoByte: return Say(TText::WordNoByte);
    case bcDeviceVanished: return Say(TText::WordVanished);
    case bcWriteFailed: return Say(TText::WordWriteFailed);
    case bcNoRecord: return Say(TText::WordNoRecord);
    }
    // A complete exchange has no word here, since Handle words it separately.
    return "?";
}

}  // namespace

TTraceWriter::TTraceWriter(const std::string& path) {
    if (path == "-") {
        ToErr = true;
    } else {
        // An existing file is emptied, and other programs may read the trace while it is being
        // written.
        File.Reset(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!File)
            throw EScaleCtl(TExitCode::FileIo, Say(TText::TraceCannotCreate, {path, SystemText(GetLastError())}));
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    wsprintfA(stamp, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    Put(Say(TText::TraceHeader, {stamp}) + "\n");
}

TTraceWriter::~TTraceWriter() { Flush(); }

void TTraceWriter::Attach(IBilancoDiagnostics* diagnostics) {
    Diagnostics = diagnostics;
    // Null is accepted for a component without diagnostics; Drain and Detach then return at once.
    if (Diagnostics) Diagnostics->SetTrace(TRUE, TraceCapacity);
}

void TTraceWriter::Detach() {
    if (!Diagnostics) return;
    // The order matters: the remaining events are taken before the trace is switched off, and the
    // run that the last of them left open is written after that.
    Drain();
    Flush();
    Diagnostics->SetTrace(FALSE, 0);
    Diagnostics = nullptr;
}

void TTraceWriter::Drain() {
    if (!Diagnostics) return;
    std::vector<TBilancoTraceEvent> events(4096);
    for (;;) {
        DWORD taken = 0;
        if (FAILED(Diagnostics->TakeTrace(events.data(), DWORD(events.size()), &taken)) || taken == 0) break;
        for (DWORD i = 0; i < taken; ++i)
            Handle(events[i]);
        // A batch that is not full means nothing more is waiting. For example, 5000 events come as
        // 4096 and 904, and the second batch ends the loop.
        if (taken < events.size()) break;
    }
}

std::string TTraceWriter::MeaningOfSent(unsigned index) const {
    if (index == 0) return Say(TText::TraceAddress);
    // The command comes from the event that began the exchange, not from the byte sent.
    if (index == 1) return Say(TText::TraceCommand) + " " + CommandText(Command);
    // The goods header takes the three bytes at positions 2 to 4; without a header the record
    // starts at position 2.
    if (CommandHasHeader(Command) && index <= 4)
        return Say(TText::TraceHeaderBytes, {std::to_string(GoodsNumber), PartText(SubCode)});
    return Say(TText::TraceRecord, {std::to_string(RecordLength(Command, SubCode))});
}

std::string TTraceWriter::MeaningOfReceived(unsigned index) const {
    // A command with a header has one acknowledgement more. With a header and a 10-byte record to
    // read, positions 0 to 2 are acknowledgements, 3 to 12 the record and 13 onwards the end.
    const unsigned acks = CommandHasHeader(Command) ? 3 : 2;
    if (index < acks) return Say(TText::TraceAck);
    const unsigned length = ReadLength(Command, SubCode);
    if (index < acks + length) return Say(TText::TraceRecord, {std::to_string(length)});
    return Say(TText::TraceEnd);
}

void TTraceWriter::Handle(const TBilancoTraceEvent& event) {
    switch (event.Kind) {
    // Each direction has its own counter, because the bytes sent and received alternate in the
    // trace.
    case btSent: Add(event, MeaningOfSent(SentCount++)); return;
    case btReceived: Add(event, MeaningOfReceived(ReceivedCount++)); return;
    case btExchangeBegins:
        // Bytes still waiting belong before this line, so they are written first; the other events
        // that write a line do the same.
        Flush();
        ++Exchange;
        // In this event Byte holds the command. In the one that ends an exchange, Byte holds the
        // cause and Parity the step it stopped at.
        Command = event.Byte;
        SubCode = event.SubCode;
        GoodsNumber = event.GoodsNumber;
        SentCount = ReceivedCount = 0;
        Line(event.TimeUs,
             Say(TText::TraceBegins,
                 {std::to_string(Exchange), std::to_string(event.ScaleNumber),
                  CommandText(Command) +
                      (CommandHasHeader(Command) ? Say(TText::TraceGoodsPart, {std::to_string(GoodsNumber), PartText(SubCode)})
                                          : std::string())}));
        return;
    case btExchangeEnds:
        Flush();
        if (event.Byte == bcComplete)
            Line(event.TimeUs, Say(TText::TraceEnds, {std::to_string(Exchange), Say(TText::CauseComplete)}));
        else
            Line(event.TimeUs,
                 Say(TText::TraceEndsAt, {std::to_string(Exchange), CauseWord(event.Byte), StepName(event.Parity)}));
        return;
    case btLost:
        Flush();
        Line(event.TimeUs, Say(TText::TraceLost, {std::to_string(event.GoodsNumber)}));
        return;
    }
}

// Bytes of one direction, one time and one meaning form a run, written as one line.
void TTraceWriter::Add(const TBilancoTraceEvent& event, const std::string& meaning) {
    // A change in any of the four closes the run, so the single time, parity and meaning on its
    // first line hold for all its bytes.
    if (!Run.Bytes.empty() &&
        (Run.Kind != event.Kind || Run.TimeUs != event.TimeUs || Run.Parity != event.Parity || Run.Meaning != meaning))
        Flush();
    if (Run.Bytes.empty()) {
        Run.Kind = event.Kind;
        Run.TimeUs = event.TimeUs;
        Run.Parity = event.Parity;
        Run.Meaning = meaning;
    }
    Run.Bytes.push_back(event.Byte);
}

void TTraceWriter::Flush() {
    // With nothing waiting this does nothing, so callers need not check first.
    if (Run.Bytes.empty()) return;
    const bool sent = Run.Kind == btSent;
    const std::string& meaning = Run.Meaning;
    // A long run is split into rows of 16 bytes: 40 bytes give rows of 16, 16 and 8. Only the
    // first row carries the time and the meaning.
    for (size_t from = 0; from < Run.Bytes.size(); from += BytesPerLine) {
        std::string hex;
        for (size_t i = from; i < Run.Bytes.size() && i < from + BytesPerLine; ++i)
            hex += HexByte(Run.Bytes[i]).substr(2) + " ";
        // Each byte takes three characters, so a short row is filled up to 48 to keep the parity
        // in its column.
        hex.resize(BytesPerLine * 3, ' ');
        const std::string head = Say(sent ? TText::TraceSent : TText::TraceReceived) + " ";
        // Received bytes show no parity; blanks of the same width keep the meanings in line with
        // those of sent bytes.
        std::string text = head + hex + (sent ? ParityText(Run.Parity) : std::string(ParityText(bpSpace).size(), ' '));
        if (from == 0) text += "  " + meaning;
        if (from == 0)
            Line(Run.TimeUs, text);
        else
            Put(std::string(13, ' ') + "   " + text + "\n");
    }
    // An empty byte list marks the run as closed, and the next Add then fills in its kind, time,
    // parity and meaning afresh.
    Run.Bytes.clear();
}

void TTraceWriter::Line(uint64_t timeUs, const std::string& text) { Put(TimeText(timeUs) + "  " + text + "\n"); }

void TTraceWriter::Put(const std::string& text) {
    if (ToErr) {
        WriteErr(text);
        return;
    }
    DWORD written = 0;
    WriteFile(File.Get(), text.data(), DWORD(text.size()), &written, nullptr);
}
