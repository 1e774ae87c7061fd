#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/: a few inputs per target
that reach its deeper paths (whole exchanges of every command, Russian texts, dates, formats).
The fuzzers grow their own corpus from these in build/; this script is run by hand when the input
layout of a target changes."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# ---- fuzz_exchange: 6 parameter bytes (scale, command, sub, goods low, goods high, flags),
# 4 bytes start time, then operations (kind in the top two bits).
def send(bs):
    out = []
    bs = list(bs)
    while bs:
        chunk, bs = bs[:64], bs[64:]
        out += [len(chunk) - 1] + chunk
    return out


def wait(ms):
    return [0x40 | min(63, ms // 25)]


def params(scale, cmd, sub=0, goods=0, flags=0):
    return [scale, cmd, sub, goods & 0xFF, goods >> 8, flags]


def exchange_ok(cmd, sub=0, read=0):
    """The scale's answers to a whole exchange: acknowledgements, the read record, the end byte."""
    out = send([0x77]) + send([0x01])
    if cmd in (5, 6):
        out += send([0x01])
    if read:
        out += send(range(read))
    return out + send([0x10])


READS = {2: 2, 8: 126, 9: 3, 11: 106}
WRITES = {1: 2, 7: 126, 10: 106}
time0 = [0, 0, 0, 0]
for cmd, length in READS.items():
    write("exchange", "read_cmd%d" % cmd, params(1, cmd) + time0 + exchange_ok(cmd, read=length))
for cmd in WRITES:
    write("exchange", "write_cmd%d" % cmd, params(1, cmd) + time0 + exchange_ok(cmd))
write("exchange", "read_goods_data", params(2, 6, 33, 513) + time0 + exchange_ok(6, 33, read=61))
write("exchange", "read_goods_total", params(2, 6, 32, 7) + time0 + exchange_ok(6, 32, read=3))
write("exchange", "read_info_line", params(2, 6, 5, 999) + time0 + exchange_ok(6, 5, read=48))
write("exchange", "write_goods_data", params(2, 5, 33, 1) + time0 + exchange_ok(5, 33))
write("exchange", "write_info_line", params(2, 5, 12, 1) + time0 + exchange_ok(5, 12))
# The last record bytes and the end byte in one receive event; then a second exchange.
write("exchange", "weight_with_end_then_keys",
      params(1, 9) + time0 + send([0x77]) + send([0x01]) + send([5, 6, 7, 0x10])
      + [0xC0] + params(1, 8) + exchange_ok(8, read=126))
# An acknowledgement with the next bytes behind it: one byte per event, the rest waits.
write("exchange", "ack_with_followers", params(1, 2) + time0 + send([0x77, 0x01, 9, 9]) + [0x80 | 63] * 3 + send([0x10]))
# A record in pieces with pauses under the limit, then silence.
write("exchange", "pieces_then_silence",
      params(1, 6, 33, 12, 2) + time0 + send([0x77]) + wait(700) + send([0x01]) + send([0x01])
      + send(range(20)) + wait(775) + send(range(20)) + wait(800))
write("exchange", "wrong_ack", params(1, 9) + time0 + send([0x78]))
write("exchange", "silent_scale", params(1, 11) + time0 + wait(1000))
write("exchange", "short_read", params(1, 9) + time0 + [0x00, 0x77, 0x80] + send([0x01]) + [0x01, 1, 2] + [0x81] + send([3, 0x10]))
write("exchange", "no_buffer_read", params(1, 8, 0, 0, 1) + time0 + exchange_ok(8, read=126) + wait(900))
write("exchange", "no_buffer_write", params(1, 10, 0, 0, 1) + time0 + exchange_ok(10))
write("exchange", "unknown_command", params(1, 3) + time0 + exchange_ok(3) + [0xC0] + params(1, 6, 40) + exchange_ok(6, 40))
write("exchange", "clock_wraps", params(1, 9, 0, 0, 6) + [0x00, 0xFE, 0xFF, 0xFF] + send([0x77]) + wait(600) + send([0x01]) + send([1, 2, 3]) + send([0x10]))
write("exchange", "start_while_busy", params(1, 9) + time0 + send([0x77]) + [0xC0, 1, 2] + send([0x01]) + send([1, 2, 3, 0x10]))

# ---- fuzz_oem_text: width, step (0 table, 1 hostile map, 2 whole buffer), key, then the text.
cp1251 = lambda s: list(s.encode("cp1251"))
cp866 = lambda s: list(s.encode("cp866"))
write("oem_text", "russian_name", [24, 0, 0] + cp1251("Колбаса докторская"))
write("oem_text", "exact_width", [24, 0, 0] + cp1251("Сыр российский 45% 1кг!!"))
write("oem_text", "longer_than_field", [24, 0, 0] + cp1251("Молоко пастеризованное 3,2% 1 литр"))
write("oem_text", "oem_field", [48, 0, 0] + cp866("Хлеб ржаной, нарезка") + [0] + cp866("хвост"))
write("oem_text", "mark_text", [4, 0, 0] + cp1251("РСТ-1"))
write("oem_text", "box_drawing", [24, 0, 0] + [0xB0, 0xC4, 0xDB, 0xF9, 0x98, 0x80, 0x41])
write("oem_text", "info_line_no_zero", [48, 0, 0] + [0x41 + i % 26 for i in range(60)])
write("oem_text", "hostile_zero", [24, 1, 0x41] + cp1251("ABCDEF"))
write("oem_text", "whole_buffer", [47, 2, 3] + cp1251("x" * 50))

# ---- fuzz_values: byte 0 picks the group.
write("values", "numbers_price", [0] + list(struct.pack("<dqi", 12.34, 123400, 1234)))
write("values", "numbers_halves", [0] + list(struct.pack("<dqi", 0.125, -25000, -1)))
write("values", "numbers_huge", [0] + list(struct.pack("<dqi", 1e20, -(2 ** 63), 2 ** 31 - 1)))
write("values", "numbers_nan", [0] + list(struct.pack("<dqi", float("nan"), 5000, 1000)))
write("values", "shelf_date", [1, 7, 3, 15] + list(struct.pack("<H", 2024 - 1601)))
write("values", "shelf_number", [1, 44, 1, 0])
write("values", "shelf_three_digits", [1, 200, 12, 31] + list(struct.pack("<H", 400)))
year = list(struct.pack("<H", 2024 - 1601))
write("values", "text_dmy", [2, 0, 1] + list(b".") + year + list(b"15.03.2007"))
write("values", "text_short", [2, 0, 1] + list(b".") + year + list(b" 1.2 "))
write("values", "text_mdy_slash", [2, 1, 1] + list(b"/") + year + list(b"12/31/99"))
write("values", "text_ymd_dash", [2, 2, 1] + list(b"-") + year + list(b"2008-02-29"))
write("values", "text_two_char_sep", [2, 0, 2] + list(b". ") + year + list(b"01. 02. 03"))
write("values", "text_garbage", [2, 0, 1] + list(b".") + year + list(b"31.02.2007x"))
write("values", "parts_dmy", [3, 0, 0] + year + [1, 15, 3, 1] + list(struct.pack("<H", 7)) + [0x15, 0x21])
write("values", "parts_ymd_4digits", [3, 2, 2] + year + [1, 29, 2, 3] + list(struct.pack("<H", 2000)) + [0, 0x3F])
write("values", "parts_own_sep", [3, 1, 201] + list(b"ab") + year + [0, 7, 11, 0] + [0, 0, 0, 0])
write("values", "format_b40", [4, 1, 40] + list(b"B4"))
write("values", "format_d0", [4, 3, 0] + list(b"D0xyz"))
write("values", "format_bad", [4, 7, 40] + list(b"A3"))
write("values", "date_order", [5] + list(b"yyyy-MM-dd"))
write("values", "date_order_m", [5] + list(b"M/d/yy"))

# ---- fuzz_scale_text: width, then UTF-8 text.
utf8 = lambda s: list(s.encode("utf-8"))
write("scale_text", "russian", [24] + utf8("Колбаса «Докторская» №1"))
write("scale_text", "fits", [24] + utf8("Сыр Ёлка 45% ¤ · °"))
write("scale_text", "too_long", [4] + utf8("РСТ-12"))
write("scale_text", "dash_and_emoji", [24] + utf8("a — b \U0001F600"))
write("scale_text", "malformed", [24] + [0xC0, 0xAF, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80, 0xE2, 0x82])
write("scale_text", "controls", [48] + [0x09, 0x7F] + utf8("\u0085x"))

# ---- fuzz_csv: part (0 goods file, 1 with UTF-8 forced, 2 with code page 1251 forced, 3 one row,
# 4 records with ',', 5 shelf-life texts, 6 records with ';', 7 with code page 866 forced), allowed
# lines + 2, text. A goods file of any form: ',' ';' or tabs, UTF-8, code page 1251 or 866, UTF-16
# with or without its mark, or lines of both.
HEADER = "number,kind,group,code,price,tare,shelf_life,name1,name2"
FULL = HEADER + "," + ",".join("info%d" % i for i in range(1, 13)) + ",total"
write("csv", "goods_minimal", [0, 6] + utf8(HEADER + "\r\n1,0,0,100,12.34,0,30,Колбаса,докторская\r\n"))
write("csv", "goods_full", [0, 14] + utf8(
    "\ufeff" + FULL + "\r\n"
    + "5,1,2,16777215,\"1,5\",65535,15.03.2027,\"Сыр, \"\"Российский\"\"\",  кг ,стр1,стр2,,,,,,,,,,,123\r\n"
    + "999,255,255,0,0,0,,\"Хлеб ржаной\",x,,,,,,,,,,,,,\n"))
write("csv", "goods_name_line_break", [0, 2] + utf8(HEADER + "\n3,0,0,0,0,0,0,\"Хлеб\r\nржаной\",x\n"))
write("csv", "goods_reordered", [0, 4] + utf8(
    "name2,name1,shelf_life,tare,price,code,group,kind,number,info2\n"
    + "b,a,31.12.99,1,0.5,7,0,0,42,строка\n\n"))
write("csv", "goods_bad_rows", [0, 2] + utf8(HEADER + "\n0,0,0,0,0,0,0,a,b\n1,256,0,0,1.234,0,32.01.2020,a—b,c\n1,0,0,0,0,0,0\n"))
write("csv", "goods_bad_header", [0, 2] + utf8("number,number,colour\n"))
write("csv", "goods_open_quote", [0, 2] + utf8(HEADER + "\n1,0,0,0,0,0,0,\"a,b\n"))
US = "\x1f"
write("csv", "row_values", [3, 14] + utf8(US.join(["7", "1", "2", "300", "167772.15", "65535", "29.02.2028", " Сыр ",
                                                  "\"кг\"", "a,b"] + [""] * 11 + ["16777215"])))
write("csv", "row_edges", [3, 2] + utf8(US.join(["999", "255", "0", "16777216", "0,5", "0", "65535", "x" * 24, "ё"])))
write("csv", "records", [4, 0] + utf8("a,\"b\"\"c\",\"d\r\ne\"\r\n,,\r\n\"\"\n x ,y\r"))
RU_HEADER = "Номер;Вид;Группа;Код;Цена;Тара;СрокГодности;Наименование1;Наименование2;Информация1;ИтоговыйВес"
write("csv", "goods_excel_cp1251", [0, 4] + list((RU_HEADER + "\r\n1;0;3;200001;123,45;50;31.12.2025;"
                                                  "\"Колбаса; докторская\";Весовая, 1 кг;№1 · Ёё;7000\r\n").encode("cp1251")))
write("csv", "goods_excel_utf8", [0, 4] + utf8("\ufeff" + RU_HEADER.upper() + "\r\n2;1;0;16777215;0,5;0;300;"
                                               "Ёлка 2°;\"a\"\"b\";;\r\n"))
write("csv", "goods_forced_utf8", [1, 2] + utf8(HEADER + "\r\n1,0,0,0,0,0,0,") + list("Сыр".encode("cp1251")) + utf8(",b\r\n"))
write("csv", "goods_forced_cp1251", [2, 2] + list((HEADER.replace(",", ";") + "\r\n1;0;0;0;0,5;0;0;Хлеб;\x98\r\n")
                                                  .encode("cp1251", errors="ignore")) + [0x98])
TABS = RU_HEADER.replace(";", "\t") + "\r\n1\t0\t3\t200001\t\"1\u00a0190,00\"\t50\t\t\"Сыр \"\"Экстра\"\"\"\tx\t\t\r\n\t\t\t\r\n"
write("csv", "goods_tabs_cp1251", [0, 4] + list(TABS.encode("cp1251")))
write("csv", "goods_unicode_text", [0, 4] + list(b"\xff\xfe" + TABS.encode("utf-16-le")))
write("csv", "goods_mixed", [0, 4] + utf8(HEADER + "\r\n1,0,0,0,0,0,0,Тапки,x\r\n") + list("2,0,0,0,0,0,0,Сыр,x\r\n".encode("cp1251"))
      + utf8("3,0,0,0,0,0,0,a") + [0xC0, 0xAF] + utf8(",x\r\n"))
FIELD_ROW = "7;0;1;7;12,00;0;5;сыр;рыба;;\r\n"
EN_HEADER = HEADER.replace(",", ";") + ";info1;info2\r\n"
write("csv", "goods_cp866_english", [0, 4] + list((EN_HEADER + FIELD_ROW).encode("cp866")))
write("csv", "goods_cp866_russian", [0, 4] + list((RU_HEADER + "\r\n" + FIELD_ROW).encode("cp866")))
write("csv", "goods_cp866_unclear", [0, 4] + list((EN_HEADER + "1;0;0;1;1;0;0;сыр;x;;\r\n").encode("cp866")))
write("csv", "goods_forced_cp866", [7, 4] + list((RU_HEADER + "\r\n1;0;0;1;1;0;0;Ёё Єє Її Ўў;°·№¤\r\n").encode("cp866")))
write("csv", "goods_utf16le_nomark", [0, 4] + list((RU_HEADER + "\r\n" + FIELD_ROW).encode("utf-16-le")))
write("csv", "goods_utf16be_nomark", [0, 4] + list((EN_HEADER + FIELD_ROW).encode("utf-16-be")))
write("csv", "records_semicolon", [6, 0] + utf8("a;\"b;c\";\"d\r\ne\"\r\n;;\r\n1,5;x\r"))
write("csv", "shelf_date", [5, 0] + utf8("29.02.2024"))
write("csv", "shelf_short_year", [5, 0] + utf8(" 01.02.03 "))
write("csv", "shelf_number", [5, 0] + utf8("65535"))
write("csv", "shelf_component", [5, 0] + utf8("07.03.15"))

# ---- fuzz_settings: part (0 key file, 1 label file, 2 format text, 3 arguments), text.
write("settings", "keys_file", [0] + utf8("# keys\r\n1=5\n 63 = 999\n\n2=0\n"))
write("settings", "keys_twice", [0] + utf8("1=5\n1=6\n"))
write("settings", "label_file", [1] + utf8("\ufeffformat=B5\ndepartment=3\nmark_text=РСТ\nadvert1=Свежие продукты\n"))
write("settings", "label_bad", [1] + utf8("format=A3\nprint_date=256\n"))
write("settings", "format_a40", [2] + utf8("A40"))
write("settings", "format_d0", [2] + utf8("D0"))
write("settings", "arguments_keys", [4 + 3] + utf8("1=2\n3=4"))
write("settings", "arguments_label", [3] + utf8("format=C3\nempty_name1=Товар"))

# ---- fuzz_rfc2217: a server's bytes as they stand (the raw half), read again as operations
# (the structured half: 0x00|n-1 data, 0x40|cmd value an answer, 0x80|verb option, 0xC0 NOP).
SER2NET_OPENING = [0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x01, 0xFF, 0xFE, 0x01,
                   0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x2C]
write("rfc2217", "ser2net_opening", SER2NET_OPENING)
write("rfc2217", "acks_and_data", SER2NET_OPENING + [0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0,
                                                     0x77, 0xFF, 0xFF, 0x01, 0xFF, 0xFA, 0x2C, 0x6B, 0x00, 0xFF, 0xF0,
                                                     0xFF, 0xFA, 0x2C, 0x67, 0x04, 0xFF, 0xF0, 0x10])
write("rfc2217", "signature", [0xFF, 0xFA, 0x2C, 0x64] + list(b"ser2net") + [0xFF, 0xF0])
write("rfc2217", "operations", [0x02, 0x77, 0xFF, 0x01, 0x43, 0x04, 0x80, 0x2C, 0x82, 0x00, 0xC0, 0x46, 0x10,
                                0x00, 0xFF, 0x41, 0xFF])
