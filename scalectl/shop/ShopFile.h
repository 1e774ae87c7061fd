// The scales of a shop: where the shop commands (goods send, goods receive, keys set, label set
// for several scales at once) go. Given on the command line as --to PORT:SCALE,... or as a
// shop file, a CSV file in the forms the goods file takes (UTF-8 or code page 1251, ',' or ';'
// from the header row, so that Russian Excel opens and saves it as it is):
//
//   port;scale;name;goods              (or Порт;НомерВесов;Название;ФайлТоваров, any case, any order)
//   3;1;Мясо;мясо.csv
//   3;2;Рыба;рыба.csv
//   COM4;1;Овощи;
//   rfc2217://10.0.0.5:4001;1;Касса;
//
// port (1..255, "COM" before it is taken too, or a network port rfc2217://HOST:PORT) and scale
// (0..99) are required; name and goods may be left out or empty. A goods file named relative is taken from the shop
// file's folder. Each port and scale once.
//
// Pure code: no system calls, nothing thrown.
#pragma once
#include <string>
#include <vector>
#include "CsvRecords.h"
#include "PortName.h"

struct TShopScale {
    TPortName Port;
    int Scale = 1;
    std::string Name;       // UTF-8; may be empty
    std::string GoodsFile;  // as the shop file names it, joined to its folder; may be empty
    int Line = 0;           // the shop file's line (0 for --to)
};

// "3:1,3:2,COM4:1,rfc2217://10.0.0.5:4001:1" (the scale after the last colon). False with what is wrong in `why`.
bool ParseScaleList(const std::string& text, std::vector<TShopScale>& scales, std::string& why);

// The shop file's text (UTF-8, see DecodeText); `folder` is the shop file's folder with its
// final separator ("" for the current one). False with the problems, by line and column.
bool ParseShopFile(const std::string& text, const std::string& folder, std::vector<TShopScale>& scales,
                   std::vector<TCsvProblem>& problems);

// The folder part of a path, with its final '\' or '/' ("" when there is none).
std::string FolderOf(const std::string& path);

// The ports in the order they first appear, each with the indexes of its scales in order.
struct TShopPort {
    TPortName Port;
    std::vector<size_t> Scales;
};
std::vector<TShopPort> PortsOf(const std::vector<TShopScale>& scales);

// goods receive for several scales: one file per scale, named by its port and scale:
// "goods.csv" -> "goods-COM3-1.csv", "goods-10.0.0.5-4001-1.csv" for rfc2217://10.0.0.5:4001 (no
// extension: ".csv" added; empty base: "goods").
std::string ReceiveFileFor(const std::string& base, const TPortName& port, int scale);
