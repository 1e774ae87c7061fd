// What the property and goods-list tests share: the process's host, a fresh component, and
// helpers that read and write properties the way a script does.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "ComponentTest.h"

class PropertyTest : public ComponentTest {};

// This program's own COM number: a line with no scale behind it, linked for the program's run
// (see PropertiesMain.cpp).
constexpr int SilentPort = 171;
extern bool SilentPortLinked;

// SetInfo, InfoOf and KeptLineCount are the script layer's (Script.h).

// A property's value as text, or "(failed 0x...)" when the read fails.
std::wstring Read(const TComponent& c, const std::wstring& name);
double ReadDouble(const TComponent& c, const std::wstring& name);
LONG ReadInt(const TComponent& c, const std::wstring& name);

// Sets a property and expects the host's S_OK.
void SetOk(const TComponent& c, const std::wstring& name, const TVariant& value);

// The current goods fields stored as a goods entry.
struct TGoods {
    LONG Number;
    LONG Code = 0;
    double Price = 0;
    std::wstring Name1;
    std::vector<std::wstring> Lines = {};
};
// Sets the current goods fields (Информация only when lines are given) and calls ЗаписатьТовар;
// answers its value.
LONG WriteGoods(THost& host, const TComponent& c, const TGoods& goods);
// Calls ПолучитьТовар with a number (0: the next entry of the pass); answers its value.
LONG GetGoods(const TComponent& c, LONG number);
LONG CallInt(const TComponent& c, const std::wstring& method);
