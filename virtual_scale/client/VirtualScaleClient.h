// Client of the virtual scale for tests, demos and benchmarks, native Linux or Windows (Wine).
// TVirtualScale launches the virtual_scale program (a native Linux ELF; under Wine it is
// started through CreateProcessA with its Unix path), waits for its ready file, connects to
// its control socket and wraps every control command. The destructor stops the program.
//
// Threading: a TVirtualScale is used by one thread at a time; calls block until the program
// answers (at most ResponseTimeoutMs). Separate instances are independent.
// Errors: every call throws EVirtualScaleError when the program answers ERR or cannot be reached.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace NVirtualScaleClient {

using TBytes = std::vector<std::uint8_t>;

class EVirtualScaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TLaunchOptions {
    std::string BinaryPath;     // Unix path of virtual_scale; "" = env VIRTUAL_SCALE_BIN
    int ComPort = 1;            // Wine COM port to link (\\.\COMn)
    std::string WinePrefix;     // Unix path; "" = env WINEPREFIX
    bool PrintPtyOnly = false;  // native only: no Wine link, tests open PtyPath() themselves
    bool Instant = false;       // start in instant timing
    int ScaleNumber = 1;
    // Several scales on the one line (--number 1,2,3); when given, ScaleNumber is not used.
    std::vector<int> ScaleNumbers;
    unsigned StartTimeoutMs = 15000;
    unsigned ResponseTimeoutMs = 10000;
    std::vector<std::string> ExtraArgs;  // passed to the program as they are
};

// Steps of an exchange where the scale sends something.
enum class TFaultStep { AddressAck, CommandAck, HeaderAck, Data, End };

// What a fault does to one exchange; build with the named constructors.
struct TFaultAction {
    std::string Words;  // the action part of "fault add"
    static TFaultAction Silence(TFaultStep step);
    static TFaultAction Wrong(TFaultStep step, std::uint8_t value);  // not for Data
    static TFaultAction Cut(unsigned bytes);                         // a read record cut short
    static TFaultAction Burst(TFaultStep step);
    static TFaultAction Delay(TFaultStep step, unsigned ms);
    static TFaultAction Unplug(TFaultStep step, unsigned replugAfterMs);
    static TFaultAction Double(TFaultStep step);              // the step's byte twice; not for Data
    static TFaultAction Pause(unsigned bytes, unsigned ms);  // a read record paused after `bytes`
};

struct TStats {
    std::uint64_t Completed = 0, Aborted = 0, ParityViolations = 0, StrayBytes = 0, ForeignAddresses = 0;
    std::map<int, std::uint64_t> PerCommand;  // known command codes, all present
    std::uint64_t UnknownCommands = 0;
};

struct TExchangeRecord {
    int Command = -1, Sub = -1, Goods = -1;  // -1: not applicable / not received
    std::string Result;                      // "ok", "fault", "timeout", ...
    bool Ok() const { return Result == "ok"; }
};

struct TWireEvent {
    bool FromHost = false;
    std::uint8_t Byte = 0;
    char Parity = '-';  // host bytes: 'm', 's', 'o'; scale bytes: '-'
    std::int64_t TimeUs = 0;
};

struct TTurnaround {
    std::uint64_t Count = 0;
    std::int64_t MedianUs = 0, P99Us = 0, MaxUs = 0;
};

class TVirtualScale {
public:
    // Launches the program and connects. Throws EVirtualScaleError (e.g. no ready file in time).
    explicit TVirtualScale(const TLaunchOptions& options = TLaunchOptions());
    // Connects to a program already running on 127.0.0.1:controlPort; the destructor leaves it.
    static std::unique_ptr<TVirtualScale> Attach(std::uint16_t controlPort, unsigned responseTimeoutMs = 10000);
    // Another connection to this program whose records, number, goods, faults and exchange log
    // are those of the line's scale `number` ("scale N ..."); the rest is the line's, as here.
    // The view keeps that number: renumbering the scale leaves it on the old one.
    std::unique_ptr<TVirtualScale> ScaleOnLine(int number);
    ~TVirtualScale();  // quit, then kill if it lingers (launched instances only)
    TVirtualScale(const TVirtualScale&) = delete;
    TVirtualScale& operator=(const TVirtualScale&) = delete;

    std::uint16_t ControlPort() const { return Port; }
    // Sends one raw control line; returns the text after "OK" (may be empty).
    std::string Command(const std::string& line);

    bool Ping();
    void Reset();
    std::string PtyPath();  // "" while unplugged
    // Descriptors that other processes (the host, Wine's server) hold on the pty slave.
    int SlaveOpeners();
    std::string ReadyFilePath() const { return ReadyFile; }

    int ScaleNumber();
    void SetScaleNumber(int number);
    std::uint32_t Weight();
    void SetWeight(std::uint32_t weight);
    TBytes KeyTable();
    void SetKeyTable(const TBytes& bytes);
    TBytes LabelFormat();
    void SetLabelFormat(const TBytes& bytes);
    TBytes LabelParams();
    void SetLabelParams(const TBytes& bytes);

    TBytes GoodsMain(int goods);
    void SetGoodsMain(int goods, const TBytes& bytes);
    TBytes GoodsLine(int goods, int line);  // line 1..12
    void SetGoodsLine(int goods, int line, const TBytes& bytes);
    TBytes GoodsTotal(int goods);
    void SetGoodsTotal(int goods, const TBytes& bytes);
    std::uint64_t GoodsWrittenCount();  // distinct numbers the host wrote
    void ClearGoods();

    bool Instant();
    void SetInstant(bool instant);

    TStats Stats();
    void ResetStats();
    std::vector<TExchangeRecord> ExchangeLog();
    void ClearExchangeLog();
    void SetWireLog(bool on);
    std::vector<TWireEvent> WireLog();
    void ClearWireLog();
    TTurnaround Turnaround();
    void ResetTurnaround();

    // Fault for the Nth exchange from now (1 = the next one); returns its id.
    int AddFault(const TFaultAction& action, unsigned nth = 1);
    // Fault hitting each exchange with `probability`, reproducible by `seed`.
    int AddRandomFault(const TFaultAction& action, double probability, std::uint32_t seed);
    std::vector<std::string> Faults();  // "id words" per armed fault
    void ClearFaults();

    void Unplug();                        // stays unplugged until Replug()
    void Unplug(unsigned replugAfterMs);  // comes back by itself
    std::string Replug();                 // returns the new pty path

    void Quit();  // asks the program to exit; later calls throw

private:
    struct TImpl;
    TVirtualScale(std::uint16_t port, unsigned responseTimeoutMs, bool attach);
    void Launch(const TLaunchOptions& options);
    void Connect();
    TBytes GetRecord(const std::string& what);
    // A command of one scale of the line: this view's, or the line's first.
    std::string ScaleCommand(const std::string& line);
    void SetRecord(const std::string& what, const TBytes& bytes);

    std::unique_ptr<TImpl> Impl;
    std::uint16_t Port = 0;
    std::string ReadyFile;
    unsigned ResponseTimeoutMs = 10000;
    std::string Selector;  // "scale N " for a view of one scale of the line, else ""
};

}  // namespace NVirtualScaleClient
