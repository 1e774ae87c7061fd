// What the operation tests share: the virtual scale that main starts on this program's COM port,
// a fixture with a fresh component on an open port, and helpers that run operations, build goods
// entries and read the scale's exchange log the way a script and a test bench would.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "ComponentTest.h"
#include "VirtualScaleClient.h"

using NVirtualScaleClient::TBytes;
using NVirtualScaleClient::TExchangeRecord;
using NVirtualScaleClient::TFaultAction;
using NVirtualScaleClient::TFaultStep;
using NVirtualScaleClient::TVirtualScale;

constexpr int ScaleCom = 51;    // this program's own COM number
constexpr int ScaleNumber = 1;  // the virtual scale answers to this address

// The scale main started before any window existed (see OperationsMain.cpp).
TVirtualScale& Scale();
// Three more scales, for the tests of several components in one host, each on a port of its
// own: ExtraScale(i) on COM ExtraCom(i), i = 0..2. Null in a process that attached to a test's
// scale (those run one component).
constexpr int ExtraScaleCount = 3;
constexpr int ExtraCom(int i) { return ScaleCom + 5 + i; }  // COM56..58; COM52 stays free
TVirtualScale* ExtraScale(int i);
// Launches the scale, or attaches to the one whose control port this environment variable
// names: a process of this program started by a test shares that test's scale.
extern const char* const ScaleControlVariable;
void StartScale();
void StopScale();

class OperationTest : public ComponentTest {
protected:
    std::unique_ptr<TComponent> C;  // created and on an open port by SetUp

    void SetUp() override;
    void TearDown() override;

    // A new component as the host makes it, with НомерВесов set; on ScaleCom when open is true.
    std::unique_ptr<TComponent> NewComponent(bool open = true);

    // A method's value as an integer (LONG_MIN when the call failed).
    LONG Call(const std::wstring& method, const std::vector<TVariant>& args = {}) const;
    // Starts an operation (expects 1) and waits for its one event, which carries the component's
    // ИсточникСобытий; answers its data.
    std::wstring Run(const std::wstring& method, const std::wstring& event, const std::vector<TVariant>& args = {},
                     DWORD timeoutMs = 10000);
    // Waits for the event, which carries the source; the failure message names it when it does
    // not come.
    std::wstring Await(const std::wstring& event, DWORD timeoutMs = 10000, const std::wstring& source = L"Ponderant");
    // The property as an integer / as text.
    LONG Int(const std::wstring& property) const;
    std::wstring Text(const std::wstring& property) const;
    // Sets a property and expects S_OK.
    void Set(const std::wstring& property, const TVariant& value) const;
    // Информация written from a new host list holding these texts.
    void SetInfo(const std::vector<std::wstring>& lines) const;
    std::vector<std::wstring> Info() const;
    // How many lines a write of Информация keeps now (the write replaces the current lines).
    size_t KeptLineCount() const;
    // The goods numbers of a whole pass over the list (ВыбратьТовары, then ПолучитьТовар(0)).
    std::vector<LONG> Pass() const;
    // Receives six entries at the line's byte rate (some 75 ms an entry: every entry's progress
    // is due), the shell stand-in installed; answers how many pictures the tray icon was given
    // meanwhile (NIM_MODIFY), the scale instant again.
    long PicturesDuringALineRateReceive();
};

// One goods entry as a script builds it through the current goods fields.
struct TEntry {
    int Number = 0;
    int Kind = 0;
    int Group = 0;
    LONG Code = 0;
    LONG PriceCents = 0;
    int Tare = 0;
    int ShelfLife = 0;  // as a number: bytes 0, 1 of the field, byte 2 zero
    std::wstring Name1, Name2;
    std::vector<std::wstring> Lines;
};
// A plain entry with distinct field values derived from its number.
TEntry SampleEntry(int number, int lines = 0);
// Sets the current goods fields and Информация, then ЗаписатьТовар; answers its value.
LONG WriteEntry(const TComponent& c, THost& host, const TEntry& entry);
// The 61 bytes the scale should hold for the entry's main record.
TBytes MainBytes(const TEntry& entry);
// A text in the scale's code page (866), zero-padded to width bytes.
TBytes OemField(const std::wstring& text, size_t width);
// A text field's bytes (up to the first zero) as wide text, through code page 866.
std::wstring FromOem(const TBytes& bytes, size_t offset, size_t width);

// Scale-side records for goods number n, distinct per number and line; texts are ASCII.
TBytes SeedMain(int n);
TBytes SeedLine(int n, int line);
TBytes SeedTotal(int n);
// Puts SeedMain, SeedLine 1..12 and SeedTotal of every number into the scale.
void SeedScale(const std::vector<int>& numbers);

// The exchange log as "cmd.sub.goods" words, one per exchange, in order.
std::string LogWords(const std::vector<TExchangeRecord>& log);
// How many exchanges of the log did not end "ok".
size_t FailedExchanges(const std::vector<TExchangeRecord>& log);
// Expected words of goods exchanges: for every goods number, its sub-records in order.
std::string GoodsWords(int command, const std::vector<int>& goods, const std::vector<int>& subs);
// Sub-records per entry: 33 when main, lines 1..lines, then 32 when total.
std::vector<int> Subs(bool main, int lines, bool total);
