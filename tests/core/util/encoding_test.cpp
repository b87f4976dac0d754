/*
 * Checks the base64 codec against the RFC 4648 vectors and its tolerance of line breaks and
 * missing padding, checks UTF-8 reading one code point at a time, including how each ill-formed
 * byte is skipped, and checks that random UUIDs have version 4 shape and do not repeat. Each
 * parameterized case gets its name from its own `name` field, so a failure names the vector.
 */
#include "core/util/base64.hpp"
#include "core/util/error.hpp"
#include "core/util/utf8.hpp"
#include "core/util/uuid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <vector>

namespace quillmark::util {
namespace {

// `bytes` is the raw input and `text` its expected base64; each case is checked in both
// directions.
struct Base64Case {
  const char* name;
  std::string bytes;
  std::string text;
};

class Base64RoundTrip : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64RoundTrip, EncodesAndDecodes) {
  EXPECT_EQ(base64Encode(GetParam().bytes), GetParam().text);
  EXPECT_EQ(base64Decode(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4648, Base64RoundTrip,
    ::testing::Values(Base64Case{"empty", "", ""}, Base64Case{"one", "f", "Zg=="},
                      Base64Case{"two", "fo", "Zm8="}, Base64Case{"three", "foo", "Zm9v"},
                      Base64Case{"six", "foobar", "Zm9vYmFy"},
                      Base64Case{"binary", std::string("\xff\xd8\xff\x00", 4), "/9j/AA=="}),
    [](const auto& info) { return std::string(info.param.name); });

// Line breaks are skipped, and "Zm8" decodes without its "=" padding. A character outside the
// alphabet, a lone "Z" carrying only 6 bits, and data after padding are all refused.
TEST(Base64, DecodeAcceptsLineBreaksAndMissingPaddingButNotJunk) {
  EXPECT_EQ(base64Decode("Zm9v\nYmFy\r\n"), "foobar");
  EXPECT_EQ(base64Decode("Zm8"), "fo");
  EXPECT_THROW(base64Decode("Zm9v!"), Error);
  EXPECT_THROW(base64Decode("Z"), Error);
  EXPECT_THROW(base64Decode("Zg==Zg"), Error);
}

// Ill-formed bytes become kInvalidCodePoint and are passed over, never taking the character
// after them along.
struct Utf8Case {
  const char* name;
  std::string text;
  std::vector<char32_t> codePoints;
};

constexpr char32_t kBad = kInvalidCodePoint;

class Utf8Reading : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Reading, GivesEachCodePointAndWritesValidTextBackUnchanged) {
  std::vector<char32_t> read;
  std::string valid;
  // The loop has no increment of its own; it depends on `nextCodePoint` moving `position` forward
  // on every call, bad bytes included.
  for (std::size_t position = 0; position < GetParam().text.size();) {
    read.push_back(nextCodePoint(GetParam().text, position));
    if (read.back() != kBad) appendUtf8(valid, read.back());
  }
  EXPECT_EQ(read, GetParam().codePoints);
  // Text is compared after re-encoding only when nothing was invalid, since skipped bytes cannot
  // come back.
  if (std::find(read.begin(), read.end(), kBad) == read.end()) {
    EXPECT_EQ(valid, GetParam().text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Reading,
    ::testing::Values(Utf8Case{"one_to_four_bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                               {'a', 0xE9, 0x20AC, 0x1F600}},
                      Utf8Case{"overlong", "\xC0\xAFx", {kBad, kBad, 'x'}},
                      Utf8Case{"surrogate", "\xED\xA0\x80x", {kBad, kBad, kBad, 'x'}},
                      Utf8Case{"cut_short_before_a_letter", "\xE2\x82x", {kBad, 'x'}},
                      Utf8Case{"cut_short_at_the_end", "x\xF0\x9F", {'x', kBad}},
                      Utf8Case{"beyond_the_last_code_point", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
                      Utf8Case{"stray_continuation", "\x80\xC5\xBF", {kBad, 0x17F}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Uuid, IsVersionFourAndUnique) {
  // The third group must start with the version digit 4, and the fourth must start with a variant
  // digit from 8 to b.
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = randomUuid();
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  // All 100 identifiers must be distinct.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace quillmark::util
