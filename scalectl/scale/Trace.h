// --trace FILE: the component's wire trace as text, one line per byte or run of bytes, each with
// its time, direction, parity and what it is in the protocol (address, command, header,
// acknowledgement, record, end), and a line at each exchange's beginning and end.
//
// Threading: the main thread only; the component's exchange thread fills the trace, this takes
// it whenever Drain is called (the session does so while it waits for events).
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"
#include "Owners.h"

class TTraceWriter {
public:
    // "-": the standard error stream; otherwise the file is created. Throws EScaleCtl(FileIo).
    explicit TTraceWriter(const std::string& path);
    ~TTraceWriter();
    TTraceWriter(const TTraceWriter&) = delete;
    TTraceWriter& operator=(const TTraceWriter&) = delete;

    // Switches the component's trace on; the writer keeps the pointer until Detach.
    void Attach(IBilancoDiagnostics* diagnostics);
    // Takes the rest and switches the trace off.
    void Detach();
    // Takes what the component holds and writes it.
    void Drain();

private:
    struct TRun {
        uint8_t Kind = 0;
        uint64_t TimeUs = 0;
        uint8_t Parity = 0;
        std::string Meaning;
        std::vector<uint8_t> Bytes;
    };
    void Handle(const TBilancoTraceEvent& event);
    std::string MeaningOfSent(unsigned index) const;
    std::string MeaningOfReceived(unsigned index) const;
    void Add(const TBilancoTraceEvent& event, const std::string& meaning);
    void Flush();
    void Line(uint64_t timeUs, const std::string& text);
    void Put(const std::string& text);

    IBilancoDiagnostics* Diagnostics = nullptr;
    TFileHandle File;
    bool ToErr = false;
    TRun Run;
    // The exchange under way, for the meanings of its bytes.
    unsigned Exchange = 0;
    uint8_t Command = 0, SubCode = 0;
    uint16_t GoodsNumber = 0;
    unsigned SentCount = 0, ReceivedCount = 0;
};
