// scan: which scale numbers answer on a line, each with its weight. A silent number costs the
// component's silence limit, so a progress line shows how far the scan is.
#include <chrono>
#include "Commands.h"
#include "Console.h"
#include "ScaleSession.h"
#include "Texts.h"

namespace {

// How the open port makes the ninth bit, in one phrase.
std::string NinthBitPhrase(IBilancoDiagnostics* diagnostics) {
    // Size is filled in before the call so that GetLine can tell which layout the caller holds.
    // Without diagnostics, on a failed call or with no ninth bit in use the phrase stays empty,
    // and RunScan then prints no such line.
    TBilancoLine line{};
    line.Size = sizeof(line);
    if (!diagnostics || diagnostics->GetLine(&line) != S_OK || line.NinthBit == bnNone) return std::string();
    std::string phrase;
    // A forced mode is tested first, so a forced mark-space gets the forced wording and not the
    // plain one below.
    if (line.Why == bwForced) {
        phrase = Say(TText::NinthBitForced, {line.NinthBit == bnEmulated ? "emulated" : "mark-space"});
    } else if (line.NinthBit == bnMarkSpace) {
        phrase = Say(TText::NinthBitMarkSpace);
    } else {
        // Only an emulated bit that nobody forced gets here; a reason other than the driver's
        // refusal is worded as the scale being deaf.
        phrase = Say(line.Why == bwDriverRefused ? TText::NinthBitDriverRefused : TText::NinthBitScaleDeaf);
    }
    return line.BothTried ? Say(TText::NinthBitBothTried, {phrase}) : phrase;
}

}  // namespace

void RunScan(const TCommand& command) {
    TScaleSession session(command);
    session.OpenPort();
    const bool showProgress = !command.Quiet && ErrIsTerminal();
    // Both ends are scanned: 3 to 7 gives 7 - 3 + 1 = 5 numbers.
    const unsigned total = command.ScanLast - command.ScanFirst + 1;
    const auto start = std::chrono::steady_clock::now();
    unsigned found = 0;
    size_t width = 0;
    // The progress line has no line end, so it is blanked with spaces before anything else is
    // written. Width returns to 0, which makes a second wipe in a row do nothing.
    auto wipe = [&] {
        if (width) WriteErr("\r" + std::string(width, ' ') + "\r");
        width = 0;
    };
    for (unsigned n = command.ScanFirst; n <= command.ScanLast; ++n) {
        if (showProgress) {
            const std::string line = Say(TText::ScanProgress, {command.Port.Shown(), std::to_string(n),
                                                               std::to_string(n - command.ScanFirst + 1),
                                                               std::to_string(total), std::to_string(found)});
            wipe();
            WriteErr(line);
            width = DisplayWidth(line);
        }
        // The operation below takes no arguments, so the number to ask has to be set through this
        // property before each Run.
        session.Set(L"НомерВесов", VInt(static_cast<LONG>(n)));
        try {
            session.Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd", {}, SingleTimeoutMs);
            ++found;
            wipe();
            WriteOut(Say(TText::ScanFound, {std::to_string(n), std::to_string(session.Get(L"ТекущийВес").Int())}) +
                     "\n");
        } catch (const EScaleCtl& e) {
            // An interruption ends the whole scan; the new message adds the number being asked and
            // how many were found so far.
            if (e.Code == TExitCode::Interrupted) {
                wipe();
                throw EScaleCtl(e.Code, Say(TText::ScanInterrupted, {std::to_string(n), std::to_string(found)}));
            }
            // The record belongs to the last Run, so it is read before the loop starts the next
            // one.
            const TBilancoFailure failure = session.LastFailure();
            // Only silence at the address step counts as an absent scale. Silence at a later step
            // is reported like other failures, since the exchange had got past the address.
            const bool silent = failure.Operation != boNone && failure.Exchange.Cause == bcSilence &&
                                failure.Exchange.Step == bsAddress;
            if (silent) continue;  // nobody with this number
            wipe();
            if (e.Code == TExitCode::PortVanished) throw;  // nothing more can be learnt on this port
            WriteOut(Say(TText::ScanOther, {std::to_string(n), e.what()}) + "\n");
        }
    }
    wipe();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string secondsText = DecimalText(seconds, 1);
    const std::string ninthBit = NinthBitPhrase(session.Diagnostics());
    // Remarks about the port and the summary go to the error stream, which leaves standard output
    // with just the per-number lines.
    if (!ninthBit.empty()) WriteErr("scalectl: " + Say(TText::NinthBitSays, {command.Port.Shown(), ninthBit}) + "\n");
    // Found counts weights, so a scan whose numbers all failed ends as an error even when some of
    // them were reported above.
    if (found == 0)
        throw EScaleCtl(TExitCode::ScaleFailed,
                        Say(TText::ScanNone, {command.Port.Shown(), std::to_string(command.ScanFirst),
                                              std::to_string(command.ScanLast)}));
    WriteErr(
        "scalectl: " +
        Say(TText::ScanSummary, {std::to_string(found), std::to_string(total), command.Port.Shown(),
                                 std::to_string(command.ScanFirst), std::to_string(command.ScanLast), secondsText}) +
        "\n");
}
