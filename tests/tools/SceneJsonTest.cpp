// A scene text that is not JSON: the error says at which line and column,
// and what is wrong there, in the composer's own words.

#include <gtest/gtest.h>

#include <string>

#include "tools/composer/SceneJson.h"

namespace gd {
namespace {

TEST(SceneJson, MalformedTextsSayWhereAndWhat) {
  const struct {
    // A std::string rather than a char pointer, so that the row with an embedded zero byte can
    // give its length of 3; read as a C string it would end after the bracket.
    std::string text;
    // May stop short of the full error: the "True" row leaves out the list of allowed values that
    // the "tru" row spells out.
    std::string message;
  } cases[] = {
      // the text ends early
      {"", "line 1, column 1: the text ends before the scene is complete"},
      {"{\"slides\": [", "line 1, column 13: the text ends before the scene is complete"},
      {"{\"slides\": [{\"name\": \"Nig", "line 1, column 26: the text ends inside a string"},
      // numbers
      {"{\"slides\": [{\"show\": 1e999}]}", "line 1, column 22: number too large (1e999)"},
      {"{\"slides\": [\n  {\"show\": -2e400}]}", "line 2, column 12: number too large (-2e400)"},
      {"{\"a\": 1.}", "line 1, column 7: malformed number \"1.\""},
      {"{\"a\": -}", "line 1, column 7: malformed number \"-\""},
      {"[01]", "line 1, column 2: malformed number \"01\""},
      {"[.5]", "line 1, column 2: malformed number \".5\""},
      // words
      {"{\"a\": tru}",
       "line 1, column 7: unknown word \"tru\" (a value is an object, a list, a string, a number, "
       "true, false or null)"},
      {"{\"a\": True}", "line 1, column 7: unknown word \"True\""},
      // strings: a column counts characters, not bytes
      {"[\"été\x01\"]", "line 1, column 6: control character U+0001 in a string (write it as \\u0001)"},
      {"[\"tab\there\"]", "line 1, column 6: control character U+0009 in a string (write it as \\u0009)"},
      {"[\"a\\qb\"]", "line 1, column 4: unknown escape \\ followed by 'q' in a string"},
      {"[\"\\u12g4\"]", "line 1, column 3: \\u must be followed by four hex digits in a string"},
      {"\n\n  {\"a\": \"\\ud800\"}", "line 3, column 10: unpaired surrogate \\ud800 in a string"},
      {"[\"\\udc00\"]", "line 1, column 3: unpaired surrogate \\udc00 in a string"},
      {"[\"\\ud83d\\ude00\\q\"]", "line 1, column 15: unknown escape \\ followed by 'q' in a string"},
      {"[\"x\xff\"]", "line 1, column 4: byte 0xFF in a string is not UTF-8"},
      {"[\"x\xc3\"]", "line 1, column 4: byte 0xC3 in a string is not UTF-8"},
      {"[\"\xed\xa0\x80\"]", "line 1, column 3: byte 0xED in a string is not UTF-8"},
      // structure
      {"{,}", "line 1, column 2: unexpected ','"},
      {"[1,]", "line 1, column 4: unexpected ']'"},
      {"[1:]", "line 1, column 3: unexpected ':'"},
      {"{\"a\" 12}", "line 1, column 6: unexpected number 12"},
      {"{\"a\": 1 true}", "line 1, column 9: unexpected true"},
      {"{\"a\" \"b\"}", "line 1, column 6: unexpected string \"b\""},
      {"[@]", "line 1, column 2: unexpected character '@'"},
      {"[\xe2\x80\x9cquoted\xe2\x80\x9d]", "line 1, column 2: unexpected character '\xe2\x80\x9c'"},
      {"[\x7f]", "line 1, column 2: unexpected character U+007F"},
      {std::string("[\0]", 3), "line 1, column 2: unexpected character U+0000"},
      {"\xef\xbb\xbf[1,]", "line 1, column 4: unexpected ']'"},  // after a byte order mark
      {"{} {}", "line 1, column 4: text after the end of the scene, starting with '{'"},
      {"{}\n\nx", "line 3, column 1: text after the end of the scene, starting with \"x\""},
  };
  for (const auto& c : cases) {
    try {
      ParseSceneJson(c.text);
      // Records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const ComposeError& e) {
      const std::string expected = "not valid JSON at " + c.message;
      // rfind with position 0 can match only at the start, so a result of 0 means that the error
      // begins with the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u)
          << "text: " << c.text << "\n  error: " << e.what() << "\n  expected: " << expected;
      // The prefix check does not see the tail of the error, so the whole of it is searched for
      // the marker nlohmann puts in its own exception texts.
      EXPECT_EQ(std::string(e.what()).find("json.exception"), std::string::npos) << e.what();
    }
  }
}

TEST(SceneJson, ValidTextsParse) {
  // The escaped surrogate pair must join into the one character that the expected text holds as
  // UTF-8, and 1e300, still within a double's range, must not count as too large.
  EXPECT_EQ(ParseSceneJson("{\"slides\": [{\"name\": \"\\ud83d\\ude00\", \"show\": 1e300}]}"),
            nlohmann::json::parse(R"({"slides": [{"name": "😀", "show": 1e300}]})"));
  EXPECT_EQ(ParseSceneJson("\xef\xbb\xbf[true]"), nlohmann::json::parse("[true]"));
}

}  // namespace
}  // namespace gd
