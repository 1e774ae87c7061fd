// A device that opens but refuses one of the line settings: ОткрытьПорт answers 0 and names the
// setting in the error log, the diagnostics hold it and the refusing call's system error as
// values, the device is let go of, and once the device takes its settings the port opens and
// works. Each refusal comes from a seam in the component's import table
// (ImportSeam.h) that fails one comm call the way a driver would.
#include <windows.h>
#include <string>
#include "BilancoDiagnostics.h"
#include "ImportSeam.h"
#include "OperationHarness.h"

namespace {

// Which call fails, told apart by the parity it asks for where the function is SetCommState.
// A refused mark or space parity comes with refused even and odd parity.
enum class TFail { GetState, QueueSizes, PlainLine, MarkParity, SpaceParity, Timeouts };
TFail Failing = TFail::GetState;
void* Real = nullptr;

BOOL WINAPI FailGetCommState(HANDLE, LPDCB) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
}
BOOL WINAPI FailSetupComm(HANDLE, DWORD, DWORD) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
BOOL WINAPI FailSetCommTimeouts(HANDLE, LPCOMMTIMEOUTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
BOOL WINAPI SetCommStateRefusingOneParity(HANDLE device, LPDCB dcb) {
    const BYTE refused = Failing == TFail::PlainLine    ? NOPARITY
                         : Failing == TFail::MarkParity ? MARKPARITY
                                                        : SPACEPARITY;
    // A driver without mark or space that takes even and odd makes the ninth bit all the same
    // (NinthBitTests.cpp): here it takes neither.
    const bool evenOdd = dcb->Parity == EVENPARITY || dcb->Parity == ODDPARITY;
    if (dcb->Parity == refused || (evenOdd && Failing != TFail::PlainLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return reinterpret_cast<decltype(&SetCommState)>(Real)(device, dcb);
}

struct TRefusalCase {
    const char* Label;
    TFail Fail;
    const char* Function;
    void* Replacement;
    const wchar_t* Setting;  // what the report names
    TBilancoPortSetting Refused;  // what the diagnostics name
    DWORD Error;                  // the refusing call's, as the diagnostics hold it
};

const TRefusalCase Cases[] = {
    {"GetCommState", TFail::GetState, "GetCommState", reinterpret_cast<void*>(&FailGetCommState),
     L"чтение текущих настроек порта", bpsReadState, ERROR_GEN_FAILURE},
    {"SetupComm", TFail::QueueSizes, "SetupComm", reinterpret_cast<void*>(&FailSetupComm),
     L"буферы приёма и передачи по 8192 байта", bpsQueueSizes, ERROR_INVALID_PARAMETER},
    {"SetCommState line", TFail::PlainLine, "SetCommState", reinterpret_cast<void*>(&SetCommStateRefusingOneParity),
     L"9600 бод, 8 бит данных, 1 стоповый бит", bpsLineState, ERROR_INVALID_PARAMETER},
    {"SetCommState mark", TFail::MarkParity, "SetCommState", reinterpret_cast<void*>(&SetCommStateRefusingOneParity),
     L"чётность «маркер» (mark)", bpsMarkParity, ERROR_INVALID_PARAMETER},
    {"SetCommState space", TFail::SpaceParity, "SetCommState", reinterpret_cast<void*>(&SetCommStateRefusingOneParity),
     L"чётность «пробел» (space)", bpsSpaceParity, ERROR_INVALID_PARAMETER},
    {"SetCommTimeouts", TFail::Timeouts, "SetCommTimeouts", reinterpret_cast<void*>(&FailSetCommTimeouts),
     L"тайм-ауты чтения и записи", bpsTimeouts, ERROR_INVALID_PARAMETER},
};

TBilancoLine LineOf(const TComponent& c) {
    TComPtr<IBilancoDiagnostics> d;
    EXPECT_EQ(c.Ext()->QueryInterface(IID_IBilancoDiagnostics, reinterpret_cast<void**>(d.Put())), S_OK);
    TBilancoLine line{};
    line.Size = sizeof(line);
    if (d) {
        EXPECT_EQ(d->GetLine(&line), S_OK);
    }
    return line;
}

}  // namespace

class RefusedSettingTest : public OperationTest {};

TEST_F(RefusedSettingTest, OpenAnswers0AndNamesTheSetting_ThenOpensWhenTheDeviceTakesIt) {
    Scale().SetWeight(1234);
    for (const TRefusalCase& c : Cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(C->CallProc(L"ЗакрытьПорт"), S_OK);
        const size_t errorsBefore = Host.Errors().size();
        {
            TImportSeam seam(Host.ComponentModule(), "KERNEL32.dll", c.Function, c.Replacement);
            ASSERT_TRUE(seam.Installed()) << c.Function << " is not imported by the component";
            Real = seam.OriginalFunction();
            Failing = c.Fail;
            EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 0);
        }
        ASSERT_EQ(Host.Errors().size(), errorsBefore + 1);
        const std::wstring expected =
            L" Порт COM" + std::to_wstring(ScaleCom) + L" не принял настройку: " + c.Setting + L".";
        EXPECT_EQ(Host.Errors().back().Description, expected);
        EXPECT_EQ(Host.Errors().back().Code, 1006);
        EXPECT_EQ(Host.Errors().back().Source, L"Ponderant");
        const TBilancoLine refused = LineOf(*C);
        EXPECT_EQ(refused.RefusedSetting, c.Refused);
        EXPECT_EQ(refused.OpenError, c.Error);
        // Closed: an exchange is refused as on any closed port.
        EXPECT_EQ(Call(L"ПолучитьТекущийВес"), 0);

        // The refused open let go of the device: the next open gets it.
        EXPECT_EQ(Call(L"ОткрытьПорт", {VInt(ScaleCom)}), 1);
        const TBilancoLine opened = LineOf(*C);
        EXPECT_EQ(opened.RefusedSetting, bpsNone);
        EXPECT_EQ(opened.OpenError, 0u);
        EXPECT_EQ(Run(L"ПолучитьТекущийВес", L"GetCurrentWeightEnd"), L"0");
        EXPECT_EQ(Int(L"ТекущийВес"), 1234);
    }
}
