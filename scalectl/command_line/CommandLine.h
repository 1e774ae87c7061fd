// The command line of scalectl and its help texts.
//
//   scalectl [--port N|rfc2217://HOST:PORT] [--scale N] [--timeout SEC] [--quiet] [--encoding E] [--lang L] COMMAND ...
//
// Options may stand anywhere; "--" ends them. The texts come in the language chosen before the
// parse (SetLanguage), --lang is only checked here. Pure code: no system calls.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "CsvDialect.h"
#include "PortName.h"

enum class TAction {
    Help,
    Version,
    Weight,
    KeysGet,
    KeysSet,
    LabelGet,
    LabelSet,
    GoodsReceive,
    GoodsSend,
    Ports,
    Scan
};

struct TCommand {
    TAction Action = TAction::Help;
    std::string HelpTopic;  // Help: "", "weight", "keys", "keys get", ..., "goods send"
    TPortName Port;         // COM1..COM255 or a network port (default COM1)
    int Scale = 1;          // 0..99
    std::optional<unsigned> TimeoutSeconds;
    bool Quiet = false;                    // no progress line
    unsigned Parts = 1;                    // goods: 1 main record, 2 information lines, 4 total weight
    unsigned First = 0;                    // goods receive
    unsigned Count = 0;                    // goods receive
    std::string File;                      // goods send: the input; goods receive: -o (empty: standard output); --file
    std::vector<std::string> Assignments;  // keys set K=N, label set name=value
    TTextEncoding Encoding = TTextEncoding::Auto;  // of the file read: goods send, keys/label set --file
    bool Excel = false;                            // goods receive: the file in the form Russian Excel opens
    bool Force = false;                            // goods receive -o: replace a file that is there
    std::string TracePath;                  // --trace: the wire trace's file, "-" for the error stream; empty: none
    unsigned ScanFirst = 1, ScanLast = 32;  // scan --scales A-B
    unsigned From = 0;                      // goods send --from: the goods number to begin at (0: the first row)
    // Several scales: --to PORT:SCALE,... or --shop FILE.csv (at most one of them; then no --port,
    // --scale, --from or --trace). goods send may then leave out its FILE when the shop file names one.
    std::string To;
    std::string ShopFile;
    unsigned NinthBit = 0;                  // --parity: 0 auto, 1 mark-space, 2 emulated (TBilancoNinthBitChoice)
    bool ManyScales() const { return !To.empty() || !ShopFile.empty(); }
};

struct TParsedCommandLine {
    bool Ok = false;
    TCommand Command;
    std::string Error;  // when not Ok: what is wrong, for "scalectl: ..." and exit code 2
};

// args: the arguments after the program's name, UTF-8.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The help text of a topic ("" for the overview); an unknown topic gives the overview.
std::string HelpText(const std::string& topic);
// What --version prints: "scalectl 1.0.0: ..." and a line break.
std::string VersionText(const std::string& version);
