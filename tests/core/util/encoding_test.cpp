#include "core/util/base64.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace quillmark::util {
namespace {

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

TEST(Base64, DecodeAcceptsLineBreaksAndMissingPaddingButNotJunk) {
  EXPECT_EQ(base64Decode("Zm9v\nYmFy\r\n"), "foobar");
  EXPECT_EQ(base64Decode("Zm8"), "fo");
  EXPECT_THROW(base64Decode("Zm9v!"), Error);
  EXPECT_THROW(base64Decode("Z"), Error);
  EXPECT_THROW(base64Decode("Zg==Zg"), Error);
}

TEST(Uuid, IsVersionFourAndUnique) {
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = randomUuid();
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace quillmark::util
