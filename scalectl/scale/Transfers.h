// One scale's part of the commands that write or read a scale, without the printing around it:
// the single-scale commands print what these answer, the shop commands (ShopCommands.cpp) run
// them for several scales at once and sum them up in one table.
//
// Threading: the main thread (or a lane of it, Lanes.h). Each throws EScaleCtl on failure.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "BilancoDiagnostics.h"
#include "CommandLine.h"
#include "GoodsCsv.h"
#include "Progress.h"
#include "ScaleSession.h"
#include "Settings.h"

// What a transfer tells its caller while it runs and when it ends.
struct TScaleWatch {
    // Given by the caller (each may be empty):
    std::function<void(double)> Tick;                // about five times a second during the transfer
    std::function<void(const std::string&)> Notice;  // a notice (else "scalectl: ..." to the error stream)
    std::function<void(const std::string&)> Lines;   // the goods file's problem lines (else the error stream)
    std::function<std::string(unsigned)> Resume;     // the resume command from a goods number
    std::function<std::string()> Repeat;             // the command that repeats a receive
    // Filled in by the transfer:
    TTransferPlan Plan;                        // once its parts are known
    double TransferStart = 0;                  // seconds (GetTickCount) when the transfer began; 0 before
    double Seconds = 0;                        // the transfer's time
    std::optional<TBilancoFailure> Stopped;    // the transfer started and stopped: where
    unsigned LinesLeftOut = 0;                 // send --parts 1: entries whose lines stayed behind
    // Ctrl-C (Interruption.h): the transfer stopped between two entries.
    bool Interrupted = false;
    unsigned EntriesWhole = 0;   // entries moved whole before the stop
    unsigned ResumeNumber = 0;   // send: the goods number of the first entry not sent
    std::string PartialFile;     // receive: where the entries received went (empty: nowhere)
};

// ---- goods send: the file is read and checked once, then sent to each scale.
struct TSendSource {
    std::string Path;
    std::vector<TGoodsRow> Rows;   // the rows to send (from --from on)
    std::vector<unsigned> Numbers; // every row's goods number, in file order
    size_t FirstSent = 0;          // the index in the file of the first row sent
    TGoodsFileForm Form;           // how the file was read; its header's column names
};
// Reads command.File (with command.Encoding and command.From). Throws FileIo, BadCsv (the
// problems written to the error stream first), Usage (--from names no row).
TSendSource ReadSendSource(const TCommand& command);
// The problems of a goods file (at most MaxProblems, then how many more: those past the list and
// form.UnlistedProblems), then EScaleCtl(BadCsv). `lines` takes the problem lines (else the error
// stream).
[[noreturn]] void RefuseGoodsFile(const std::string& path, const std::vector<TCsvProblem>& found, const TGoodsFileForm& form,
                                  const std::function<void(const std::string&)>& lines = {});
// Opens the port and sends the rows; answers the entries sent.
unsigned SendToScale(TScaleSession& session, const TSendSource& source, const TCommand& command, TScaleWatch& watch);
// "scalectl --port 3 --scale 1 goods send FILE --from 13" for one scale, quoted for the user's shell
// (ShellQuote.h).
std::string ResumeSendCommand(const TCommand& command, unsigned from);

// ---- goods receive into command.File (standard output when empty).
// Throws FileIo when command.File cannot be created.
void CheckReceiveOutput(const TCommand& command);
// The receive of one scale as a command line to paste (ShellQuote.h), with `encoding` and
// `force` (which replaces the file that is there).
std::string ReceiveCommand(const TCommand& command, TTextEncoding encoding, bool force);
// Opens the port, receives, writes the file; answers the entries received.
unsigned ReceiveFromScale(TScaleSession& session, const TCommand& command, TScaleWatch& watch);

// ---- keys set and label set: the settings are read and checked once, then written to each scale.
// Throws Usage (bad settings) or FileIo.
std::map<int, unsigned> KeysOfCommand(const TCommand& command);
std::vector<TLabelChange> LabelChangesOfCommand(const TCommand& command);
// Opens the port and writes; answers the line that says what was written.
std::string SetKeysOn(TScaleSession& session, const std::map<int, unsigned>& keys);
std::string SetLabelOn(TScaleSession& session, const std::vector<TLabelChange>& changes);
