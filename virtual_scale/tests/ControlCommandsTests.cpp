// The control language against a fake target: request line in, response line out.
#include <gtest/gtest.h>

#include "ControlCommands.h"

namespace NVirtualScale {
namespace {

// Drives the text control language through TControlCommands::Handle with no pty, socket or clock
// behind it. The fake target keeps a real TScaleLine and TRecorder, so record, fault and
// statistics commands work on real state, while plugging, holding, timing mode and quitting are
// reduced to flags that a test can read. Request and response pairs are played in order by
// RunSteps against one target, so a step sees what earlier steps changed. The table test builds a
// new target for each script; the two tests after it cover addressing on a line of several scales
// and the calls that reach the target.
class TFakeTarget : public TControlTarget {
public:
    // The default is a line with the single scale 1, which the table scripts rely on: "get number"
    // must first answer 1.
    explicit TFakeTarget(const std::vector<std::uint8_t>& numbers = {1}) : Scales(numbers) {}
    TScaleLine& Line() override { return Scales; }
    TRecorder& Recorder() override { return Record; }
    bool Instant() const override { return InstantMode; }
    void SetInstant(bool instant) override { InstantMode = instant; }
    TAdapter Adapter() const override { return AdapterNow; }
    void SetAdapter(TAdapter adapter) override { AdapterNow = adapter; }
    // An unplugged port gives an empty path, which the command layer must turn into "OK -" in the
    // Plugging script.
    std::string PtyPath() const override { return Plugged ? "/dev/pts/99" : ""; }
    // The delay is only recorded. No timer runs here, so after "unplug 250" the port stays
    // unplugged until Replug is called.
    void Unplug(std::optional<std::uint32_t> replugAfterMs) override {
        Plugged = false;
        ReplugMs = replugAfterMs;
    }
    std::string Replug() override {
        Plugged = true;
        return "/dev/pts/99";
    }
    // Resets counts the calls, so a test can tell that the command went through the target. The
    // line itself must return to its starting numbers: the selector test renames scale 2 to 7 and
    // expects 1 2 3 after "reset".
    void ResetAll() override {
        Scales.Reset(0);
        ++Resets;
    }
    void Quit() override { Quitting = true; }
    void SetHeld(bool held) override { Held = held; }

    TScaleLine Scales;
    bool Held = false;
    TRecorder Record;
    bool InstantMode = false;
    TAdapter AdapterNow = TAdapter::Plain;
    bool Plugged = true;
    // Empty before the first unplug and also after one without a delay; Plugged tells the two
    // apart.
    std::optional<std::uint32_t> ReplugMs;
    int Resets = 0;
    bool Quitting = false;
};

struct TStep {
    std::string Request;
    std::string Response;  // exact, or a prefix when it ends with '*'
};

struct TScript {
    const char* Label;
    std::vector<TStep> Steps;
};

// Two hex digits stand for one byte, so 122 digits fill a 61-byte record. These strings must stay
// above Scripts, which copies them during its own initialisation, and globals of one source file
// are initialised in order of definition. Hex48 is lower case on purpose: the Goods script expects
// it back in upper case.
const std::string Zeros2 = std::string(4, '0');
const std::string Hex61 = std::string(122, 'A');
const std::string Hex48 = std::string(96, 'b');
const std::string Hex126 = std::string(252, '1');
const std::string Hex106 = std::string(212, '2');

// Order matters within a script, as later answers depend on earlier writes. Multi-byte numbers in
// goods records are little-endian: E2 04 00 is 1250, shown as price 12.50, and FF FF FF is
// 16777215, shown as 167772.15. Limits are tried from both sides, such as weight 16777215 accepted
// and 16777216 refused. "goods-written" stays 0 after "set goods" because it counts host writes
// only.
const std::vector<TScript> Scripts = {
    {"GoodsFieldsDecoded",
     {{"set goods 17 main 0203E90300E20400FA000A000091EBE0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000", "OK"},
      {"get goods 17 fields",
       "OK kind=2 group=3 code=1001 price=12.50 tare=250 shelf_life=10 name1=\"Сыр\" name2=\"\""},
      {"set goods 18 main 0000010000FFFFFF00001A0C1F41225C422020202020202020202020202020202020202020F0F1FC000000000000000000000000000000000000000000", "OK"},
      {"get goods 18 fields",
       "OK kind=0 group=0 code=1 price=167772.15 tare=0 shelf_life=31.12.2026 name1=\"A\\\"\\\\B                    \" "
       "name2=\"Ёё№\""},
      {"get goods 18 main", "OK 0000010000FFFFFF00001A0C1F41225C422020202020202020202020202020202020202020F0F1FC000000000000000000000000000000000000000000"},
      {"set goods 17 line 1 616200000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000", "OK"},
      {"get goods 17 line 1 text", "OK \"ab\""},
      {"get goods 17 fields x", "ERR*"}}},
    {"PingAndHelp", {{"ping", "OK pong"}, {"help", "OK ping*"}, {"  ping  ", "OK pong"}}},
    {"UnknownAndEmpty", {{"", "ERR empty line"}, {"frobnicate", "ERR unknown command*"}, {"ping 1", "ERR*"}}},
    {"ScaleNumber",
     {{"get number", "OK 1"},
      {"set number 42", "OK"},
      {"get number", "OK 42"},
      {"set number 256", "ERR*"},
      {"set number x", "ERR*"}}},
    {"Weight",
     {{"get weight", "OK 0"},
      {"set weight 16777215", "OK"},
      {"get weight", "OK 16777215"},
      {"set weight 16777216", "ERR*"}}},
    {"Records",
     {{"get format", "OK " + Zeros2},
      {"set format abCD", "OK"},
      {"get format", "OK ABCD"},
      {"set format ABCDEF", "ERR record must be 2 bytes"},
      {"set format XYZW", "ERR*"},
      {"set keys " + Hex126, "OK"},
      {"get keys", "OK " + Hex126},
      {"set params " + Hex106, "OK"},
      {"get params", "OK " + Hex106}}},
    {"Goods",
     {{"set goods 65535 main " + Hex61, "OK"},
      {"get goods 65535 main", "OK " + Hex61},
      {"set goods 7 line 12 " + Hex48, "OK"},
      {"get goods 7 line 12", "OK " + std::string(96, 'B')},
      {"get goods 7 line 1", "OK " + std::string(96, '0')},
      {"set goods 7 total 010203", "OK"},
      {"get goods 7 total", "OK 010203"},
      {"get goods 8 main", "OK " + std::string(122, '0')},
      {"get goods 7 line 13", "ERR*"},
      {"get goods 65536 main", "ERR*"},
      {"set goods 7 total 01", "ERR*"},
      {"goods-written", "OK 0"},
      {"clear-goods", "OK"},
      {"get goods 65535 main", "OK " + std::string(122, '0')}}},
    {"Timing",
     {{"get timing", "OK line"},
      {"set timing instant", "OK"},
      {"get timing", "OK instant"},
      {"set timing fast", "ERR*"}}},
    {"Adapter",
     {{"get adapter", "OK plain"},
      {"set adapter ignores-mark-space", "OK"},
      {"get adapter", "OK ignores-mark-space"},
      {"set adapter odd", "ERR*"}}},
    {"Faults",
     {{"fault list", "OK 0"},
      {"fault add next 2 silence data", "OK 1"},
      {"fault add every 0.5 7 cut 3", "OK 2"},
      {"fault list", "OK 2 | 1 next 2 silence data | 2 every 0.500000 7 cut 3"},
      {"fault add next 1", "ERR*"},
      {"fault clear", "OK"},
      {"fault list", "OK 0"}}},
    {"StatsLogsTurnaround",
     {{"stats", "OK completed=0 aborted=0 parity=0*"},
      {"reset-stats", "OK"},
      {"log", "OK 0"},
      {"clear-log", "OK"},
      {"turnaround", "OK count=0 median=0 p99=0 max=0"},
      {"reset-turnaround", "OK"},
      {"wirelog on", "OK"},
      {"wirelog get", "OK 0"},
      {"wirelog clear", "OK"},
      {"wirelog off", "OK"},
      {"wirelog maybe", "ERR*"}}},
    {"Plugging",
     {{"get pty", "OK /dev/pts/99"},
      {"unplug", "OK"},
      {"get pty", "OK -"},
      {"replug", "OK /dev/pts/99"},
      {"unplug 250", "OK"},
      {"unplug soon", "ERR*"}}},
    {"ResetAndQuit", {{"reset", "OK"}, {"quit", "OK bye"}}},
};

void RunSteps(TControlCommands& commands, const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Request);
        const std::string response = commands.Handle(step.Request);
        // The empty check comes first because back() on an empty string is undefined.
        if (!step.Response.empty() && step.Response.back() == '*') {
            // Both sides are cut to the length before the star, so "ERR*" compares three
            // characters. A response shorter than the prefix still fails, as substr then returns
            // all of it.
            EXPECT_EQ(response.substr(0, step.Response.size() - 1), step.Response.substr(0, step.Response.size() - 1))
                << response;
        } else {
            EXPECT_EQ(response, step.Response);
        }
    }
}

TEST(ControlCommands, ScriptTable) {
    for (const TScript& script : Scripts) {
        SCOPED_TRACE(script.Label);
        // Declared before the commands object that is built on it, so it is destroyed after it.
        TFakeTarget target;
        TControlCommands commands(target);
        RunSteps(commands, script.Steps);
    }
}

// A line of scales 1, 2 and 3: "scale N" picks one scale's records and faults; without it the
// commands act on the first, as on a line of one.
TEST(ControlCommands, ScaleSelectorAddressesOneScaleOfTheLine) {
    TFakeTarget target({1, 2, 3});
    TControlCommands commands(target);
    // Renaming changes the address too: once scale 2 becomes 7, "scale 2" must be refused and
    // "scale 7" must answer.
    const std::vector<TStep> steps = {
        {"get numbers", "OK 1 2 3"},
        {"scale 2 set weight 500", "OK"},
        {"get weight", "OK 0"},
        {"scale 2 get weight", "OK 500"},
        {"scale 3 set goods 7 main " + Hex61, "OK"},
        {"get goods 7 main", "OK " + std::string(122, '0')},
        {"scale 3 get goods 7 main", "OK " + Hex61},
        {"scale 3 fault add next 1 silence data", "OK 1"},
        {"fault list", "OK 0"},
        {"scale 3 fault list", "OK 1 | 1 next 1 silence data"},
        {"scale 2 set number 3", "ERR another scale of the line has number 3"},
        {"scale 2 set number 7", "OK"},
        {"get numbers", "OK 1 7 3"},
        {"scale 7 get number", "OK 7"},
        {"scale 2 get weight", "ERR no scale 2 on this line (its scales: 1 7 3)"},
        {"scale 7 stats", "ERR 'stats' is for the whole line*"},
        {"scale 7 get pty", "ERR 'get' is for the whole line*"},
        {"scale 7 log", "OK 0"},
        {"scale 7", "ERR usage: scale N COMMAND ..."},
        {"scale x get weight", "ERR usage*"},
        {"reset", "OK"},
        {"get numbers", "OK 1 2 3"},
        {"scale 2 get weight", "OK 0"},
    };
    RunSteps(commands, steps);
}

TEST(ControlCommands, ActionsReachTheTarget) {
    TFakeTarget target;
    TControlCommands commands(target);
    commands.Handle("unplug 250");
    // Must be an ASSERT: it leaves the test if the delay is missing, before the next line
    // dereferences the optional.
    ASSERT_TRUE(target.ReplugMs);
    EXPECT_EQ(*target.ReplugMs, 250u);
    commands.Handle("set number 9");
    commands.Handle("reset");
    EXPECT_EQ(target.Resets, 1);
    // The number was set to 9 just before, so reading 1 shows the reset took effect and not merely
    // that it was counted.
    EXPECT_EQ(target.Scales.First().State().ScaleNumber, 1);
    EXPECT_EQ(commands.Handle("hold"), "OK");
    EXPECT_TRUE(target.Held);
    EXPECT_EQ(commands.Handle("release"), "OK");
    EXPECT_FALSE(target.Held);
    EXPECT_EQ(commands.Handle("hold 1"), "ERR 'hold' takes no arguments");
    commands.Handle("quit");
    EXPECT_TRUE(target.Quitting);
}

}  // namespace
}  // namespace NVirtualScale
