/*
 * Checks UTF-16 to UTF-8 conversion both ways, the replacement of damaged input, and the escaping
 * of quoted text.
 */
#include <gtest/gtest.h>

#include "document/Utf.h"

namespace gd {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
  // Needs UTF-8 sequences of one, two, three and four bytes; the last character is a surrogate
  // pair.
  const ds_string text = u"Slide \u00e9\u00df \u6c34 \U0001F98B";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // Fixed bytes catch matching mistakes in both directions, which a round trip would hide.
  EXPECT_EQ(ToUtf8(u"\u00e9"), "\xC3\xA9");
}

TEST(Utf, DamagedTextBecomesReplacementCharacters) {
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");                                // cut sequence
  EXPECT_EQ(FromUtf8("\xFF" "b"), u"\uFFFDb");                              // invalid lead byte
  // E6 announces three bytes, yet only it is replaced; both 0x41 bytes survive as A.
  EXPECT_EQ(FromUtf8("\xE6\x41\x41"), u"\uFFFDAA");                        // bad continuation
}

TEST(Utf, QuotedTextShowsEveryCodeUnit) {
  // Lone surrogates are escaped here, not replaced as in ToUtf8; U+0085 is escaped, U+00A0 is not.
  const struct {
    std::u16string text;
    std::string shown;
  } cases[] = {
      {u"", R"("")"},
      {u"Night \u00e9 \U0001F98B", "\"Night \xC3\xA9 \xF0\x9F\xA6\x8B\""},
      {u"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {u"\t\n\r", R"("\t\n\r")"},
      {std::u16string(u"A\0B", 3), R"("A\u0000B")"},
      {u"\u0001\u001f\u007f\u0085\u00a0", "\"\\u0001\\u001F\\u007F\\u0085\xC2\xA0\""},
      {std::u16string{char16_t(0xD800), u'x', char16_t(0xDC00)}, R"("\uD800x\uDC00")"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedText(c.text), c.shown);
}

}  // namespace
}  // namespace gd
