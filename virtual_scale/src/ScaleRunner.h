// The virtual scale's event loop: pumps host bytes from the pty into the engine, sends the
// engine's answers with line timing, serves the control socket, unplugs and replugs the pty.
// Threading: single-threaded. Run() owns everything below on the calling thread; control
// commands run between pty events on the same thread, so no state is shared across threads.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Adapter.h"
#include "ControlCommands.h"
#include "ControlServer.h"
#include "PortOpeners.h"
#include "Publish.h"
#include "Pty.h"
#include "Recorder.h"
#include "UniqueFd.h"
#include "ScaleLine.h"

namespace NVirtualScale {

struct TRunnerConfig {
    bool LinkWine = true;  // false: only print the slave path
    std::string WinePrefix;
    int ComPort = 1;
    std::uint16_t ControlPort = 0;
    std::string ReadyFile;  // "" = none
    bool Instant = false;
    std::uint32_t ExchangeTimeoutMs = 750;
    bool ExitOnDisconnect = false;
    // The scales on the line, each once; one number plays one scale.
    std::vector<std::uint8_t> ScaleNumbers{1};
    std::uint32_t Weight = 0;
    // While a program holds the port, point comN at a node that refuses every open, so a second
    // program gets access denied as on Windows. A program that closes the port and opens it again
    // within about a millisecond may be refused too: the link comes back when the close is seen.
    bool Exclusive = false;
    // What carries the ninth bit from the host (Adapter.h).
    TAdapter Adapter = TAdapter::Plain;
};

class TScaleRunner : public TControlTarget {
public:
    // Opens the pty and the control socket and publishes them. Throws std::exception on failure.
    explicit TScaleRunner(const TRunnerConfig& config);
    ~TScaleRunner() override;

    // Serves until "quit", SIGINT/SIGTERM/SIGHUP, or (with ExitOnDisconnect) the last client goes.
    int Run();

    std::uint16_t ControlPort() const { return Control.Port(); }

    // TControlTarget
    TScaleLine& Line() override { return Scales; }
    TRecorder& Recorder() override { return Record; }
    bool Instant() const override { return InstantMode; }
    void SetInstant(bool instant) override { InstantMode = instant; }
    TAdapter Adapter() const override { return AdapterMode; }
    void SetAdapter(TAdapter adapter) override { AdapterMode = adapter; }
    std::string PtyPath() const override { return Pty ? Pty->SlavePath() : std::string(); }
    std::uint64_t SecondOpeners() const override { return Openers.SecondOpeners(); }
    void Unplug(std::optional<std::uint32_t> replugAfterMs) override;
    std::string Replug() override;
    void SetHeld(bool held) override;
    void ResetAll() override;
    void Quit() override { QuitRequested = true; }

private:
    // One write() to the pty, due at DeadlineNs (the end of the bytes' line time).
    struct TChunk {
        std::int64_t DeadlineNs = 0;
        TBytes Bytes;
        bool UnplugAfter = false;
        std::uint32_t ReplugMs = 0;
        std::optional<TOutcome> Outcome;  // recorded once this chunk is out
    };

    static TChunk MakeChunk(std::int64_t deadlineNs, TBytes bytes);
    void Publish();
    // Wine re-makes the links of the serial ports it finds (/dev/ttyS0 as COM1, ...) whenever a
    // Wine session starts, so a program started after the scale would open the wrong device.
    // The dosdevices folder is watched, and the link pointed back at the pty at once.
    void WatchComLink();
    void KeepComLink();
    void ReadHost();
    void OnHostByte(std::uint8_t byte, TParity parity, std::int64_t now);
    void Schedule(const TReaction& reaction, std::int64_t now);
    void SendDue();
    bool WriteChunk(TChunk& chunk);
    void DropPending(TResult reason);
    // A host address heard at now: drops the bytes not yet begun on the line.
    void DropPendingHeardAt(std::int64_t now);
    void AbandonExchange(TResult reason);
    void CheckExchangeTimeout(std::int64_t now);
    std::int64_t NextWakeNs(std::int64_t now) const;  // -1: no timer
    std::int64_t Us(std::int64_t ns) const { return (ns - StartNs) / 1000; }

    TRunnerConfig Config;
    std::unique_ptr<TComPortClaim> Claim;  // first: a taken port is refused before anything opens
    std::int64_t StartNs;
    TScaleLine Scales;
    TRecorder Record;
    TControlCommands Commands;
    TControlServer Control;
    std::unique_ptr<TPty> Pty;
    TPortOpeners Openers;
    bool Guarded = false;  // Exclusive: comN points at HeldLinkTarget because a program holds the port
    void OnOpenersChanged();
    std::string WantedLink() const;
    std::string PublishedPath;
    TUniqueFd LinkWatch;  // inotify on <prefix>/dosdevices
    bool LinkRetakenSaid = false;
    std::string OriginalLinkTarget;
    static const char* const HeldLinkTarget;
    bool Held = false;  // comN points at HeldLinkTarget instead of the pty

    std::deque<TChunk> Pending;
    bool WriteBlocked = false;
    bool InstantMode;
    TAdapter AdapterMode;
    bool QuitRequested = false;
    std::optional<std::int64_t> ReplugAtNs;
    std::int64_t RxLineFreeNs = 0;  // when the host's bytes so far have crossed the line
    std::int64_t TxLineFreeNs = 0;  // when the scale's queued bytes have crossed the line
    std::int64_t LastActivityNs = 0;
    std::int64_t LastHostByteNs = -1;
    std::int64_t LastScaleWriteNs = -1;
};

}  // namespace NVirtualScale
