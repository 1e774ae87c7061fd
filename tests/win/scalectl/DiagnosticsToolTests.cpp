// scalectl's diagnostics against the virtual scale: every fault of the table gives its own
// message and exit code; scan finds the scale's number and only it; ports lists the linked
// port; a send that stops says how far it got and --from completes it; --trace shows the wire;
// a receive checks its output file first; loading errors are told in words.
#include <gtest/gtest.h>
#include <windows.h>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "FaultTable.h"
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

// The scale lives as long as the returned pointer, so a test frees its COM number at its end and a
// later test can launch on the same one, as several do with 42 and 44.
std::unique_ptr<TVirtualScale> Launch(int com, int number = 1) {
    TLaunchOptions options;
    options.ComPort = com;
    options.ScaleNumber = number;
    options.Instant = true;
    return std::make_unique<TVirtualScale>(options);
}

void WaitForPlug(TVirtualScale& scale) {
    // Up to 100 waits of 100 ms, about 10 seconds in all. The assertion below leaves only this
    // helper: the caller goes on after a failure.
    for (int i = 0; i < 100 && scale.PtyPath().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(scale.PtyPath().empty()) << "the scale did not come back";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Row 0 is the header when the text is a goods file, so row n holds the n-th entry. The line break
// that ends the last row adds no empty row.
std::vector<std::string> CsvRows(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line))
        rows.push_back(line);
    return rows;
}

// 100 goods entries, 1..100, whose names and prices say which file they come from.
std::string GoodsFile(const std::string& tag, int price) {
    // Code and price grow with the number, so no two rows are alike. With tag OLD and price 10,
    // entry 1 reads "1,0,1,1001,11.25,0,,OLD 1,x"; with NEW and 20 its price is 21.25.
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    for (int n = 1; n <= 100; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(1000 + n) + "," + std::to_string(price + n) + ".25,0,," +
                tag + " " + std::to_string(n) + ",x\r\n";
    return text;
}

}  // namespace

TEST(ScalectlDiagnosis, EveryInjectedFaultHasItsOwnMessageAndExitCode) {
    constexpr int com = 41;
    auto scale = Launch(com);
    const std::string output = TempPath("fault-receive.csv");
    for (const TFaultCase& c : FaultCases()) {
        SCOPED_TRACE(c.Label);
        // One scale serves the whole table, so whatever the previous case set up has to go before
        // the next one.
        scale->Reset();
        std::vector<std::string> args = {"--port",
                                         std::to_string(c.Setup == TFaultSetup::NoSuchPort ? MissingCom : com)};
        if (c.Setup == TFaultSetup::WrongNumber) args.insert(args.end(), {"--scale", std::to_string(WrongScaleNumber)});
        if (c.Op == TFaultOp::Weight)
            args.push_back("weight");
        else
            args.insert(args.end(), {"goods", "receive", "1", "1", "-o", output});
        // An empty fault string means the case is made by its setup alone, such as a wrong number
        // or a missing port.
        if (*c.Fault) scale->Command(c.Fault);
        // The port is held only around the run. Releasing it before the checks leaves it free for
        // the next case whatever they find.
        if (c.Setup == TFaultSetup::HeldPort) scale->Command("hold");
        const TToolRun run = RunScalectl(args);
        if (c.Setup == TFaultSetup::HeldPort) scale->Command("release");
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
        EXPECT_TRUE(Has(run.Err, c.Fragment)) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        // The cases share one output path, so a file left behind by one failed receive would fail
        // the later cases too.
        EXPECT_FALSE(FileExists(output));
        // After a pulled cable the line needs time to return; without the wait the next case would
        // meet a missing line instead of its own fault.
        if (c.Setup == TFaultSetup::PulledCable) WaitForPlug(*scale);
    }
}

TEST(ScalectlDiagnosis, ScanFindsTheScalesNumberAndOnlyIt) {
    auto scale = Launch(42, 7);
    scale->SetWeight(1250);
    // The range 5-9 holds five numbers and the scale is number 7, so exactly one answers. The
    // completed count of 1 checks the same from the scale's side.
    const TToolRun scan = RunScalectl({"--port", "42", "scan", "--scales", "5-9"});
    EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
    EXPECT_EQ(scan.Out, "scale 7: weight 1250\n");
    EXPECT_TRUE(Has(scan.Err, "1 of 5 scale numbers answered on COM42 (5..9")) << scan.Err;
    EXPECT_EQ(scale->Stats().Completed, 1u);

    const TToolRun none = RunScalectl({"--port", "42", "scan", "--scales", "1-3"});
    EXPECT_EQ(none.ExitCode, 5) << none.Err;
    EXPECT_TRUE(Has(none.Err, "no scale answered on COM42 for the numbers 1..3")) << none.Err;

    // A reversed range is a usage error. No port is given, so the complaint has to come from the
    // arguments alone.
    const TToolRun bad = RunScalectl({"scan", "--scales", "9-5"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_TRUE(Has(bad.Err, "--scales must be A-B")) << bad.Err;
}

TEST(ScalectlDiagnosis, PortsListsTheLinkedPortAndWhetherItOpens) {
    auto scale = Launch(42);
    // The space after the port name keeps COM4 from matching the line of COM42. An empty answer
    // means the port is not listed.
    auto lineOf = [](const std::string& out, const std::string& port) {
        for (const std::string& line : CsvRows(out))
            if (line.rfind(port + " ", 0) == 0) return line;
        return std::string();
    };
    const TToolRun free = RunScalectl({"ports"});
    EXPECT_EQ(free.ExitCode, 0) << free.Err;
    EXPECT_TRUE(Has(lineOf(free.Out, "COM42"), "opens now")) << free.Out;
    EXPECT_TRUE(lineOf(free.Out, "COM49").empty()) << free.Out;

    scale->Command("hold");
    // The listing is taken while the scale holds the port, and the release comes before the check
    // so that a failed check cannot leave it held.
    const TToolRun held = RunScalectl({"ports"});
    scale->Command("release");
    EXPECT_TRUE(Has(lineOf(held.Out, "COM42"), "held by another program")) << held.Out;
}

TEST(ScalectlDiagnosis, ASendCutAfterEntry12Of100SaysSoAndFromCompletesIt) {
    auto scale = Launch(43);
    const std::string oldFile = TempFile("old100.csv", GoodsFile("OLD", 10));
    const std::string newFile = TempFile("new100.csv", GoodsFile("NEW", 20));
    // Without -o the CSV comes on standard output. What the scale gives back serves as the
    // reference, so the comparison does not hang on how the input file was formatted.
    auto receive = [&] {
        const TToolRun run = RunScalectl({"--port", "43", "goods", "receive", "1", "100"});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return CsvRows(run.Out);
    };
    auto send = [&](const std::string& file, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--port", "43", "goods", "send", file};
        args.insert(args.end(), more.begin(), more.end());
        return RunScalectl(args);
    };
    // The new file goes first only to learn its received form. The old one follows, so the scale
    // holds old entries when the cut send begins.
    ASSERT_EQ(send(newFile).ExitCode, 0);
    const std::vector<std::string> asNew = receive();
    ASSERT_EQ(send(oldFile).ExitCode, 0);
    const std::vector<std::string> asOld = receive();
    // One header row and 100 entries.
    ASSERT_EQ(asNew.size(), 101u);
    ASSERT_EQ(asOld.size(), 101u);

    // The scale takes entry 13's record and then falls silent before its end byte.
    scale->Command("fault add next 13 silence end");
    // The counts must add up to the file: 12 whole, 1 cut and 87 unsent make 100. Entry 13 counts
    // as cut because its end byte never came, although the scale kept its record.
    const TToolRun cut = send(newFile);
    EXPECT_EQ(cut.ExitCode, 5) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "the send stopped at entry 13 of 100 of the file (goods 13)")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "12 entries reached the scale whole (goods 1..12)")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "entry 13 (goods 13) was cut")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "87 entries were not sent (goods 14..100)")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "the scale now holds a mix of new and old entries")) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "goods send '" + newFile + "' --from 13")) << cut.Err;  // quoted for sh

    const std::vector<std::string> mix = receive();
    ASSERT_EQ(mix.size(), 101u);
    // The header is row 0, so the row index is the goods number. Row 13 is already new, as its
    // record arrived before the silence, and rows 14 to 100 are still old.
    for (size_t row = 1; row <= 100; ++row)
        EXPECT_EQ(mix[row], row <= 13 ? asNew[row] : asOld[row]) << "goods " << row;

    // Starting again at the cut entry sends 13 to 100, which is 88 entries. Entry 13 goes twice,
    // and afterwards the scale matches the new file completely.
    const TToolRun resumed = send(newFile, {"--from", "13"});
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
    EXPECT_TRUE(Has(resumed.Out, "sent 88 goods entries")) << resumed.Out;
    EXPECT_EQ(receive(), asNew);

    const TToolRun missing = send(newFile, {"--from", "101"});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_TRUE(Has(missing.Err, "--from 101: the file has no entry with goods number 101")) << missing.Err;
}

TEST(ScalectlDiagnosis, TraceShowsEveryByteWithItsParity) {
    auto scale = Launch(44);
    scale->SetWeight(0x0304E2);
    const std::string file = TempPath("weight-trace.txt");
    const TToolRun run = RunScalectl({"--port", "44", "--trace", file, "weight"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string trace = FileBytes(file);
    // The parts follow the exchange on the wire: address and its answer, command and its answer,
    // the record, then the end byte. The address is marked as mark parity and the command as
    // space.
    const std::vector<std::string> wanted = {
        "exchange 1 begins: scale 1, command 9 (get weight)",
        "H> 01 ",
        "mark   address",
        "S< 77 ",
        "H> 09 ",
        "space  command 9 (get weight)",
        "S< 01 ",
        "record of 3 bytes",
        "S< 10 ",
        "end",
        "exchange 1 ends: complete",
    };
    // Each search starts at the previous match, so the parts must appear in this order. A part
    // that is not found leaves the position alone, and the rest are still checked.
    size_t at = 0;
    for (const std::string& part : wanted) {
        const size_t found = trace.find(part, at);
        EXPECT_NE(found, std::string::npos) << "'" << part << "' in order in:\n" << trace;
        if (found != std::string::npos) at = found;
    }
    // With "-" the trace goes to standard error, so standard output still holds nothing but the
    // weight, here 197858.
    const TToolRun toErr = RunScalectl({"--port", "44", "--trace", "-", "weight"});
    EXPECT_EQ(toErr.ExitCode, 0);
    EXPECT_TRUE(Has(toErr.Err, "mark   address")) << toErr.Err;
    EXPECT_EQ(toErr.Out, std::to_string(0x0304E2) + "\n");
}

TEST(ScalectlDiagnosis, ReceiveChecksItsOutputFileBeforeTheTransfer) {
    auto scale = Launch(44);
    scale->ClearExchangeLog();
    const TToolRun run =
        RunScalectl({"--port", "44", "goods", "receive", "1", "5", "-o", "Z:\\no\\such\\folder\\goods.csv"});
    EXPECT_EQ(run.ExitCode, 7) << run.Err;
    EXPECT_TRUE(Has(run.Err, "goods.csv cannot be created")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "nothing was received")) << run.Err;
    // An empty log proves that the refusal came before any exchange with the scale, not after a
    // transfer whose result was lost.
    EXPECT_TRUE(scale->ExchangeLog().empty());
}

TEST(ScalectlDiagnosis, LoadingErrorsAreToldInWords) {
    // The smallest file that passes for a 64-bit DLL: the MZ mark, at offset 60 the position 0x40
    // of the PE header, and there the signature with machine type 0x8664, low byte first. The
    // length 6 is given because the text holds zero bytes, where a plain string would end.
    std::string pe64(512, '\0');
    pe64[0] = 'M';
    pe64[1] = 'Z';
    pe64[60] = 0x40;
    pe64.replace(0x40, 6, std::string("PE\0\0\x64\x86", 6));
    struct TCase {
        const char* Label;
        std::string Path;
        const char* Fragment;
    };
    const TCase cases[] = {
        {"missing", TempPath("no-such-Bilanco.dll"), "which does not exist"},
        {"text", TempFile("text-Bilanco.dll", "this is no DLL\r\n"), "is not a Windows DLL (no MZ header)"},
        {"64-bit", TempFile("x64-Bilanco.dll", pe64),
         "is a 64-bit DLL; scalectl and 1C:Enterprise 7.7 need the 32-bit"},
    };
    // The suite names the DLL under test in BILANCO_DLL: the later tests need it back.
    char kept[MAX_PATH * 2] = {};
    const DWORD keptLength = GetEnvironmentVariableA("BILANCO_DLL", kept, sizeof kept);
    // The call answers 0 for a variable that is not set, and the needed size when the buffer is
    // too small. Only a length below the buffer's size means that the value was kept whole.
    const bool wasSet = keptLength > 0 && keptLength < sizeof kept;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        SetEnvironmentVariableA("BILANCO_DLL", c.Path.c_str());
        const TToolRun run = RunScalectl({"weight"});
        // The value is put back before the checks, so a failing one cannot leave a wrong path
        // behind. A null pointer removes the variable again if it was not set.
        SetEnvironmentVariableA("BILANCO_DLL", wasSet ? kept : nullptr);
        EXPECT_EQ(run.ExitCode, 3) << run.Err;
        EXPECT_TRUE(Has(run.Err, c.Fragment)) << run.Err;
    }
}

// A doubled acknowledgement shifts the weight by one byte and makes its top byte pass for the
// end byte; the real end byte then comes after it, and the tool says so instead of a weight.
TEST(ScalectlDiagnosis, AByteAfterTheEndByteIsNamedAndGivesNoWeight) {
    // The top byte 0x10 equals the end byte, which makes the shift look valid. The scale sends 01
    // 01 56 34 10 10: the first 01 is the acknowledgement, 01 56 34 pass for the record and the
    // next 10 for the end. The last 10 alone gives the fault away; otherwise the weight would read
    // 0x345601.
    auto scale = Launch(44);
    scale->SetWeight(0x103456);
    scale->AddFault(TFaultAction::Double(TFaultStep::CommandAck));
    const TToolRun doubled = RunScalectl({"--port", "44", "weight"});
    EXPECT_EQ(doubled.ExitCode, 9) << doubled.Err;
    EXPECT_TRUE(Has(doubled.Err, "the scale sent 0x10 after its end byte")) << doubled.Err;
    EXPECT_TRUE(doubled.Out.empty()) << doubled.Out;
    // The fault acts once, so the next run must read the true weight, undisturbed by the byte left
    // over from the first.
    const TToolRun clean = RunScalectl({"--port", "44", "weight"});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Err;
    EXPECT_TRUE(Has(clean.Out, std::to_string(0x103456))) << clean.Out;
}
