// scalectl.exe in Russian, as a shop's technician sees it: the default under a Russian
// interface language (this prefix's, LANG=ru_RU.UTF-8: GetUserDefaultUILanguage() answers
// 0x0419), --lang choosing either language, and the Russian forms of a representative set of
// messages from the real exe against the virtual scale.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "ToolRun.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;

namespace {

// Compares the tool's Russian wording with literal text, in two tests. The first needs no scale:
// its runs end at a port that cannot be opened, at a refused option, or in the help text. The
// second sends a bad file before it launches the virtual scale, then goes on against that one
// scale: a wrong scale number, sends of growing size, and a receive. The receive reads entries the
// sends left behind, so it has to come last.
constexpr int Com = 27;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A goods file of `count` good rows.
std::string GoodsFile(unsigned count) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    // Row 2 comes out as "2,0,1,1002,12.50,0,10,Сыр 2,": nine fields like the header, with name2
    // left empty by the closing comma.
    for (unsigned n = 1; n <= count; ++n)
        text +=
            std::to_string(n) + ",0,1," + std::to_string(1000 + n) + ",12.50,0,10,Сыр " + std::to_string(n) + ",\r\n";
    return text;
}

}  // namespace

TEST(ScalectlRussian, RussianInterfaceSpeaksRussianAndLangChooses) {
    struct TCase {
        const char* Label;
        std::vector<std::string> Args;
        // Picks the launcher below: true leaves the language to the system's interface, false
        // starts from the English default that the "--lang en" and "--lang=ru" cases build on.
        bool UserLanguage;
        int ExitCode;
        std::string Err;
    };
    // COM200 must not exist on the machine, or the first two cases would not end in code 4. The
    // cases also put --lang before and after the command, and join its value with a blank or with
    // "=".
    const std::vector<TCase> cases = {
        {"the interface's language",
         {"--port", "200", "weight"},
         true,
         4,
         "scalectl: не удалось открыть COM200: в системе нет такого порта; scalectl ports покажет порты этого "
         "компьютера\n"},
        {"--lang en",
         {"--port", "200", "weight", "--lang", "en"},
         false,
         4,
         "scalectl: COM200 could not be opened: the system has no such port; scalectl ports lists the ports this "
         "machine has\n"},
        {"--lang=ru after an English default",
         {"--lang=ru", "--port", "0", "weight"},
         false,
         2,
         "scalectl: --port должно быть 1..255, COMn или rfc2217://ХОСТ:ПОРТ, а не '0'\n"},
        {"a bad --lang, refused in the interface's language",
         {"weight", "--lang", "de"},
         true,
         2,
         "scalectl: --lang должно быть ru или en, а не 'de'\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TToolRun run = c.UserLanguage ? RunScalectlInUserLanguage(c.Args) : RunScalectl(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Err, c.Err);
    }
    const TToolRun help = RunScalectlInUserLanguage({"help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.substr(0, help.Out.find('\n')),
              "scalectl: читает и записывает весы с печатью этикеток через компоненту Bilanco.");
    EXPECT_TRUE(Has(help.Out, "--lang L       язык сообщений и справки: ru или en")) << help.Out;
}

TEST(ScalectlRussian, RefusalsCausesAndCountsInRussian) {
    const std::string bad = TempFile("ru-bad.csv",
                                     "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n"
                                     "1,0,1,1001,12.50,0,10,Сыр,\r\n"
                                     "2,0,1,1002,abc,0,10,Масло,\r\n");
    const TToolRun refused = RunScalectl({"--lang", "ru", "--port", std::to_string(Com), "goods", "send", bad});
    EXPECT_EQ(refused.ExitCode, 6);
    EXPECT_TRUE(Has(refused.Err, bad + ": строка 3, столбец price: 'abc' — не цена вида 12.34 или 12,34"))
        << refused.Err;
    EXPECT_TRUE(Has(refused.Err, "scalectl: в файле товаров есть неверные строки; ничего не отправлено\n"))
        << refused.Err;

    auto scale = LaunchScale(Com, true);
    // The scale answers as number 1, the number the messages below carry, so a call to number 7
    // meets silence on a port that does open.
    const TToolRun silent = RunScalectl({"--lang", "ru", "--port", std::to_string(Com), "--scale", "7", "weight"});
    EXPECT_EQ(silent.ExitCode, 5);
    // The silence is measured: "за 802 мс".
    EXPECT_TRUE(Has(silent.Err, "scalectl: весы 7 на COM27 не отвечают: весы не ответили на свой адрес за "))
        << silent.Err;
    EXPECT_TRUE(Has(silent.Err, " мс; проверьте номер весов (scalectl scan покажет номера, которые отвечают)"))
        << silent.Err;

    // One, few and many: 1 товар, 2 товара, 5 товаров, 21 товар.
    struct TCount {
        unsigned Rows;
        std::string Said;
    };
    for (const TCount& c : std::vector<TCount>{{1, "1 товар"}, {2, "2 товара"}, {5, "5 товаров"}, {21, "21 товар"}}) {
        // Each turn starts again at entry 1, so after the last one the scale holds entries 1 to
        // 21.
        const std::string file = TempFile("ru-goods.csv", GoodsFile(c.Rows));
        const TToolRun sent = RunScalectl({"--lang", "ru", "--port", std::to_string(Com), "goods", "send", file});
        EXPECT_EQ(sent.ExitCode, 0) << sent.Err;
        // The text is cut at " за " because the time after it differs from run to run.
        EXPECT_EQ(sent.Out.substr(0, sent.Out.find(" за ")), "отправлено на весы 1 на COM27: " + c.Said) << sent.Out;
    }
    // The two numbers are the first entry and the count, so entries 1 and 2 come back and the
    // message says "2 товара".
    const TToolRun received = RunScalectl({"--lang", "ru", "--port", std::to_string(Com), "goods", "receive", "1", "2",
                                           "-o", TempPath("ru-received.csv"), "--force"});  // the file of an earlier run
    EXPECT_EQ(received.ExitCode, 0) << received.Err;
    EXPECT_TRUE(Has(received.Err, "scalectl: принято (весы 1 на COM27): 2 товара за ")) << received.Err;
}
