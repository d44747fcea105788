/*
 * Checks conversion between UTF-16 and UTF-8, both for valid text and for damaged input, which is
 * replaced rather than rejected.
 */
#include <gtest/gtest.h>

#include "document/Utf.h"

namespace gd {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
  const ds_string text = u"Slide \u00e9\u00df \u6c34 \U0001F98B";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\u00e9"), "\xC3\xA9");
}

TEST(Utf, DamagedTextBecomesReplacementCharacters) {
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");                                // cut sequence
  EXPECT_EQ(FromUtf8("\xFF" "b"), u"\uFFFDb");                              // invalid lead byte
  // 0xE6 announces two continuation bytes, but 0x41 is not one, so only the lead is replaced.
  EXPECT_EQ(FromUtf8("\xE6\x41\x41"), u"\uFFFDAA");                        // bad continuation
}

}  // namespace
}  // namespace gd
