#include "VirtualScaleClient.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

// ---- Platform layer: the only code that differs between Windows (Wine) and Linux. ----------
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace NVirtualScaleClient {
namespace NPlatform {

using TNativeSocket = SOCKET;
const TNativeSocket NoSocket = INVALID_SOCKET;

void CloseSocket(TNativeSocket s) { ::closesocket(s); }

void EnsureSockets() {
    // The static initialiser runs once per process and its result is kept, so after a failed start
    // each later call throws again without retrying.
    static const bool Started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!Started) throw EVirtualScaleError("virtual scale: WSAStartup failed");
}

void SleepMs(unsigned ms) { ::Sleep(ms); }
std::uint64_t TickMs() { return ::GetTickCount64(); }
unsigned ProcessId() { return ::GetCurrentProcessId(); }

// Wine maps drive Z: to the Unix root.
std::string LocalPathOf(const std::string& unixPath) {
    // For example, "/tmp/a" becomes "Z:\tmp\a".
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// No handle to the Unix process is kept here, so the record says only that a start was made.
struct TChild {
    bool Started = false;
};

// Under Wine a Windows process can start a native ELF by its Unix path.
bool RunUnix(const std::string& shellCommand) {
    // The command sits inside double quotes, so a double quote within it would end it early.
    // CreateProcessA takes a non-const buffer, hence the local string.
    std::string line = "/bin/sh -c \"" + shellCommand + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return false;
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    // True means that the shell was started, not that its command succeeded. Both handles are
    // closed at once because nothing waits on them.
    return true;
}

void StartChild(TChild& child, const std::string& binary, const std::vector<std::string>& args,
                const std::string& logFile) {
    // With exec the program replaces the shell and keeps its pid. Single quotes keep paths and
    // arguments with spaces whole.
    std::string command = "exec '" + binary + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >/dev/null 2>'" + logFile + "'";
    if (!RunUnix(command)) {
        throw EVirtualScaleError("virtual scale: CreateProcessA failed, error " + std::to_string(::GetLastError()));
    }
    child.Started = true;
}

bool ChildExited(TChild&) { return false; }  // a Unix child is not visible from here

// The pid is 0 until the program has answered "get pid"; then no signal is sent and only the flag
// is cleared. The test for a positive pid matters, since kill with 0 addresses a whole process
// group.
void KillChild(TChild& child, long unixPid) {
    if (child.Started && unixPid > 0) RunUnix("kill -9 " + std::to_string(unixPid));
    child.Started = false;
}

void ReapChild(TChild&) {}

}  // namespace NPlatform
}  // namespace NVirtualScaleClient

#else  // POSIX
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace NVirtualScaleClient {
namespace NPlatform {

using TNativeSocket = int;
const TNativeSocket NoSocket = -1;

void CloseSocket(TNativeSocket s) { ::close(s); }
void EnsureSockets() {}

void SleepMs(unsigned ms) {
    // 1500 ms becomes 1 s and 500000000 ns; the nanosecond part has to stay below one second.
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    ::nanosleep(&delay, nullptr);
}

// The monotonic clock keeps deadlines right when the system time is changed during a wait.
std::uint64_t TickMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

unsigned ProcessId() { return static_cast<unsigned>(::getpid()); }
std::string LocalPathOf(const std::string& unixPath) { return unixPath; }

struct TChild {
    pid_t Pid = -1;
};

void StartChild(TChild& child, const std::string& binary, const std::vector<std::string>& args,
                const std::string& logFile) {
    // The array is built before the fork, so the child allocates nothing. Its pointers lead into
    // binary and args, which outlive the execv call, and the closing null is how execv finds the
    // end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw EVirtualScaleError("virtual scale: fork failed");
    if (pid == 0) {
        // This branch runs in the child. Output is dropped and errors go to the log; if execv
        // fails, _exit ends the child with 127 without running the parent's exit handlers, and the
        // parent sees it through ChildExited.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, 1);
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) ::dup2(log, 2);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    child.Pid = pid;
}

// Polls without blocking. Once waitpid has collected the child its pid may be reused by the
// system, so Pid is reset and later calls cannot signal a stranger. A child that never started
// counts as exited.
bool ChildExited(TChild& child) {
    if (child.Pid <= 0) return true;
    int status = 0;
    if (::waitpid(child.Pid, &status, WNOHANG) == child.Pid) {
        child.Pid = -1;
        return true;
    }
    return false;
}

// The blocking waitpid after SIGKILL collects the child, so no zombie is left.
void KillChild(TChild& child, long) {
    if (child.Pid <= 0) return;
    ::kill(child.Pid, SIGKILL);
    ::waitpid(child.Pid, nullptr, 0);
    child.Pid = -1;
}

// Allows about 3 seconds (300 polls of 10 ms) for a normal exit, then kills. If the child was
// already collected, Pid is -1 and the kill does nothing.
void ReapChild(TChild& child) {
    for (int i = 0; i < 300 && !ChildExited(child); ++i)
        SleepMs(10);
    KillChild(child, 0);
}

}  // namespace NPlatform
}  // namespace NVirtualScaleClient
#endif

// ---- Platform-neutral part. ------------------------------------------------------------------
namespace NVirtualScaleClient {

namespace {

using namespace NPlatform;

// These words are part of the command text sent to the program, so a change here must match what
// it accepts.
const char* StepWord(TFaultStep step) {
    switch (step) {
    case TFaultStep::AddressAck: return "addr-ack";
    case TFaultStep::CommandAck: return "cmd-ack";
    case TFaultStep::HeaderAck: return "header-ack";
    case TFaultStep::Data: return "data";
    case TFaultStep::End: return "end";
    }
    return "?";
}

std::string ToHex(const TBytes& bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text.push_back(Digits[b >> 4]);
        text.push_back(Digits[b & 15]);
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw EVirtualScaleError(std::string("virtual scale: bad hex digit '") + c + "'");
}

TBytes FromHex(const std::string& text) {
    // The loop reads digits in pairs, so an odd length would leave the last one without a partner.
    // "1F" gives 1 * 16 + 15 = 31.
    if (text.size() % 2) throw EVirtualScaleError("virtual scale: odd hex length");
    TBytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
    }
    return bytes;
}

std::vector<std::string> Split(const std::string& text, char separator = ' ') {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    // Empty parts are dropped: two spaces in a row act as one, and an empty text gives no parts.
    // In a comma-separated entry "1,,3" therefore yields two fields, which the callers' count
    // checks refuse.
    while (std::getline(in, part, separator)) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

long long ToNumber(const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The end pointer catches trailing text such as "12x". An empty string also leaves it at a
    // terminating zero, so that case needs its own test.
    if (text.empty() || *end) throw EVirtualScaleError("virtual scale: bad number '" + text + "'");
    return value;
}

// A lone "-" stands for an absent field and becomes -1.
int FieldNumber(const std::string& text) { return text == "-" ? -1 : static_cast<int>(ToNumber(text)); }

// "key=value" tokens into a map.
std::map<std::string, long long> KeyValues(const std::string& text) {
    // Tokens without "=" are skipped, and a repeated key keeps its last value. A value that is not
    // a number throws.
    std::map<std::string, long long> values;
    for (const std::string& token : Split(text)) {
        const std::size_t eq = token.find('=');
        if (eq != std::string::npos) values[token.substr(0, eq)] = ToNumber(token.substr(eq + 1));
    }
    return values;
}

// Callers poll with this, so a missing file and a line still being written both give false. Only a
// line that ends in a newline is accepted; one that does not fit the buffer counts as incomplete.
bool ReadFirstLine(const std::string& path, std::string& line) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[1024];
    const bool got = std::fgets(buffer, sizeof buffer, file) != nullptr;
    std::fclose(file);
    if (!got) return false;
    line = buffer;
    if (line.empty() || line.back() != '\n') return false;  // not complete yet
    line.pop_back();
    return true;
}

// An explicit option wins over the environment, and an unset variable gives an empty string.
std::string EnvOr(const std::string& value, const char* name) {
    if (!value.empty()) return value;
    const char* env = std::getenv(name);
    return env ? env : "";
}

}  // namespace

// The destructor closes whatever socket is still open, so code that closes it earlier must set
// Socket to NoSocket or it would be closed twice.
struct TVirtualScale::TImpl {
    TNativeSocket Socket = NoSocket;
    // Bytes received but not yet consumed. They carry over from one command to the next.
    std::string Buffer;
    TChild Child;
    // Set only for a program this object started; the destructor of TVirtualScale leaves an
    // attached one running.
    bool Launched = false;
    long UnixPid = 0;
    ~TImpl() {
        if (Socket != NoSocket) CloseSocket(Socket);
    }
};

TFaultAction TFaultAction::Silence(TFaultStep step) { return {std::string("silence ") + StepWord(step)}; }
TFaultAction TFaultAction::Wrong(TFaultStep step, std::uint8_t value) {
    return {std::string("wrong ") + StepWord(step) + " " + std::to_string(value)};
}
TFaultAction TFaultAction::Cut(unsigned bytes) { return {"cut " + std::to_string(bytes)}; }
TFaultAction TFaultAction::Burst(TFaultStep step) { return {std::string("burst ") + StepWord(step)}; }
TFaultAction TFaultAction::Delay(TFaultStep step, unsigned ms) {
    return {std::string("delay ") + StepWord(step) + " " + std::to_string(ms)};
}
TFaultAction TFaultAction::Unplug(TFaultStep step, unsigned replugAfterMs) {
    return {std::string("unplug ") + StepWord(step) + " " + std::to_string(replugAfterMs)};
}
TFaultAction TFaultAction::Double(TFaultStep step) { return {std::string("double ") + StepWord(step)}; }
TFaultAction TFaultAction::Pause(unsigned bytes, unsigned ms) {
    return {"pause " + std::to_string(bytes) + " " + std::to_string(ms)};
}

TVirtualScale::TVirtualScale(const TLaunchOptions& options)
    : Impl(new TImpl), ResponseTimeoutMs(options.ResponseTimeoutMs) {
    Launch(options);
}

// Used by Attach: it connects to a running program and leaves Launched false, so destroying the
// object sends no "quit" and kills nothing.
TVirtualScale::TVirtualScale(std::uint16_t port, unsigned responseTimeoutMs, bool)
    : Impl(new TImpl), Port(port), ResponseTimeoutMs(responseTimeoutMs) {
    Connect();
}

std::unique_ptr<TVirtualScale> TVirtualScale::Attach(std::uint16_t controlPort, unsigned responseTimeoutMs) {
    return std::unique_ptr<TVirtualScale>(new TVirtualScale(controlPort, responseTimeoutMs, true));
}

std::unique_ptr<TVirtualScale> TVirtualScale::ScaleOnLine(int number) {
    std::unique_ptr<TVirtualScale> view = Attach(Port, ResponseTimeoutMs);
    view->Selector = "scale " + std::to_string(number) + " ";
    return view;
}

std::string TVirtualScale::ScaleCommand(const std::string& line) { return Command(Selector + line); }

namespace {

std::string NumbersArgument(const TLaunchOptions& options) {
    if (options.ScaleNumbers.empty()) return std::to_string(options.ScaleNumber);
    std::string text;
    for (int number : options.ScaleNumbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

}  // namespace

void TVirtualScale::Launch(const TLaunchOptions& options) {
    const std::string binary = EnvOr(options.BinaryPath, "VIRTUAL_SCALE_BIN");
    if (binary.empty()) throw EVirtualScaleError("virtual scale: set VIRTUAL_SCALE_BIN to the program's path");
    const std::string prefix = options.PrintPtyOnly ? "" : EnvOr(options.WinePrefix, "WINEPREFIX");
    static unsigned Counter = 0;
    ReadyFile = "/tmp/vs-ready-" + std::to_string(ProcessId()) + "-" + std::to_string(TickMs()) + "-" +
                std::to_string(++Counter);
    std::vector<std::string> args = {"--control",
                                     "0",
                                     "--ready-file",
                                     ReadyFile,
                                     "--exit-on-disconnect",
                                     "--number",
                                     NumbersArgument(options)};
    if (prefix.empty()) {
#ifdef _WIN32
        throw EVirtualScaleError("virtual scale: WINEPREFIX is not set");
#else
        args.push_back("--print-pty");
#endif
    } else {
        args.insert(args.end(), {"--com", std::to_string(options.ComPort), "--wine-prefix", prefix});
    }
    if (options.Instant) args.push_back("--instant");
    args.insert(args.end(), options.ExtraArgs.begin(), options.ExtraArgs.end());
    for (const std::string& arg : args) {
        if (arg.find_first_of("'\"") != std::string::npos) throw EVirtualScaleError("virtual scale: quote in argument");
    }

    StartChild(Impl->Child, binary, args, ReadyFile + ".log");
    Impl->Launched = true;
    const std::uint64_t deadline = TickMs() + options.StartTimeoutMs;
    std::string line;
    while (!ReadFirstLine(LocalPathOf(ReadyFile), line)) {
        if (ChildExited(Impl->Child) || TickMs() > deadline) {
            KillChild(Impl->Child, 0);
            throw EVirtualScaleError("virtual scale: not ready in time; see " + ReadyFile + ".log");
        }
        SleepMs(10);
    }
    const std::vector<std::string> parts = Split(line);
    if (parts.size() != 2) throw EVirtualScaleError("virtual scale: bad ready file: " + line);
    Port = static_cast<std::uint16_t>(ToNumber(parts[0]));
    Connect();
    Impl->UnixPid = static_cast<long>(ToNumber(Command("get pid")));
}

void TVirtualScale::Connect() {
    EnsureSockets();
    Impl->Socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (Impl->Socket == NoSocket) throw EVirtualScaleError("virtual scale: socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Impl->Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw EVirtualScaleError("virtual scale: cannot connect to port " + std::to_string(Port));
    }
    // Commands are short single lines, each awaiting its reply. Without TCP_NODELAY the stack may
    // hold back a small packet to join it with later data.
    const int on = 1;
    ::setsockopt(Impl->Socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Asks a launched program to quit, closes the connection, waits for the ready file to vanish, then
// kills or collects the child.
TVirtualScale::~TVirtualScale() {
    if (!Impl->Launched) return;
    // An exception leaving a destructor would end the process, so a failed "quit" is swallowed.
    // After an explicit Quit the socket is already NoSocket and the command is not repeated.
    try {
        if (Impl->Socket != NoSocket) Command("quit");
    } catch (...) {
        // Falls through to the kill below.
    }
    if (Impl->Socket != NoSocket) {
        CloseSocket(Impl->Socket);
        Impl->Socket = NoSocket;
    }
    // The program removes its ready file as it exits.
    std::string line;
    // The ready file is the one sign of exit that works on both platforms, since a Windows build
    // cannot see the Unix child. The wait is limited to 3 seconds.
    const std::uint64_t deadline = TickMs() + 3000;
    while (ReadFirstLine(LocalPathOf(ReadyFile), line) && TickMs() < deadline)
        SleepMs(10);
    // A file still present means that the program has not finished, so it is killed. Otherwise
    // ReapChild collects it on POSIX.
    if (ReadFirstLine(LocalPathOf(ReadyFile), line)) {
        KillChild(Impl->Child, Impl->UnixPid);
    } else {
        ReapChild(Impl->Child);
    }
    // The log goes only on this path. When a launch fails it stays on disk, as the error text
    // refers to it.
    std::remove(LocalPathOf(ReadyFile + ".log").c_str());
}

// Sends one line and returns the text after "OK", empty for a bare "OK". Any other reply becomes
// an exception that names the command. Replies are matched to commands by order alone.
std::string TVirtualScale::Command(const std::string& line) {
    if (Impl->Socket == NoSocket) throw EVirtualScaleError("virtual scale: not connected");
    const std::string request = line + "\n";
    // send may accept only part of the data, so the loop continues from the first unsent byte.
    for (std::size_t sent = 0; sent < request.size();) {
        const int n = ::send(Impl->Socket, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n <= 0) throw EVirtualScaleError("virtual scale: send failed");
        sent += static_cast<std::size_t>(n);
    }
    // One deadline covers the whole reply, so a reply arriving in small pieces cannot extend the
    // wait.
    const std::uint64_t deadline = TickMs() + ResponseTimeoutMs;
    std::size_t newline;
    // The buffer is searched before waiting, because select reports only data still in the socket
    // and not a line already received.
    while ((newline = Impl->Buffer.find('\n')) == std::string::npos) {
        const std::uint64_t now = TickMs();
        if (now >= deadline) throw EVirtualScaleError("virtual scale: no answer to '" + line + "'");
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(Impl->Socket, &readable);
        const std::uint64_t left = deadline - now;
        // With 2500 ms left this is 2 s and 500000 microseconds. It is rebuilt on each pass, as is
        // the set, because select may change both.
        timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
        const int ready = ::select(static_cast<int>(Impl->Socket + 1), &readable, nullptr, nullptr, &wait);
        // A timeout or an interrupted wait goes back to the deadline test, which decides whether
        // to give up.
        if (ready <= 0) continue;
        char buffer[65536];
        const int got = ::recv(Impl->Socket, buffer, sizeof buffer, 0);
        // Zero means that the other side closed the connection, a negative value that the read
        // failed. In both cases no complete line can follow.
        if (got <= 0) throw EVirtualScaleError("virtual scale: connection closed during '" + line + "'");
        Impl->Buffer.append(buffer, static_cast<std::size_t>(got));
    }
    std::string response = Impl->Buffer.substr(0, newline);
    // Only the line and its newline are removed; bytes after it stay for the next command.
    Impl->Buffer.erase(0, newline + 1);
    if (!response.empty() && response.back() == '\r') response.pop_back();
    if (response == "OK") return "";
    // The space is part of the comparison, so "OK 17" returns "17" while "OKAY" is treated as an
    // error.
    if (response.compare(0, 3, "OK ") == 0) return response.substr(3);
    throw EVirtualScaleError("virtual scale: '" + line + "': " + response);
}

bool TVirtualScale::Ping() { return Command("ping") == "pong"; }
void TVirtualScale::Reset() { Command("reset"); }
// The program answers "-" when it has no path to give, which callers receive as an empty string.
std::string TVirtualScale::PtyPath() {
    const std::string path = Command("get pty");
    return path == "-" ? "" : path;
}

int TVirtualScale::SlaveOpeners() { return static_cast<int>(ToNumber(Command("get openers"))); }

TBytes TVirtualScale::GetRecord(const std::string& what) { return FromHex(ScaleCommand("get " + what)); }
void TVirtualScale::SetRecord(const std::string& what, const TBytes& bytes) {
    ScaleCommand("set " + what + " " + ToHex(bytes));
}

int TVirtualScale::ScaleNumber() { return static_cast<int>(ToNumber(ScaleCommand("get number"))); }
void TVirtualScale::SetScaleNumber(int number) { ScaleCommand("set number " + std::to_string(number)); }
std::uint32_t TVirtualScale::Weight() { return static_cast<std::uint32_t>(ToNumber(ScaleCommand("get weight"))); }
void TVirtualScale::SetWeight(std::uint32_t weight) { ScaleCommand("set weight " + std::to_string(weight)); }
TBytes TVirtualScale::KeyTable() { return GetRecord("keys"); }
void TVirtualScale::SetKeyTable(const TBytes& bytes) { SetRecord("keys", bytes); }
TBytes TVirtualScale::LabelFormat() { return GetRecord("format"); }
void TVirtualScale::SetLabelFormat(const TBytes& bytes) { SetRecord("format", bytes); }
TBytes TVirtualScale::LabelParams() { return GetRecord("params"); }
void TVirtualScale::SetLabelParams(const TBytes& bytes) { SetRecord("params", bytes); }

TBytes TVirtualScale::GoodsMain(int goods) { return GetRecord("goods " + std::to_string(goods) + " main"); }
void TVirtualScale::SetGoodsMain(int goods, const TBytes& bytes) {
    SetRecord("goods " + std::to_string(goods) + " main", bytes);
}
TBytes TVirtualScale::GoodsLine(int goods, int line) {
    return GetRecord("goods " + std::to_string(goods) + " line " + std::to_string(line));
}
void TVirtualScale::SetGoodsLine(int goods, int line, const TBytes& bytes) {
    SetRecord("goods " + std::to_string(goods) + " line " + std::to_string(line), bytes);
}
TBytes TVirtualScale::GoodsTotal(int goods) { return GetRecord("goods " + std::to_string(goods) + " total"); }
void TVirtualScale::SetGoodsTotal(int goods, const TBytes& bytes) {
    SetRecord("goods " + std::to_string(goods) + " total", bytes);
}
std::uint64_t TVirtualScale::GoodsWrittenCount() {
    return static_cast<std::uint64_t>(ToNumber(ScaleCommand("goods-written")));
}
void TVirtualScale::ClearGoods() { ScaleCommand("clear-goods"); }

bool TVirtualScale::Instant() { return Command("get timing") == "instant"; }
void TVirtualScale::SetInstant(bool instant) { Command(instant ? "set timing instant" : "set timing line"); }

TStats TVirtualScale::Stats() {
    TStats stats;
    for (const auto& [key, value] : KeyValues(Command("stats"))) {
        const auto count = static_cast<std::uint64_t>(value);
        // The order of the tests matters: "cmd-unknown" also begins with "cmd", and in the last
        // branch its tail "-unknown" would fail as a number. A key "cmd137" is counted under
        // PerCommand[137]. Keys that match no branch are ignored.
        if (key == "completed")
            stats.Completed = count;
        else if (key == "aborted")
            stats.Aborted = count;
        else if (key == "parity")
            stats.ParityViolations = count;
        else if (key == "stray")
            stats.StrayBytes = count;
        else if (key == "foreign")
            stats.ForeignAddresses = count;
        else if (key == "cmd-unknown")
            stats.UnknownCommands = count;
        else if (key.compare(0, 3, "cmd") == 0)
            stats.PerCommand[static_cast<int>(ToNumber(key.substr(3)))] = count;
    }
    return stats;
}
void TVirtualScale::ResetStats() { Command("reset-stats"); }

std::vector<TExchangeRecord> TVirtualScale::ExchangeLog() {
    std::vector<std::string> tokens = Split(ScaleCommand("log"));
    std::vector<TExchangeRecord> records;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::vector<std::string> fields = Split(tokens[i], ',');
        if (fields.size() != 4) throw EVirtualScaleError("virtual scale: bad log entry " + tokens[i]);
        records.push_back({FieldNumber(fields[0]), FieldNumber(fields[1]), FieldNumber(fields[2]), fields[3]});
    }
    return records;
}
void TVirtualScale::ClearExchangeLog() { Command("clear-log"); }

void TVirtualScale::SetWireLog(bool on) { Command(on ? "wirelog on" : "wirelog off"); }
std::vector<TWireEvent> TVirtualScale::WireLog() {
    std::vector<std::string> tokens = Split(Command("wirelog get"));
    std::vector<TWireEvent> events;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::vector<std::string> fields = Split(tokens[i], ',');
        // The lengths are checked first because the code below takes the first byte and the first
        // character without looking. "h,9A,x,1500" gives true, 0x9A, 'x' and 1500.
        if (fields.size() != 4 || fields[1].size() != 2 || fields[2].size() != 1) {
            throw EVirtualScaleError("virtual scale: bad wire log entry " + tokens[i]);
        }
        events.push_back({fields[0] == "h", FromHex(fields[1])[0], fields[2][0], ToNumber(fields[3])});
    }
    return events;
}
void TVirtualScale::ClearWireLog() { Command("wirelog clear"); }

TTurnaround TVirtualScale::Turnaround() {
    const auto values = KeyValues(Command("turnaround"));
    // A key the reply lacks reads as 0 instead of raising an error.
    auto get = [&values](const char* key) {
        const auto it = values.find(key);
        return it == values.end() ? 0LL : it->second;
    };
    return {static_cast<std::uint64_t>(get("count")), get("median"), get("p99"), get("max")};
}
void TVirtualScale::ResetTurnaround() { Command("reset-turnaround"); }

int TVirtualScale::AddFault(const TFaultAction& action, unsigned nth) {
    return static_cast<int>(ToNumber(ScaleCommand("fault add next " + std::to_string(nth) + " " + action.Words)));
}
int TVirtualScale::AddRandomFault(const TFaultAction& action, double probability, std::uint32_t seed) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", probability);
    return static_cast<int>(
        ToNumber(ScaleCommand(std::string("fault add every ") + text + " " + std::to_string(seed) + " " + action.Words)));
}
std::vector<std::string> TVirtualScale::Faults() {
    std::vector<std::string> parts = Split(ScaleCommand("fault list"), '|');
    std::vector<std::string> faults;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string item = parts[i];
        while (!item.empty() && item.front() == ' ')
            item.erase(0, 1);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        faults.push_back(item);
    }
    return faults;
}
void TVirtualScale::ClearFaults() { ScaleCommand("fault clear"); }

void TVirtualScale::Unplug() { Command("unplug"); }
void TVirtualScale::Unplug(unsigned replugAfterMs) { Command("unplug " + std::to_string(replugAfterMs)); }
std::string TVirtualScale::Replug() { return Command("replug"); }

// Unlike the destructor, this lets a failed "quit" reach the caller, with the socket still open.
// On success later commands throw "not connected", while the destructor of a launched scale still
// waits for the program's exit and collects it.
void TVirtualScale::Quit() {
    Command("quit");
    CloseSocket(Impl->Socket);
    Impl->Socket = NoSocket;
}

}  // namespace NVirtualScaleClient
