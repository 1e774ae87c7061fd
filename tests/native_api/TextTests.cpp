// Text at the platform's edge: UTF-16 to and from std::wstring (UTF-16 on Windows, UTF-32 on
// Linux) and UTF-8, by code point; a broken sequence becomes one U+FFFD rather than garbage.
#include <gtest/gtest.h>

#include "NativeApiText.h"

using namespace NativeApi;

TEST(Text, RoundTripsByCodePoint) {
  struct TRow {
    const char* Label;
    std::u16string Utf16;
    std::string Utf8;
  };
  const TRow rows[] = {
      {"empty", u"", ""},
      {"ASCII", u"Probe", "Probe"},
      {"Cyrillic with Ё", u"Ёжик в тумане", "Ёжик в тумане"},
      {"a pair of surrogates", u"\U0001F600 ok", "\xF0\x9F\x98\x80 ok"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Label);
    EXPECT_EQ(Utf8FromUtf16(row.Utf16), row.Utf8);
    EXPECT_EQ(Utf16FromUtf8(row.Utf8), row.Utf16);
    const std::wstring wide = WideFromUtf16(row.Utf16);
    EXPECT_EQ(Utf16FromWide(wide), row.Utf16);
  }
  EXPECT_EQ(WideFromUtf16(u"Вес"), L"Вес");
  // One character outside the BMP: two units in UTF-16 wchar_t, one in UTF-32.
  EXPECT_EQ(WideFromUtf16(u"\U0001F600").size(), sizeof(wchar_t) == 2 ? 2u : 1u);
}

TEST(Text, BrokenInputBecomesReplacementCharacters) {
  struct TRow {
    const char* Label;
    std::string Utf8;
    std::u16string Utf16;
  };
  const TRow rows[] = {
      {"a stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"a cut sequence at the end", "a\xD0", u"a\uFFFD"},
      {"a cut sequence before ASCII", "\xD0z", u"\uFFFDz"},
      {"an overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Label);
    EXPECT_EQ(Utf16FromUtf8(row.Utf8), row.Utf16);
  }
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(Utf8FromUtf16(lone), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf16View(nullptr), u"");
  EXPECT_EQ(Utf16View(u"Вес").size(), 3u);
}
