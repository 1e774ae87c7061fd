// goods send, goods receive, keys set and label set for several scales at once (--to, --shop).
// Everything the technician gave is read and checked first, once for all scales: nothing is sent
// when any of it is bad. Then each port is a lane (Lanes.h) that does its scales one after
// another, each scale with a component of its own, exactly as the single-scale command does it;
// the lanes run at once. A line per scale shows how far it is; the end prints what failed and
// why, one table for all, and for each scale that failed the command that resumes or repeats it.
#include <windows.h>
#include <algorithm>
#include <map>
#include <memory>
#include "Commands.h"
#include "Console.h"
#include "CsvDialect.h"
#include "Host.h"
#include "Interruption.h"
#include "Lanes.h"
#include "OutputCheck.h"
#include "ShellQuote.h"
#include "ShopFile.h"
#include "ShopReport.h"
#include "Texts.h"
#include "TransferReport.h"
#include "Transfers.h"

namespace {

constexpr unsigned RedrawMs = 200;

double Now() { return GetTickCount() / 1000.0; }

enum class TJobState { Waiting, Working, Done, Failed, Interrupted };

// One scale's part of the run.
struct TJob {
    TShopScale Scale;
    TCommand Command;  // the single-scale command this scale's work is: its port, scale and file
    TJobState State = TJobState::Waiting;
    TScaleWatch Watch;
    unsigned Planned = 0;  // entries to move (transfers)
    unsigned Moved = 0;    // entries moved, when done
    double Began = 0, Ended = 0;
    TExitCode Code = TExitCode::Ok;
    std::string Message;  // the failure, as the single-scale command says it
    std::string Notices;  // notices and problem lines, each ending "\n"
    std::string Label;    // "COM3 scale 1 (Мясо)"
};

std::vector<TShopScale> ScalesOf(const TCommand& command) {
    std::vector<TShopScale> scales;
    std::string why;
    if (!command.To.empty()) {
        if (!ParseScaleList(command.To, scales, why)) throw EScaleCtl(TExitCode::Usage, why);
        return scales;
    }
    std::string bytes;
    if (!ReadWholeFile(command.ShopFile, bytes, why)) throw EScaleCtl(TExitCode::FileIo, why);
    // One encoding for the whole file, as the goods file: a line in another one is refused.
    const TReadText read = ReadText(bytes, TTextEncoding::Auto);
    // An empty file has no row to call bad.
    if (read.Faults.empty() && read.Text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EScaleCtl(TExitCode::Usage, Say(TText::ShopFileIsEmpty, {command.ShopFile}));
    std::vector<TCsvProblem> problems;
    for (const TTextFault& fault : read.Faults)
        problems.push_back({fault.Line, std::string(), fault.Message});
    if (!problems.empty() || !ParseShopFile(read.Text, FolderOf(command.ShopFile), scales, problems)) {
        std::string message;
        for (const TCsvProblem& problem : problems)
            message += command.ShopFile + ": " + ProblemText(problem) + "\n";
        WriteErr(message);
        throw EScaleCtl(TExitCode::Usage, Say(TText::ShopBadFile));
    }
    return scales;
}

// The single-scale command that repeats a scale's work (a send that stopped resumes instead).
std::string RepeatCommand(const TJob& job) {
    const TCommand& c = job.Command;
    std::vector<std::string> args = {"--port", c.Port.Argument(), "--scale", std::to_string(c.Scale)};
    if (c.Encoding != TTextEncoding::Auto) args.insert(args.end(), {"--encoding", EncodingName(c.Encoding)});
    switch (c.Action) {
    case TAction::GoodsSend:
        args.insert(args.end(), {"goods", "send", c.File});
        if (c.Parts != 1) args.insert(args.end(), {"--parts", std::to_string(c.Parts)});
        break;
    case TAction::GoodsReceive: return ReceiveCommand(c, c.Encoding, c.Force);
    default:
        args.insert(args.end(), {c.Action == TAction::KeysSet ? "keys" : "label", "set"});
        if (!c.File.empty())
            args.insert(args.end(), {"--file", c.File});
        else
            args.insert(args.end(), c.Assignments.begin(), c.Assignments.end());
        break;
    }
    return PastableCommand(args);
}

std::string ShortCause(TExitCode code, const TPortName& port) {
    if (port.Network() && code == TExitCode::PortNotOpen) return Say(TText::ShortCauseNetNotOpen);
    if (port.Network() && code == TExitCode::PortVanished) return Say(TText::ShortCauseNetLost);
    switch (code) {
    case TExitCode::Ok: return std::string();
    case TExitCode::Unexpected: return Say(TText::ShortCauseUnexpected);
    case TExitCode::Usage: return Say(TText::ShortCauseUsage);
    case TExitCode::Component: return Say(TText::ShortCauseComponent);
    case TExitCode::PortNotOpen: return Say(TText::ShortCausePortNotOpen);
    case TExitCode::ScaleFailed: return Say(TText::ShortCauseScale);
    case TExitCode::BadCsv: return Say(TText::ShortCauseBadCsv);
    case TExitCode::FileIo: return Say(TText::ShortCauseFile);
    case TExitCode::PortBusy: return Say(TText::ShortCausePortBusy);
    case TExitCode::WrongBytes: return Say(TText::ShortCauseWrongBytes);
    case TExitCode::RecordCut: return Say(TText::ShortCauseRecordCut);
    case TExitCode::PortVanished: return Say(TText::ShortCausePortVanished);
    case TExitCode::SomeScalesFailed: return Say(TText::ShortCauseScale);
    case TExitCode::Interrupted: return Say(TText::ShortCauseInterrupted);
    }
    return Say(TText::ShortCauseUnexpected);  // unreachable: every code is named above
}

bool IsTransfer(TAction action) { return action == TAction::GoodsSend || action == TAction::GoodsReceive; }

// A scale's line: how far it is now (with the estimate of a running transfer, for a terminal).
std::string JobLine(const TJob& job, unsigned tick, bool estimate) {
    switch (job.State) {
    case TJobState::Waiting: return Say(TText::ShopWaiting, {job.Label});
    case TJobState::Working: {
        if (StopAsked()) return Say(TText::ShopStopping, {job.Label});
        const bool send = job.Command.Action == TAction::GoodsSend;
        if (estimate && job.Watch.TransferStart > 0)
            return Say(TText::ShopWorking, {job.Label, ProgressLine(Say(send ? TText::Sending : TText::Receiving),
                                                                    job.Watch.Plan, Now() - job.Watch.TransferStart,
                                                                    tick)});
        return Say(TText::ShopWorking,
                   {job.Label, Say(!IsTransfer(job.Command.Action) ? TText::ShopWriting
                                   : send                         ? TText::Sending
                                                                  : TText::Receiving)});
    }
    case TJobState::Done: return Say(TText::ShopDone, {job.Label, Duration(job.Ended - job.Began)});
    case TJobState::Failed:
        return Say(TText::ShopFailed,
                   {job.Label, Duration(job.Ended - job.Began), ShortCause(job.Code, job.Scale.Port)});
    case TJobState::Interrupted: return Say(TText::ShopInterruptedLine, {job.Label});
    }
    return job.Label;  // unreachable: every state returns above
}

// The scales' lines: on a terminal a block redrawn in place; else (or --quiet: nothing) a line
// whenever a scale begins or ends.
class TShopScreen {
public:
    TShopScreen(const TCommand& command, const std::vector<std::unique_ptr<TJob>>& jobs)
        : Jobs(jobs), Quiet(command.Quiet), Terminal(!command.Quiet && ErrIsTerminal()), Logged(jobs.size()) {}

    void Draw() {
        // Said with --quiet too: it is a message, not progress.
        const std::string notice = TakeNotice();
        if (!notice.empty()) Announce(notice);
        if (Quiet) return;
        if (!Terminal) {
            for (size_t i = 0; i < Jobs.size(); ++i)
                if (Logged[i] != Jobs[i]->State && Jobs[i]->State != TJobState::Waiting) {
                    Logged[i] = Jobs[i]->State;
                    WriteErr("scalectl: " + JobLine(*Jobs[i], 0, false) + "\n");
                }
            return;
        }
        const size_t columns = ErrColumns() > 1 ? ErrColumns() - 1 : 1;
        if (Drawn) ErrCursorUp(Widths.size());
        Widths.resize(Jobs.size(), 0);
        std::string block;
        for (size_t i = 0; i < Jobs.size(); ++i) {
            const std::string line = FitWidth(JobLine(*Jobs[i], Tick, true), columns);
            const size_t width = DisplayWidth(line);
            block += "\r" + line + (width < Widths[i] ? std::string(Widths[i] - width, ' ') : "") + "\n";
            Widths[i] = width;
        }
        ++Tick;
        WriteErr(block);
        Drawn = true;
    }

private:
    // A line above the scales' block: the block is drawn again below it.
    void Announce(const std::string& notice) {
        if (!Terminal) {
            WriteErr("scalectl: " + notice + "\n");
            return;
        }
        size_t widest = 0;
        for (size_t width : Widths)
            widest = std::max(widest, width);
        if (Drawn) ErrCursorUp(Widths.size());
        const std::string line = "scalectl: " + notice;
        const size_t width = DisplayWidth(line);
        WriteErr("\r" + line + (width < widest ? std::string(widest - width, ' ') : "") + "\n");
        for (size_t& each : Widths)
            each = widest;
        Drawn = false;
    }

    const std::vector<std::unique_ptr<TJob>>& Jobs;
    bool Quiet, Terminal;
    std::vector<TJobState> Logged;  // what the log said last of each scale
    std::vector<size_t> Widths;     // the terminal block's lines as last drawn
    bool Drawn = false;
    unsigned Tick = 0;
};

// Each line of a message after the tool's name; the first names the scale.
std::string Prefixed(const std::string& label, const std::string& message) {
    std::string text;
    bool first = true;
    for (size_t from = 0; from <= message.size();) {
        const size_t end = std::min(message.find('\n', from), message.size());
        std::string line = message.substr(from, end - from);
        if (line.compare(0, 10, "scalectl: ") == 0) line.erase(0, 10);
        if (!line.empty() || first) text += "scalectl: " + (first ? label + ": " : std::string()) + line + "\n";
        first = false;
        from = end + 1;
    }
    return text;
}

std::string Count(unsigned n) { return std::to_string(n); }

using TJobs = std::vector<std::unique_ptr<TJob>>;

// Each scale's single-scale command: the shop's command on its port and scale.
TJobs JobsOf(const TCommand& command, const std::vector<TShopScale>& scales) {
    TJobs jobs;
    for (const TShopScale& scale : scales) {
        auto job = std::make_unique<TJob>();
        job->Scale = scale;
        job->Command = command;
        job->Command.To.clear();
        job->Command.ShopFile.clear();
        job->Command.Port = scale.Port;
        job->Command.Scale = scale.Scale;
        job->Label = scale.Name.empty()
                         ? Say(TText::ShopScale, {scale.Port.Shown(), std::to_string(scale.Scale)})
                         : Say(TText::ShopScaleNamed, {scale.Port.Shown(), std::to_string(scale.Scale), scale.Name});
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// What the scales are sent, read and checked once for all of them before any is talked to.
struct TShopPlan {
    std::map<std::string, TSendSource> Sources;  // by goods file
    std::map<int, unsigned> Keys;
    std::vector<TLabelChange> Changes;
};

// goods send: each goods file read once, the command's or the one the scale's shop row names.
void PlanSends(const TCommand& command, const TJobs& jobs, TShopPlan& plan) {
    for (const std::unique_ptr<TJob>& job : jobs) {
        if (command.File.empty()) {
            if (job->Scale.GoodsFile.empty())
                throw EScaleCtl(TExitCode::Usage, Say(TText::ShopNoGoodsFile,
                                                      {command.ShopFile, std::to_string(job->Scale.Line),
                                                       job->Scale.Port.Shown(), std::to_string(job->Scale.Scale)}));
            job->Command.File = job->Scale.GoodsFile;
        }
        if (!plan.Sources.count(job->Command.File)) {
            try {
                plan.Sources.emplace(job->Command.File, ReadSendSource(job->Command));
            } catch (const EScaleCtl& e) {
                if (!command.File.empty()) throw;
                // A goods file the shop file names: which row named it, for which scale.
                throw EScaleCtl(e.Code, Say(TText::ShopGoodsFileOf,
                                            {command.ShopFile, std::to_string(job->Scale.Line), job->Scale.Port.Shown(),
                                             std::to_string(job->Scale.Scale), e.what()}));
            }
        }
        job->Planned = static_cast<unsigned>(plan.Sources.at(job->Command.File).Rows.size());
    }
}

// goods receive: as a single receive, a file that is there stays, unless --force replaces it
// once its scale's receive has succeeded.
void PlanReceives(const TCommand& command, const TJobs& jobs) {
    std::string existing;
    for (const std::unique_ptr<TJob>& job : jobs) {
        job->Command.File = ReceiveFileFor(command.File, job->Scale.Port, job->Scale.Scale);
        job->Planned = command.Count;
        if (!command.Force && OutputExists(job->Command.File))
            existing += (existing.empty() ? "" : "\n") + Say(TText::ShopOutputExists, {job->Command.File});
    }
    if (!existing.empty()) throw EScaleCtl(TExitCode::FileIo, existing);
    for (const std::unique_ptr<TJob>& job : jobs)
        CheckReceiveOutput(job->Command);
}

TShopPlan PlanShop(const TCommand& command, const TJobs& jobs) {
    TShopPlan plan;
    switch (command.Action) {
    case TAction::GoodsSend: PlanSends(command, jobs, plan); break;
    case TAction::GoodsReceive: PlanReceives(command, jobs); break;
    case TAction::KeysSet: plan.Keys = KeysOfCommand(command); break;
    case TAction::LabelSet: plan.Changes = LabelChangesOfCommand(command); break;
    default: throw EScaleCtl(TExitCode::Usage, Say(TText::UsageToForCommands));
    }
    return plan;
}

// One scale's work through its own session, as the single-scale command does it.
void WorkOn(TJob& job, const TShopPlan& plan) {
    TScaleSession session(job.Command);
    switch (job.Command.Action) {
    case TAction::GoodsSend:
        job.Moved = SendToScale(session, plan.Sources.at(job.Command.File), job.Command, job.Watch);
        if (job.Watch.LinesLeftOut > 0) job.Notices += InfoLinesNotSentText(job.Watch.LinesLeftOut) + "\n";
        break;
    case TAction::GoodsReceive: job.Moved = ReceiveFromScale(session, job.Command, job.Watch); break;
    case TAction::KeysSet: job.Notices += SetKeysOn(session, plan.Keys) + "\n"; break;
    default: job.Notices += SetLabelOn(session, plan.Changes) + "\n"; break;
    }
}

// A scale's turn in its lane: its work and how it ended.
void RunJob(TJob& job, const TShopPlan& plan) {
    job.State = TJobState::Working;
    job.Began = Now();
    job.Watch.Notice = [&job](const std::string& text) { job.Notices += text + "\n"; };
    job.Watch.Lines = [&job](const std::string& lines) { job.Notices += lines; };
    job.Watch.Repeat = [&job] { return RepeatCommand(job); };
    // Ctrl-C before this scale's turn: it is not begun at all.
    if (StopAsked()) {
        job.Code = TExitCode::Interrupted;
        job.State = TJobState::Interrupted;
        job.Ended = Now();
        return;
    }
    try {
        WorkOn(job, plan);
        job.State = TJobState::Done;
    } catch (const EScaleCtl& e) {
        job.Code = e.Code;
        job.Message = e.what();
        job.State = e.Code == TExitCode::Interrupted ? TJobState::Interrupted : TJobState::Failed;
    } catch (const std::exception& e) {
        job.Code = TExitCode::Unexpected;
        job.Message = Say(TText::UnexpectedFailure, {e.what()});
        job.State = TJobState::Failed;
    }
    job.Ended = Now();
}

// Every port a lane, its scales one after another; the seconds the whole run took.
double RunLanes(const TCommand& command, const std::vector<TShopScale>& scales, const TJobs& jobs,
                const TShopPlan& plan) {
    TShopScreen screen(command, jobs);
    TLanes lanes(THost::Shared());
    for (const TShopPort& port : PortsOf(scales))
        lanes.Add([&, port] {
            for (size_t index : port.Scales)
                RunJob(*jobs[index], plan);
        });
    const double start = Now();
    screen.Draw();
    lanes.Run([&] { screen.Draw(); }, RedrawMs);
    screen.Draw();
    return Now() - start;
}

// The summary table's head; the name column only when a shop file names a scale.
std::vector<std::string> SummaryHead(TAction action, bool named) {
    std::vector<std::string> head = {Say(TText::PortsColumnPort), Say(TText::ShopColumnScale)};
    if (named) head.push_back(Say(TText::ShopColumnName));
    head.push_back(Say(TText::ShopColumnResult));
    if (action == TAction::GoodsSend)
        head.insert(head.end(),
                    {Say(TText::ShopColumnWhole), Say(TText::ShopColumnCut), Say(TText::ShopColumnNotSent)});
    if (action == TAction::GoodsReceive)
        head.insert(head.end(), {Say(TText::ShopColumnReceived), Say(TText::ShopColumnNotReceived)});
    head.push_back(Say(TText::ShopColumnTime));
    if (action == TAction::GoodsReceive) head.push_back(Say(TText::ShopColumnFile));
    head.push_back(Say(TText::ShopColumnCause));
    return head;
}

std::vector<std::string> SummaryRow(const TJob& job, TAction action, bool named) {
    const bool done = job.State == TJobState::Done;
    const bool stopped = job.State == TJobState::Interrupted;
    const TScaleWatch& watch = job.Watch;
    std::vector<std::string> row = {job.Scale.Port.Shown(), std::to_string(job.Scale.Scale)};
    if (named) row.push_back(job.Scale.Name);
    row.push_back(Say(done ? TText::ShopResultDone : stopped ? TText::ShopResultInterrupted : TText::ShopResultFailed));
    if (action == TAction::GoodsSend) {
        const unsigned whole = done ? job.Moved : stopped ? watch.EntriesWhole : watch.Stopped ? watch.Stopped->EntryIndex : 0;
        const unsigned cut = !done && !stopped && watch.Stopped && MayHoldPart(*watch.Stopped) ? 1 : 0;
        row.insert(row.end(), {Count(whole), Count(cut), Count(job.Planned - whole - cut)});
    }
    if (action == TAction::GoodsReceive) {
        const unsigned received = done ? job.Moved : stopped ? watch.EntriesWhole : 0;
        row.insert(row.end(), {Count(received), Count(job.Planned - received)});
    }
    row.push_back(Duration(job.Ended - job.Began));
    if (action == TAction::GoodsReceive) row.push_back(done ? job.Command.File : stopped ? watch.PartialFile : "");
    row.push_back(done ? std::string()
                       : ShortCause(job.Code, job.Scale.Port) + " [" + std::to_string(ExitValue(job.Code)) + "]");
    return row;
}

// The command that finishes a scale that is not done: a send that moved entries resumes after
// them; anything else is repeated whole.
std::string ResumeLine(const TJob& job, TAction action) {
    const bool stopped = job.State == TJobState::Interrupted;
    const TScaleWatch& watch = job.Watch;
    if (action == TAction::GoodsSend && stopped && watch.EntriesWhole > 0)
        return Say(TText::ShopResume, {job.Label, ResumeSendCommand(job.Command, watch.ResumeNumber)}) + "\n";
    if (action == TAction::GoodsSend && !stopped && watch.Stopped)
        return Say(TText::ShopResume, {job.Label, ResumeSendCommand(job.Command, watch.Stopped->GoodsNumber)}) + "\n";
    return Say(TText::ShopRepeat, {job.Label, RepeatCommand(job)}) + "\n";
}

// What each scale said, then one table for all; the exit code of the whole run.
int ReportShop(TAction action, const std::vector<TShopScale>& scales, const TJobs& jobs, double seconds) {
    for (const std::unique_ptr<TJob>& job : jobs) {
        if (!job->Notices.empty()) WriteErr(Prefixed(job->Label, job->Notices));
        if (job->State != TJobState::Done && !job->Message.empty()) WriteErr(Prefixed(job->Label, job->Message));
    }
    bool named = false;
    for (const TShopScale& scale : scales)
        named = named || !scale.Name.empty();
    std::vector<std::vector<std::string>> rows = {SummaryHead(action, named)};
    unsigned failed = 0, interrupted = 0;
    std::string resumes;
    for (const std::unique_ptr<TJob>& job : jobs) {
        rows.push_back(SummaryRow(*job, action, named));
        if (job->State == TJobState::Done) continue;
        ++(job->State == TJobState::Interrupted ? interrupted : failed);
        resumes += ResumeLine(*job, action);
    }
    const unsigned all = unsigned(jobs.size());
    std::string summary = TableText(rows);
    if (interrupted > 0)
        summary += Say(TText::ShopInterrupted, {Count(interrupted), Count(all), Count(all - interrupted - failed),
                                                Count(failed), Duration(seconds)}) + "\n";
    else
        summary += (failed == 0 ? Say(TText::ShopAllDone, {Count(all), Duration(seconds)})
                                : Say(TText::ShopSomeFailed, {Count(failed), Count(all), Count(all - failed), Duration(seconds)})) +
                   "\n";
    WriteOut(summary + resumes);
    if (interrupted > 0) return ExitValue(TExitCode::Interrupted);
    return ExitValue(failed == 0 ? TExitCode::Ok : TExitCode::SomeScalesFailed);
}

}  // namespace

int RunShop(const TCommand& command) {
    const std::vector<TShopScale> scales = ScalesOf(command);
    const TJobs jobs = JobsOf(command, scales);
    const TShopPlan plan = PlanShop(command, jobs);
    const double seconds = RunLanes(command, scales, jobs, plan);
    return ReportShop(command.Action, scales, jobs, seconds);
}
