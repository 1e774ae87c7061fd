#include "ScaleRunner.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "Clock.h"
#include "Publish.h"

namespace NVirtualScale {

namespace {

// A due chunk is approached with ppoll until this close, then with an absolute sleep,
// so the control socket stays served between paced bytes.
constexpr std::int64_t FinalApproachNs = 300000;

// Closing the master discards what the host has not read yet; an unplug first gives the host
// up to this long to take the bytes sent before it, as those had crossed the line already.
// The pty moves written bytes to the reader's queue a little later, so the queue is trusted
// only after a short grace.
constexpr std::int64_t UnplugDrainNs = 200000000;
constexpr std::int64_t UnplugGraceNs = 20000000;
constexpr std::int64_t DrainPollNs = 1000000;

volatile sig_atomic_t StopSignal = 0;

void OnStopSignal(int) { StopSignal = 1; }

char ParityChar(TParity parity) {
    switch (parity) {
    case TParity::Mark: return 'm';
    case TParity::Space: return 's';
    case TParity::Other: return 'o';
    }
    return '?';  // unreachable
}

}  // namespace

TScaleRunner::TChunk TScaleRunner::MakeChunk(std::int64_t deadlineNs, TBytes bytes) {
    TChunk chunk;
    chunk.DeadlineNs = deadlineNs;
    chunk.Bytes = std::move(bytes);
    return chunk;
}

TScaleRunner::TScaleRunner(const TRunnerConfig& config)
    : Config(config),
      Claim(config.LinkWine ? std::make_unique<TComPortClaim>(config.WinePrefix, config.ComPort) : nullptr),
      StartNs(NowNs()),
      Scales(config.ScaleNumbers),
      Commands(*this),
      Control(config.ControlPort),
      Pty(std::make_unique<TPty>()),
      Openers(config.LinkWine ? "COM" + std::to_string(config.ComPort) : "the pty"),
      InstantMode(config.Instant),
      AdapterMode(config.Adapter) {
    Scales.Reset(config.Weight);
    Openers.Watch(Pty->SlavePath());
    Publish();
    WatchComLink();
}

TScaleRunner::~TScaleRunner() {
    if (Held && !PublishedPath.empty()) PointComLink(Config.WinePrefix, Config.ComPort, PublishedPath);
    if (Config.LinkWine && !PublishedPath.empty()) {
        RestoreComLink(ComLinkPath(Config.WinePrefix, Config.ComPort), PublishedPath, OriginalLinkTarget);
    }
    // The port is given up before the ready file goes: a client that starts the next scale on
    // this port once the file is gone must not find it still claimed.
    Claim.reset();
    if (!Config.ReadyFile.empty()) ::unlink(Config.ReadyFile.c_str());
}

void TScaleRunner::Publish() {
    const std::string path = Pty->SlavePath();
    if (Config.LinkWine) {
        const std::string previous = PointComLink(Config.WinePrefix, Config.ComPort, path);
        if (PublishedPath.empty()) OriginalLinkTarget = previous;  // what Wine had before us
    }
    PublishedPath = path;
    Held = false;
    Guarded = false;
    if (!Config.ReadyFile.empty()) {
        WriteFileAtomically(Config.ReadyFile, std::to_string(Control.Port()) + " " + path);
    }
}

// Where comN points while the port is held: a node that refuses a read-write open even to root.
const char* const TScaleRunner::HeldLinkTarget = "/proc/sys/kernel/osrelease";

void TScaleRunner::WatchComLink() {
    if (!Config.LinkWine) return;
    LinkWatch.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    const std::string dir = Config.WinePrefix + "/dosdevices";
    if (LinkWatch.Valid() &&
        ::inotify_add_watch(LinkWatch.Get(), dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        LinkWatch.Reset();
    }
    if (!LinkWatch.Valid()) {
        std::fprintf(stderr, "virtual_scale: cannot watch %s: a Wine session started later may take COM%d's link\n",
                     dir.c_str(), Config.ComPort);
    }
}

void TScaleRunner::KeepComLink() {
    alignas(inotify_event) char events[4096];
    while (::read(LinkWatch.Get(), events, sizeof events) > 0) {}
    if (!Pty || PublishedPath != Pty->SlavePath()) return;  // unplugged: no link to keep
    // While held, the link the scale keeps is the one that refuses every open.
    const std::string wanted = WantedLink();
    const std::string link = ComLinkPath(Config.WinePrefix, Config.ComPort);
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length >= 0 && std::string(target, static_cast<std::size_t>(length)) == wanted) return;
    try {
        const std::string taken = PointComLink(Config.WinePrefix, Config.ComPort, wanted);
        if (!LinkRetakenSaid) {  // once: every new Wine session does it again
            std::fprintf(stderr, "virtual_scale: Wine re-made %s%s%s; it is pointed back at %s whenever that happens\n",
                         link.c_str(), taken.empty() ? "" : " to ", taken.c_str(), wanted.c_str());
            LinkRetakenSaid = true;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "virtual_scale: cannot point %s back at %s: %s\n", link.c_str(), wanted.c_str(),
                     error.what());
    }
}

int TScaleRunner::Run() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // The stop signals are let through only inside ppoll, so none is lost between checks.
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&blocked, sig);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&waitMask, sig);

    std::vector<pollfd> fds;
    while (!QuitRequested && !StopSignal) {
        std::int64_t now = NowNs();
        CheckExchangeTimeout(now);
        if (ReplugAtNs && now >= *ReplugAtNs) {
            try {
                Replug();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "virtual_scale: replug failed: %s\n", error.what());
                ReplugAtNs = now + 1000000000LL;  // try again in a second
            }
        }

        fds.clear();
        if (Pty) {
            fds.push_back({Pty->MasterFd(), static_cast<short>(POLLIN | (WriteBlocked ? POLLOUT : 0)), 0});
        }
        const std::size_t controlFirst = fds.size();
        Control.CollectPollFds(fds);
        const std::size_t controlCount = fds.size() - controlFirst;
        if (LinkWatch.Valid()) fds.push_back({LinkWatch.Get(), POLLIN, 0});
        const std::size_t linkIndex = fds.size() - 1;
        if (Openers.Fd() >= 0) fds.push_back({Openers.Fd(), POLLIN, 0});

        const std::int64_t wake = NextWakeNs(now);
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        if (wake >= 0) {
            const std::int64_t wait = std::max<std::int64_t>(0, wake - now);
            timeout.tv_sec = static_cast<time_t>(wait / 1000000000LL);
            timeout.tv_nsec = static_cast<long>(wait % 1000000000LL);
            timeoutPtr = &timeout;
        }
        const int ready = ::ppoll(fds.data(), fds.size(), timeoutPtr, &waitMask);
        if (ready < 0 && errno != EINTR) {
            std::perror("virtual_scale: ppoll");
            return 1;
        }
        if (ready > 0) {
            if (Pty && controlFirst == 1) {
                if (fds[0].revents & POLLOUT) WriteBlocked = false;
                if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadHost();
            }
            if (LinkWatch.Valid() && (fds[linkIndex].revents & POLLIN)) KeepComLink();
            // Before the control requests: one sent after an open finds that open counted.
            if (Openers.Fd() >= 0 && (fds.back().revents & POLLIN)) OnOpenersChanged();
            Control.Service(fds.data() + controlFirst, controlCount,
                            [this](const std::string& line) { return Commands.Handle(line); });
            if (Config.ExitOnDisconnect && Control.AllClientsGone()) QuitRequested = true;
        }
        SendDue();
    }
    Control.Flush(500);
    return 0;
}

std::int64_t TScaleRunner::NextWakeNs(std::int64_t now) const {
    std::int64_t wake = -1;
    auto consider = [&wake](std::int64_t at) { wake = wake < 0 ? at : std::min(wake, at); };
    if (!Pending.empty() && !WriteBlocked) {
        const TChunk& front = Pending.front();
        const bool draining = front.UnplugAfter && front.DeadlineNs <= now;
        consider(draining ? now + DrainPollNs : front.DeadlineNs - FinalApproachNs);
    }
    if (ReplugAtNs) consider(*ReplugAtNs);
    if (Scales.InExchange() && Pending.empty()) {
        consider(LastActivityNs + static_cast<std::int64_t>(Config.ExchangeTimeoutMs) * 1000000 + 1000000);
    }
    return wake < 0 ? -1 : std::max(wake, now);
}

void TScaleRunner::ReadHost() {
    std::uint8_t buffer[512];
    const ssize_t got = ::read(Pty->MasterFd(), buffer, sizeof buffer);
    if (got <= 0) return;
    // Read once per batch: the host cannot change parity inside one write (and it waits for a
    // write's bytes to leave the line before it switches).
    const THostParity parity = Pty->HostParity();
    const std::int64_t now = NowNs();
    for (ssize_t i = 0; i < got && Pty; ++i) {
        TParity seen = SeenParity(AdapterMode, parity, buffer[i]);
        // Through an adapter the host switches between even and odd inside one record, and a
        // batch read later than the host's switch holds bytes written before it, whose parity
        // the pty no longer shows (it has no parity per byte). The host sends an address only
        // once the last exchange has ended (by its end byte, or by a silence longer than the
        // scale's exchange time-out), so a mark byte inside an exchange is such a byte: data.
        // Not counted as a violation: the pty cannot tell it from a late read.
        if (AdapterMode != TAdapter::Plain && seen == TParity::Mark && Scales.InExchange()) seen = TParity::Space;
        OnHostByte(buffer[i], seen, now);
    }
}

void TScaleRunner::OnHostByte(std::uint8_t byte, TParity parity, std::int64_t now) {
    Record.OnWire({true, byte, ParityChar(parity), Us(now)});
    const std::int64_t timeoutNs = static_cast<std::int64_t>(Config.ExchangeTimeoutMs) * 1000000;
    if ((Scales.InExchange() || !Pending.empty()) && now - LastActivityNs > timeoutNs) {
        // The host gave up long ago; this byte belongs to whatever it does next.
        DropPending(TResult::Timeout);
        AbandonExchange(TResult::Timeout);
    }
    const TReaction reaction = Scales.OnHostByte(byte, parity);
    if (reaction.ParityViolation) Record.OnParityViolation();
    if (reaction.Stray) Record.OnStray();
    if (reaction.IsAddress) {
        if (!reaction.StartsExchange) Record.OnForeignAddress();
        DropPendingHeardAt(now);
    }
    if (reaction.Interrupted) Record.OnOutcome({*reaction.Interrupted, TResult::Interrupted});
    if (reaction.Command) Record.OnCommand(*reaction.Command);
    if (reaction.InExchangeByte && LastScaleWriteNs > LastHostByteNs) {
        Record.OnTurnaround((now - LastScaleWriteNs) / 1000);
    }
    LastHostByteNs = now;
    LastActivityNs = now;
    RxLineFreeNs = InstantMode ? now : std::max(RxLineFreeNs, now) + ByteTimeNs;
    Schedule(reaction, now);
}

void TScaleRunner::Schedule(const TReaction& reaction, std::int64_t now) {
    const std::int64_t byteNs = InstantMode ? 0 : ByteTimeNs;
    // The answer starts once the host's bytes have crossed the line and the scale's own
    // earlier bytes are out.
    std::int64_t at = std::max({now, InstantMode ? now : RxLineFreeNs, TxLineFreeNs});
    const std::size_t first = Pending.size();
    bool burst = false;
    for (const TSegment& segment : reaction.Segments) {
        if (!burst) at += static_cast<std::int64_t>(segment.DelayMs) * 1000000;
        if (segment.Burst && !burst) {
            burst = true;
            Pending.push_back(MakeChunk(at + byteNs, {}));
        }
        for (std::uint8_t b : segment.Bytes) {
            if (burst) {
                Pending.back().Bytes.push_back(b);
            } else {
                at += byteNs;
                Pending.push_back(MakeChunk(at, {b}));
            }
        }
    }
    if (burst) {
        at = Pending.back().DeadlineNs;
        TxLineFreeNs = at;
    }
    if (reaction.UnplugReplugMs) {
        TChunk unplug = MakeChunk(at, {});
        unplug.UnplugAfter = true;
        unplug.ReplugMs = *reaction.UnplugReplugMs;
        Pending.push_back(unplug);
    }
    if (reaction.Outcome) {
        if (Pending.size() > first) {
            Pending.back().Outcome = reaction.Outcome;
        } else {
            Record.OnOutcome(*reaction.Outcome);
        }
    }
    TxLineFreeNs = std::max(TxLineFreeNs, at);
}

void TScaleRunner::SendDue() {
    while (Pty && !Pending.empty() && !WriteBlocked) {
        TChunk& chunk = Pending.front();
        const std::int64_t now = NowNs();
        if (chunk.DeadlineNs > now + FinalApproachNs) return;
        if (chunk.UnplugAfter && now < chunk.DeadlineNs + UnplugDrainNs &&
            (now < LastScaleWriteNs + UnplugGraceNs || Pty->BytesWaitingForHost() > 0)) {
            return;
        }
        SleepUntilNs(chunk.DeadlineNs);
        if (!WriteChunk(chunk)) return;  // the pty is full; POLLOUT wakes us
        TChunk done = std::move(chunk);
        Pending.pop_front();
        if (done.UnplugAfter) {
            // The exchange is over for the engine already; record it before the pty goes.
            if (done.Outcome) Record.OnOutcome(*done.Outcome);
            Unplug(done.ReplugMs);
            return;
        }
        if (done.Outcome) Record.OnOutcome(*done.Outcome);
    }
}

bool TScaleRunner::WriteChunk(TChunk& chunk) {
    while (!chunk.Bytes.empty()) {
        const ssize_t sent = ::write(Pty->MasterFd(), chunk.Bytes.data(), chunk.Bytes.size());
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                WriteBlocked = true;
                return false;
            }
            chunk.Bytes.clear();  // the host side is gone; the bytes are lost as on a cut cable
            break;
        }
        const std::int64_t now = NowNs();
        for (ssize_t i = 0; i < sent; ++i)
            Record.OnWire({false, chunk.Bytes[i], '-', Us(now)});
        chunk.Bytes.erase(chunk.Bytes.begin(), chunk.Bytes.begin() + sent);
        LastScaleWriteNs = now;
        LastActivityNs = now;
    }
    return true;
}

void TScaleRunner::DropPending(TResult reason) {
    for (const TChunk& chunk : Pending) {
        if (chunk.Outcome) Record.OnOutcome({chunk.Outcome->Info, reason});
    }
    Pending.clear();
    WriteBlocked = false;
    TxLineFreeNs = 0;
}

void TScaleRunner::DropPendingHeardAt(std::int64_t now) {
    // On a line, an address has reached the scale only a byte time after the pty gave it here,
    // and a byte the scale had begun to send by then goes out whole: only the later ones are
    // dropped (a byte after an end byte still comes when the host hurries on).
    const std::int64_t heard = InstantMode ? now : now + 2 * ByteTimeNs;
    std::size_t kept = 0;
    while (kept < Pending.size() && !Pending[kept].UnplugAfter && Pending[kept].DeadlineNs <= heard) ++kept;
    if (kept == 0) {
        DropPending(TResult::Interrupted);
        return;
    }
    for (std::size_t i = kept; i < Pending.size(); ++i)
        if (Pending[i].Outcome) Record.OnOutcome({Pending[i].Outcome->Info, TResult::Interrupted});
    Pending.erase(Pending.begin() + static_cast<std::ptrdiff_t>(kept), Pending.end());
    TxLineFreeNs = Pending.back().DeadlineNs;
}

void TScaleRunner::AbandonExchange(TResult reason) {
    if (const auto info = Scales.Abandon()) Record.OnOutcome({*info, reason});
}

void TScaleRunner::CheckExchangeTimeout(std::int64_t now) {
    const std::int64_t timeoutNs = static_cast<std::int64_t>(Config.ExchangeTimeoutMs) * 1000000;
    if (Scales.InExchange() && Pending.empty() && now - LastActivityNs > timeoutNs) {
        AbandonExchange(TResult::Timeout);
    }
}

void TScaleRunner::Unplug(std::optional<std::uint32_t> replugAfterMs) {
    if (Pty) {
        DropPending(TResult::Unplugged);
        AbandonExchange(TResult::Unplugged);
        Pty.reset();
        RxLineFreeNs = TxLineFreeNs = 0;
    }
    if (replugAfterMs) {
        ReplugAtNs = NowNs() + static_cast<std::int64_t>(*replugAfterMs) * 1000000;
    } else {
        ReplugAtNs.reset();
    }
}

std::string TScaleRunner::Replug() {
    Unplug(std::nullopt);
    Pty = std::make_unique<TPty>();
    Openers.Watch(Pty->SlavePath());
    Publish();
    return Pty->SlavePath();
}

// Wine keeps no serial port exclusive, so a second program would simply open the pty. Instead
// comN points at a node that refuses a read-write open even to root, and Wine answers access
// denied: what Windows answers a program when another one holds the port.
void TScaleRunner::SetHeld(bool held) {
    if (!Config.LinkWine) throw std::runtime_error("hold needs the Wine COM link");
    if (held == Held) return;
    if (held) {
        DropPending(TResult::Interrupted);
        AbandonExchange(TResult::Interrupted);
    }
    Held = held;
    PointComLink(Config.WinePrefix, Config.ComPort, WantedLink());
}

std::string TScaleRunner::WantedLink() const { return Held || Guarded ? HeldLinkTarget : PublishedPath; }

void TScaleRunner::OnOpenersChanged() {
    bool closed = false;
    const unsigned programs = Openers.Serve(closed);
    const bool guard = Config.Exclusive && Config.LinkWine && programs > 0 && Pty && PublishedPath == Pty->SlavePath();
    if (guard != Guarded) {
        Guarded = guard;
        if (!Held) PointComLink(Config.WinePrefix, Config.ComPort, WantedLink());
    }
}

void TScaleRunner::ResetAll() {
    DropPending(TResult::Interrupted);
    Scales.Reset(Config.Weight);
    Record.Reset();
    InstantMode = Config.Instant;
    AdapterMode = Config.Adapter;
    LastHostByteNs = LastScaleWriteNs = -1;
}

}  // namespace NVirtualScale
