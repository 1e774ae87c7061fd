// scalectl: the technicians' command-line tool for a label-printing scale. It hosts the Bilanco
// component through the host stand-in and uses it only as a 1C script does, so the same exe runs
// on Windows and under Wine.
#include <windows.h>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>
#include "BilancoVersion.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "ExitCodes.h"
#include "Interruption.h"
#include "Language.h"
#include "ScaleSession.h"
#include "Texts.h"

namespace {

// --lang if it names a language, else the user's interface language; a bad --lang is refused
// in the latter by the parse that follows.
TLanguage ChosenLanguage(const std::vector<std::string>& args) {
    if (const std::optional<std::string> asked = LanguageArgument(args))
        if (const std::optional<TLanguage> named = LanguageNamed(*asked)) return *named;
    return LanguageOfUi(GetUserDefaultUILanguage());
}

// Every line of a message begins with the tool's name, as a one-line message does.
std::string Prefixed(const std::string& message) {
    std::string text;
    for (size_t from = 0; from <= message.size();) {
        const size_t end = std::min(message.find('\n', from), message.size());
        text += "scalectl: " + message.substr(from, end - from) + "\n";
        from = end + 1;
    }
    return text;
}

int Run(const TCommand& command) {
    if (command.ManyScales()) return RunShop(command);
    switch (command.Action) {
    case TAction::Help: WriteOut(HelpText(command.HelpTopic)); return ExitValue(TExitCode::Ok);
    case TAction::Version: WriteOut(VersionText(BILANCO_VERSION_TEXT)); return ExitValue(TExitCode::Ok);
    case TAction::Weight: RunWeight(command); return ExitValue(TExitCode::Ok);
    case TAction::KeysGet: RunKeysGet(command); return ExitValue(TExitCode::Ok);
    case TAction::KeysSet: RunKeysSet(command); return ExitValue(TExitCode::Ok);
    case TAction::LabelGet: RunLabelGet(command); return ExitValue(TExitCode::Ok);
    case TAction::LabelSet: RunLabelSet(command); return ExitValue(TExitCode::Ok);
    case TAction::GoodsReceive: RunGoodsReceive(command); return ExitValue(TExitCode::Ok);
    case TAction::GoodsSend: RunGoodsSend(command); return ExitValue(TExitCode::Ok);
    case TAction::Ports: RunPorts(command); return ExitValue(TExitCode::Ok);
    case TAction::Scan: RunScan(command); return ExitValue(TExitCode::Ok);
    }
    return ExitValue(TExitCode::Unexpected);  // unreachable: every action returns above
}

}  // namespace

// A console close waits for the last words (Interruption.h); they are out when this goes.
struct TLastWords {
    ~TLastWords() { InterruptsDone(); }
};

int wmain(int argc, wchar_t** argv) {
    WatchInterrupts();
    TLastWords lastWords;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(Utf8(argv[i]));
    SetLanguage(ChosenLanguage(args));
    const TParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.Ok) {
        WriteErr("scalectl: " + parsed.Error + "\n");
        return ExitValue(TExitCode::Usage);
    }
    try {
        return Run(parsed.Command);
    } catch (const EScaleCtl& e) {
        WriteErr(Prefixed(e.what()));
        return ExitValue(e.Code);
    } catch (const std::exception& e) {
        WriteErr("scalectl: " + Say(TText::UnexpectedFailure, {e.what()}) + "\n");
        return ExitValue(TExitCode::Unexpected);
    }
}
