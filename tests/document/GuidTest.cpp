/*
 * Checks that GUID text in braces parses into the right fields and formats back in upper case, and
 * that near misses give no value.
 */
#include <gtest/gtest.h>

#include "document/Guid.h"
#include "document/Utf.h"

namespace gd {
namespace {

// The first three groups become numbers, while the last two are joined into eight bytes in the
// order they are written.
TEST(Guid, ParsesRegistryFormInEitherCaseAndFormatsUpperCase) {
  const auto guid = ParseGuid(u"{3f2504e0-4F89-11d3-9A0C-0305E82C3301}");
  ASSERT_TRUE(guid.has_value());
  EXPECT_EQ(guid->data1, 0x3F2504E0u);
  EXPECT_EQ(guid->data2, 0x4F89u);
  EXPECT_EQ(guid->data3, 0x11D3u);
  EXPECT_EQ(guid->data4, (std::array<uint8_t, 8>{0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}));
  EXPECT_EQ(FormatGuid(*guid), u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
}

// Each string after the empty one has a single flaw. The last keeps the right length, so only a
// check of every digit catches the plus sign, which a lenient number parser could accept.
TEST(Guid, RejectsMalformedText) {
  for (const char16_t* text : {u"", u"3F2504E0-4F89-11D3-9A0C-0305E82C3301",
                               u"{3F2504E0-4F89-11D3-9A0C-0305E82C330}",
                               u"{3F2504E0-4F89-11D3-9A0C-0305E82C33011}",
                               u"{3F2504E0 4F89-11D3-9A0C-0305E82C3301}",
                               u"{3F2504G0-4F89-11D3-9A0C-0305E82C3301}",
                               u"(3F2504E0-4F89-11D3-9A0C-0305E82C3301)",
                               u"{3F2504E0-4F89-11D3-9A0C-0305E82C33+1}"}) {
    EXPECT_FALSE(ParseGuid(text).has_value()) << ToUtf8(text);
  }
}

}  // namespace
}  // namespace gd
