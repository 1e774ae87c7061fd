// Property values as a script writes and reads them: limits, rounding, dates, label formats,
// texts, the start values after Init.
#include "PropertySupport.h"
#include <cstdio>

namespace {

struct TWriteRead {
    const wchar_t* Property;
    TVariant Written;
    const wchar_t* Reads;
};

// The two-digit year the shelf life test expects for a date written without one. It comes from the
// local clock when the test runs; the remainder by 100 is padded, so 2007 gives 07.
std::wstring CurrentYearTwoDigits() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[8];
    std::swprintf(text, 8, L"%02d", now.wYear % 100);
    return text;
}

DATE OleDate(WORD year, WORD month, WORD day) {
    // Zeroed so that the time is midnight and the result a whole number of days; a time left in
    // could add hours to the date's text.
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    DATE d = 0;
    SystemTimeToVariantTime(&t, &d);
    return d;
}

// Every property reads its start value, as after the first Init of a component.
void ExpectStartValues(THost& host, const TComponent& c) {
    // The type is checked beside the text because 0 reads the same as an integer and as a double.
    // Информация is missing from the table, since it reads as a value list, and is checked after
    // the loop.
    const struct TStart {
        const wchar_t* Property;
        VARTYPE Type;
        const wchar_t* Text;
    } starts[] = {
        {L"НомерПорта", VT_I4, L"0"},
        {L"НомерВесов", VT_I4, L"0"},
        {L"НомерТовара", VT_I4, L"0"},
        {L"ВидТовара", VT_I4, L"0"},
        {L"ГрупповойКод", VT_I4, L"0"},
        {L"КодТовара", VT_I4, L"0"},
        {L"ЦенаТовара", VT_R8, L"0"},
        {L"МассаТары", VT_I4, L"0"},
        {L"СрокГодности", VT_I4, L"0"},
        {L"Наименование1", VT_BSTR, L""},
        {L"Наименование2", VT_BSTR, L""},
        {L"ОтображатьИконку", VT_I4, L"2"},
        {L"ФорматЭтикетки", VT_BSTR, L""},
        {L"НомерОтдела", VT_I4, L"0"},
        {L"НомерОтделаШтучного", VT_I4, L"0"},
        {L"ТипШтриховогоКода", VT_I4, L"0"},
        {L"ПечататьДату", VT_I4, L"0"},
        {L"ПечататьЦену", VT_I4, L"0"},
        {L"ПечататьЗнакСертификации", VT_I4, L"0"},
        {L"ТекстПодЗнаком", VT_BSTR, L""},
        {L"Рекламная1", VT_BSTR, L""},
        {L"Рекламная2", VT_BSTR, L""},
        {L"НаименованиеПустогоТовара1", VT_BSTR, L""},
        {L"НаименованиеПустогоТовара2", VT_BSTR, L""},
        {L"ИтоговыйВес", VT_I4, L"0"},
        {L"ТекущийВес", VT_I4, L"0"},
        {L"Подсказка", VT_BSTR, L"Ponderant"},
        {L"ИсточникСобытий", VT_BSTR, L"Ponderant"},
    };
    for (const TStart& s : starts) {
        TCallResult r = c.Get(s.Property);
        EXPECT_EQ(r.Hr, S_OK) << Narrow(s.Property);
        EXPECT_EQ(r.Type(), s.Type) << Narrow(s.Property);
        EXPECT_EQ(r.Text(), s.Text) << Narrow(s.Property);
    }
    // Expects a list that is there but has no lines; a read that yields no list would not compare
    // equal.
    EXPECT_EQ(InfoOf(host, c), std::vector<std::wstring>{});
    EXPECT_EQ(KeptLineCount(host, c), 0u) << "no label format: no information lines";
}

}  // namespace

class PropertyValueTest : public PropertyTest {};

TEST_F(PropertyValueTest, AfterInit_EveryPropertyHasItsStartValue) {
    auto c = Create();
    ASSERT_TRUE(c);
    ExpectStartValues(Host, *c);
    EXPECT_TRUE(Host.Errors().empty());
}

// Done and Init again on the same object: nothing of the first session shows, neither a field
// nor the browsing position in the goods list.
TEST_F(PropertyValueTest, InitAgainAfterDone_StartsEveryFieldAfresh) {
    auto c = Create();
    ASSERT_TRUE(c);
    // Each value differs from the start value of its property, such as icon style 0 against 2, so
    // anything that survives Done and Init shows.
    const struct {
        const wchar_t* Property;
        TVariant Value;
    } writes[] = {
        {L"НомерВесов", VInt(42)},          {L"НомерТовара", VInt(17)},
        {L"ВидТовара", VInt(1)},            {L"ГрупповойКод", VInt(3)},
        {L"КодТовара", VInt(1234)},         {L"ЦенаТовара", VDouble(12.5)},
        {L"МассаТары", VInt(20)},           {L"СрокГодности", VInt(5)},
        {L"Наименование1", VText(L"Хлеб")}, {L"Наименование2", VText(L"белый")},
        {L"ОтображатьИконку", VInt(0)},     {L"ФорматЭтикетки", VText(L"B9")},
        {L"НомерОтдела", VInt(4)},          {L"НомерОтделаШтучного", VInt(5)},
        {L"ТипШтриховогоКода", VInt(6)},    {L"ПечататьДату", VInt(1)},
        {L"ПечататьЦену", VInt(1)},         {L"ПечататьЗнакСертификации", VInt(1)},
        {L"ТекстПодЗнаком", VText(L"РСТ")}, {L"Рекламная1", VText(L"Свежий")},
        {L"Рекламная2", VText(L"хлеб")},    {L"НаименованиеПустогоТовара1", VText(L"нет")},
        {L"НаименованиеПустогоТовара2", VText(L"товара")}, {L"Подсказка", VText(L"весы 1")},
        {L"ИсточникСобытий", VText(L"Весы1")},
    };
    for (const auto& w : writes)
        SetOk(*c, w.Property, w.Value);
    // Needs the label format B9 from the loop above, which keeps 12 lines; with the start format
    // none would be kept.
    ASSERT_EQ(SetInfo(Host, *c, {L"первая", L"вторая"}), S_OK);
    for (LONG number : {1L, 2L, 3L})
        ASSERT_EQ(WriteGoods(Host, *c, {number}), 1);
    ASSERT_EQ(CallInt(*c, L"ВыбратьТовары"), 1);
    // Leaves the browsing position at the end of the list, away from where a new component's
    // starts, so a position kept across Init would be noticed.
    while (GetGoods(*c, 0) == 1) {}  // the pass ends at the last entry

    ASSERT_EQ(c->InitDone()->Done(), S_OK);
    ASSERT_EQ(c->InitDone()->Init(static_cast<IDispatch*>(&c->Connection())), S_OK);
    ExpectStartValues(Host, *c);

    // The browsing position starts where a new component's does: with no pass begun, the next
    // entry is the list's second.
    for (LONG number : {1L, 2L, 3L})
        ASSERT_EQ(WriteGoods(Host, *c, {number}), 1);
    ASSERT_EQ(GetGoods(*c, 0), 1);
    EXPECT_EQ(ReadInt(*c, L"НомерТовара"), 2);
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(PropertyValueTest, Integers_AreCutToTheirFieldsWithoutReport) {
    // The surplus high bits drop out. One byte: 300 minus 256 is 44, and -1 is 255. Two bytes:
    // 65537 leaves 1. Four bytes: 0x100000000 plus 12 leaves 12. НомерВесов is also limited to 99,
    // yet -1 reads 255 there. 2.5 becomes 2, its even neighbour. 16777217 is the first whole
    // number a float cannot hold, so it would show a detour through one.
    const TWriteRead cases[] = {
        {L"НомерВесов", VInt(150), L"99"},
        {L"НомерВесов", VInt(99), L"99"},
        {L"НомерВесов", VInt(-1), L"255"},
        {L"НомерВесов", VInt(42), L"42"},
        {L"НомерТовара", VInt(999), L"999"},
        {L"НомерТовара", VInt(65537), L"1"},
        {L"ВидТовара", VInt(256 + 7), L"7"},
        {L"ГрупповойКод", VInt(-1), L"255"},
        {L"КодТовара", VInt(-5), L"-5"},
        {L"КодТовара", VInt(16777217), L"16777217"},
        {L"КодТовара", VI8(0x100000000LL + 12), L"12"},
        {L"МассаТары", VInt(65536 + 3), L"3"},
        {L"ОтображатьИконку", VInt(0), L"0"},
        {L"ОтображатьИконку", VInt(3), L"3"},
        {L"НомерОтдела", VInt(300), L"44"},
        {L"НомерОтделаШтучного", VInt(5), L"5"},
        {L"ТипШтриховогоКода", VInt(-2), L"254"},
        {L"ПечататьДату", VInt(1), L"1"},
        {L"ПечататьЦену", VDouble(2.5), L"2"},
        {L"ПечататьЗнакСертификации", VText(L"7"), L"7"},
    };
    for (const TWriteRead& w : cases) {
        auto c = Create();
        ASSERT_TRUE(c);
        SetOk(*c, w.Property, w.Written);
        EXPECT_EQ(Read(*c, w.Property), w.Reads)
            << Narrow(w.Property) << " <- " << Narrow(VariantText(*w.Written.Ptr()));
    }
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(PropertyValueTest, IconStyleOutsideZeroToThree_LeavesTheOldValue) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ОтображатьИконку", VInt(4));
    // 2 is the start value, so the 4 neither got through nor was moved to the nearest allowed
    // style, 3.
    EXPECT_EQ(ReadInt(*c, L"ОтображатьИконку"), 2);
    SetOk(*c, L"ОтображатьИконку", VInt(1));
    SetOk(*c, L"ОтображатьИконку", VInt(-1));
    EXPECT_EQ(ReadInt(*c, L"ОтображатьИконку"), 1);
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(PropertyValueTest, GoodsNumberAbove999_IsReportedAndTheOldNumberKept) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"НомерТовара", VInt(17));
    // The limit of 999 applies to the number cut to 16 bits: 65536 + 1000 becomes 1000 and -1
    // becomes 65535, and both are refused. 65537 becomes 1 and passes, as the integer test shows.
    for (LONG refused : {1000L, 65535L, 65536L + 1000L, -1L}) {
        Host.ClearRecords();
        SetOk(*c, L"НомерТовара", VInt(refused));
        EXPECT_EQ(ReadInt(*c, L"НомерТовара"), 17) << refused;
        EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{L" Недопустимый номер товара."}) << refused;
    }
}

TEST_F(PropertyValueTest, Price_IsHundredthsRoundedHalfToEven) {
    // Reads is the stored count of hundredths divided by 100. 0.125 and 0.375 are exact in binary,
    // so 12.5 and 37.5 are true ties and go to the even 12 and 38. For -1.0 the field is -100,
    // which as an unsigned 32-bit number is 4294967196 and reads 42949671.96.
    struct TCase {
        TVariant Written;
        double Reads;
    } cases[] = {
        {VDouble(12.34), 12.34},       {VDouble(0.125), 0.12},  // field 12
        {VDouble(0.375), 0.38},                                 // field 38
        {VCurrency(0.125), 0.12},      {VCurrency(12.34), 12.34}, {VInt(12), 12.0},
        {VText(L"12,34"), 12.34},       // text read as a number of the Russian locale
        {VDouble(200000.0), 200000.0},  // field 20000000: wider than the record's three bytes
        {VDouble(-1.0), 42949671.96},   // two's complement, read as unsigned
    };
    for (const TCase& p : cases) {
        auto c = Create();
        ASSERT_TRUE(c);
        SetOk(*c, L"ЦенаТовара", p.Written);
        EXPECT_DOUBLE_EQ(ReadDouble(*c, L"ЦенаТовара"), p.Reads) << Narrow(VariantText(*p.Written.Ptr()));
    }
}

TEST_F(PropertyValueTest, ShelfLife_ReadsAsTheLocalesShortDateOrAsNumber) {
    const std::wstring thisYear = CurrentYearTwoDigits();
    // What was written decides how the property reads: a date as text with a short year, a number
    // as VT_I4. The year is kept modulo 256, counted from 2000, so 1.2.5 is 2005 and 1999 gives
    // -1, read as 255. Numbers are cut to 16 bits, so 65536 + 7 leaves 7, and 299.5 goes to the
    // even 300.
    struct TCase {
        TVariant Written;
        std::wstring Reads;
        VARTYPE Type;
    } cases[] = {
        {VText(L"15.03.2007"), L"15.03.07", VT_BSTR},
        {VText(L"1.2.5"), L"01.02.05", VT_BSTR},
        {VText(L"15.03"), L"15.03." + thisYear, VT_BSTR},
        {VText(L" 31.12.1999 "), L"31.12.255", VT_BSTR},  // before 2000: modulo 256
        {VDate(OleDate(2007, 3, 15)), L"15.03.07", VT_BSTR},
        {VInt(300), L"300", VT_I4},
        {VText(L"300"), L"300", VT_I4},
        {VInt(65536 + 7), L"7", VT_I4},
        {VDouble(299.5), L"300", VT_I4},
        {VText(L"31.02.2007"), L"0", VT_I4},  // no such day and no number: unchanged
    };
    for (const TCase& s : cases) {
        auto c = Create();
        ASSERT_TRUE(c);
        SetOk(*c, L"СрокГодности", s.Written);
        TCallResult r = c->Get(L"СрокГодности");
        EXPECT_EQ(r.Type(), s.Type) << Narrow(VariantText(*s.Written.Ptr()));
        EXPECT_EQ(r.Text(), s.Reads) << Narrow(VariantText(*s.Written.Ptr()));
    }
}

TEST_F(PropertyValueTest, ShelfLife_TextThatIsNeitherDateNorNumber_LeavesTheValue) {
    auto c = Create();
    ASSERT_TRUE(c);
    // A date is set first because it differs from the start value: had a bad text reset the field,
    // it would read 0.
    SetOk(*c, L"СрокГодности", VText(L"15.03.2007"));
    for (const wchar_t* text : {L"завтра", L"15.03.2007 г.", L"", L"1.2.3.4"}) {
        SetOk(*c, L"СрокГодности", VText(text));
        EXPECT_EQ(Read(*c, L"СрокГодности"), L"15.03.07") << Narrow(text);
    }
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(PropertyValueTest, LabelFormat_ReadsBackAndSetsTheLineCount) {
    // A letter and a digit choose the format; the words after C7 are ignored. The name read back
    // ends in 0, B5 becoming B50, while D0 stays as it is, and A4 and A40 give the same format.
    // Lines is the number of information lines the format keeps, which for several formats is 0.
    struct TCase {
        const wchar_t* Written;
        const wchar_t* Reads;
        size_t Lines;
    } cases[] = {
        {L"B5", L"B50", 4},  {L"D0", L"D0", 0},   {L"A4", L"A40", 0}, {L"A40", L"A40", 0},
        {L"A9", L"A90", 10}, {L"B9", L"B90", 12}, {L"C3", L"C30", 0}, {L"C7 и дальше", L"C70", 8},
    };
    for (const TCase& f : cases) {
        auto c = Create();
        ASSERT_TRUE(c);
        SetOk(*c, L"ФорматЭтикетки", VText(f.Written));
        EXPECT_EQ(Read(*c, L"ФорматЭтикетки"), f.Reads) << Narrow(f.Written);
        EXPECT_EQ(KeptLineCount(Host, *c), f.Lines) << Narrow(f.Written);
    }
    EXPECT_TRUE(Host.Errors().empty());
}

TEST_F(PropertyValueTest, LabelFormat_NotAFormatName_IsReportedAndChangesNothing) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"ФорматЭтикетки", VText(L"B5"));
    // Near misses: a digit that does not go with its letter, a small letter, an unknown letter, a
    // missing digit, an empty text, and a Cyrillic letter that looks Latin.
    for (const wchar_t* refused : {L"A3", L"a4", L"E5", L"D1", L"B", L"", L"В5" /* Cyrillic В */}) {
        Host.ClearRecords();
        SetOk(*c, L"ФорматЭтикетки", VText(refused));
        EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{L"Неверный формат этикетки"}) << Narrow(refused);
        EXPECT_EQ(Read(*c, L"ФорматЭтикетки"), L"B50") << Narrow(refused);
        EXPECT_EQ(KeptLineCount(Host, *c), 4u) << Narrow(refused);
    }
}

TEST_F(PropertyValueTest, Texts_AreCutToTheirFieldsAndLeaveTheirNeighbours) {
    const std::wstring name24 = L"Колбаса докторская 1кг!!";  // 24 characters
    // The rows below rest on this being the exact field width; with one character fewer, the uncut
    // rows would no longer reach the limit.
    ASSERT_EQ(name24.size(), 24u);
    // ТекстПодЗнаком holds 4 characters, so ГОСТ Р loses its last two; the other fields here hold
    // 24.
    struct TCase {
        const wchar_t* Property;
        std::wstring Written;
        std::wstring Reads;
        const wchar_t* Neighbour;
    } cases[] = {
        {L"Наименование1", name24, name24, L"Наименование2"},
        {L"Наименование1", name24 + L"ABCDEF", name24, L"Наименование2"},
        {L"Наименование2", name24, name24, L"Наименование1"},
        {L"ТекстПодЗнаком", L"РСТ№", L"РСТ№", L"Рекламная1"},
        {L"ТекстПодЗнаком", L"ГОСТ Р", L"ГОСТ", L"Рекламная1"},
        {L"Рекламная1", name24, name24, L"Рекламная2"},
        {L"Рекламная2", name24, name24, L"НаименованиеПустогоТовара1"},
        {L"НаименованиеПустогоТовара1", name24, name24, L"НаименованиеПустогоТовара2"},
        {L"НаименованиеПустогоТовара2", name24, name24, L"НаименованиеПустогоТовара1"},
        {L"Наименование1", L"Ёлки-палки ёжик", L"Ёлки-палки ёжик", L"Наименование2"},
        {L"Наименование1", L"", L"", L"Наименование2"},
    };
    for (const TCase& t : cases) {
        auto c = Create();
        ASSERT_TRUE(c);
        // Neighbour first, then an old text, then the tested one. Writing past the field would
        // damage the neighbour, and an incomplete overwrite would leave a tail of the old text,
        // which the row with the empty text shows best.
        SetOk(*c, t.Neighbour, VText(L"сосед"));
        SetOk(*c, t.Property, VText(L"старое"));
        SetOk(*c, t.Property, VText(t.Written));
        EXPECT_EQ(Read(*c, t.Property), t.Reads) << Narrow(t.Property);
        EXPECT_EQ(Read(*c, t.Neighbour), L"сосед") << Narrow(t.Property);
    }
}

TEST_F(PropertyValueTest, NumbersAndDatesForATextProperty_TakeTheirLocaleText) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"Наименование1", VDouble(12.5));
    EXPECT_EQ(Read(*c, L"Наименование1"), L"12,5");
    SetOk(*c, L"Наименование1", VInt(-7));
    EXPECT_EQ(Read(*c, L"Наименование1"), L"-7");
    SetOk(*c, L"Наименование1", VDate(OleDate(2007, 3, 15)));
    // A text property shows the four-digit year, unlike СрокГодности, which reads the same date as
    // 15.03.07.
    EXPECT_EQ(Read(*c, L"Наименование1"), L"15.03.2007");
}

TEST_F(PropertyValueTest, Tip_GoesToTheTrayIconAndKeeps63Characters) {
    auto c = Create();
    ASSERT_TRUE(c);
    SetOk(*c, L"Подсказка", VText(L"Приём товаров"));
    EXPECT_EQ(Read(*c, L"Подсказка"), L"Приём товаров");
    const std::wstring long70(70, L'Ж');
    SetOk(*c, L"Подсказка", VText(long70));
    EXPECT_EQ(Read(*c, L"Подсказка"), std::wstring(63, L'Ж'));
}

// The script compares the source it set with the Источник its handler gets: a text is kept as
// it is or refused with a report, never cut or changed.
TEST_F(PropertyValueTest, EventSource_KeepsTheTextExactly_RefusesEmptyOrTooLongWithAReport) {
    auto c = Create();
    ASSERT_TRUE(c);
    const std::wstring bad = L" Недопустимый источник событий.";
    // The rows run on one component and depend on their order: the refused rows expect the 3
    // written by the number row to be still there. A null Reads stands for 255 times Ж.
    struct TCase {
        const char* Label;
        TVariant Written;
        const wchar_t* Reads;  // after the write; the one before it when refused
        bool Reported;
    } cases[] = {
        {"Cyrillic", VText(L"Весы кассы 2"), L"Весы кассы 2", false},
        {"letter case and blanks kept", VText(L"  весы КАССЫ "), L"  весы КАССЫ ", false},
        {"255 characters", VText(std::wstring(255, L'Ж')), nullptr, false},
        {"a number takes its text", VInt(3), L"3", false},
        {"empty: refused", VText(L""), L"3", true},
        {"256 characters: refused", VText(std::wstring(256, L'Ж')), L"3", true},
        {"a zero inside: refused", VText(std::wstring(L"Ве\0сы", 5)), L"3", true},
        {"an empty value (an unset variable): refused", TVariant(), L"3", true},
        {"an object: skipped like every text property", TVariant(), L"3", false},
        {"the extension's own name again", VText(L"Ponderant"), L"Ponderant", false},
    };
    // Row 8 is the object row, which holds an empty placeholder until here. A row inserted above
    // it would shift the index, and the object would replace another row's value.
    cases[8].Written = VDispatch(&Host.NewValueList());
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Label);
        Host.ClearRecords();
        SetOk(*c, L"ИсточникСобытий", k.Written);
        EXPECT_EQ(Read(*c, L"ИсточникСобытий"), k.Reads ? std::wstring(k.Reads) : std::wstring(255, L'Ж'));
        if (k.Reported) {
            EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{bad});
            ASSERT_EQ(Host.Errors().size(), 1u);
            EXPECT_EQ(Host.Errors()[0].Source, L"Ponderant") << "error reports keep the extension's name";
            EXPECT_EQ(Host.Errors()[0].Code, 1006);
        } else {
            EXPECT_TRUE(Host.Errors().empty());
        }
    }
    // Two objects, each its own source.
    auto other = Create();
    ASSERT_TRUE(other);
    SetOk(*other, L"ИсточникСобытий", VText(L"Весы 2"));
    // The last row left c at Ponderant, so a source shared between components would show as Весы 2
    // here.
    EXPECT_EQ(Read(*c, L"ИсточникСобытий"), L"Ponderant");
    EXPECT_EQ(Read(*other, L"ИсточникСобытий"), L"Весы 2");
}

TEST_F(PropertyValueTest, ReadOnlyProperties_RefuseWritesAndKeepTheirValues) {
    auto c = Create();
    ASSERT_TRUE(c);
    for (const wchar_t* name : {L"НомерПорта", L"ИтоговыйВес", L"ТекущийВес"}) {
        // S_FALSE is the whole answer: a refused goods number answers S_OK and reports an error,
        // while a write here adds no report. The 5 differs from the start value 0, so a write that
        // got through would show.
        EXPECT_EQ(c->Set(name, VInt(5)), S_FALSE) << Narrow(name);
        EXPECT_EQ(ReadInt(*c, name), 0) << Narrow(name);
    }
    EXPECT_TRUE(Host.Errors().empty());
}
