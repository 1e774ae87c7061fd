// The port's table of line settings: every setting has both of its names, and the Russian ones
// are the texts that scripts and the technicians' tool compare, byte for byte: this file builds
// in code page 1251 as the component's libraries do, so its texts are the component's bytes.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "PortSettings.h"

namespace {

struct TExpectedNames {
    const char* Label;
    TPortSetting Setting;
    const char* Diagnostic;
    const char* Russian;  // code page 1251
    size_t RussianBytes;  // one byte a letter: a table built in another code page fails here
};

const TExpectedNames Expected[] = {
    {"read state", TPortSetting::ReadState, "the reading of its settings", "чтение текущих настроек порта", 29},
    {"queue sizes", TPortSetting::QueueSizes, "the queue sizes", "буферы приёма и передачи по 8192 байта", 38},
    {"line state", TPortSetting::LineState, "9600 baud, 8 data bits, 1 stop bit",
     "9600 бод, 8 бит данных, 1 стоповый бит", 38},
    {"space parity", TPortSetting::SpaceParity, "space parity", "чётность «пробел» (space)", 25},
    {"mark parity", TPortSetting::MarkParity, "mark parity", "чётность «маркер» (mark)", 24},
    {"time-outs", TPortSetting::Timeouts, "the time-outs", "тайм-ауты чтения и записи", 25},
    {"even/odd parity", TPortSetting::EvenOddParity, "even and odd parity", "чётность «чёт» и «нечет» (even, odd)", 36},
};

}  // namespace

TEST(PortSettings, EverySettingHasBothNames_AndTheRussianTextsAreTheReportsOwn) {
    ASSERT_EQ(sizeof(Expected) / sizeof(Expected[0]), size_t(LastPortSetting)) << "a setting without a row here";
    for (const TExpectedNames& e : Expected) {
        SCOPED_TRACE(e.Label);
        const TPortSettingNames* names = FindPortSetting(e.Setting);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->Setting, e.Setting);
        ASSERT_NE(names->Diagnostic, nullptr);
        ASSERT_NE(names->Russian, nullptr);
        EXPECT_STREQ(names->Diagnostic, e.Diagnostic);
        EXPECT_EQ(std::string(names->Russian), std::string(e.Russian));
        EXPECT_EQ(std::strlen(names->Russian), e.RussianBytes);
    }
}

TEST(PortSettings, NoneAndNumbersWithoutASettingHaveNoNames) {
    EXPECT_EQ(FindPortSetting(TPortSetting::None), nullptr);
    EXPECT_EQ(FindPortSetting(TPortSetting(LastPortSetting + 1)), nullptr);
    EXPECT_EQ(FindPortSetting(TPortSetting(255)), nullptr);
}
