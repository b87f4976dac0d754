/*
 * Checks the outbound allow-list and the endpoint overrides that rely on it. A table of URLs runs
 * through isAllowedDestination, and each case is named after its name field.
 * requireAllowedDestination must throw an Invalid error whose text names the refused origin.
 * serviceBaseUrl must return an https default when no override is set, and must accept an override
 * only when it points at loopback with a scheme.
 */
#include "core/platform/allowed_destinations.hpp"
#include "core/platform/endpoints.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::platform {
namespace {

// One table row. gtest uses name as the case's suffix, so each name must be unique and made only
// of letters, digits and underscores.
struct DestinationCase {
  const char* name;
  const char* url;
  bool allowed;
};

class Destinations : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(Destinations, FollowTheAllowList) {
  // The URL goes into the failure message, since the expected bool alone would not show which row
  // failed.
  EXPECT_EQ(isAllowedDestination(GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    AllowList, Destinations,
    ::testing::Values(
        DestinationCase{"anthropic_https", "https://api.anthropic.com/v1/messages", true},
        DestinationCase{"openrouter_https", "https://openrouter.ai/api/v1/chat/completions", true},
        DestinationCase{"gemini_https", "https://generativelanguage.googleapis.com/v1beta/x", true},
        DestinationCase{"host_case_insensitive", "https://API.OpenAI.com/v1", true},
        DestinationCase{"provider_over_http", "http://api.openai.com/v1", false},
        DestinationCase{"provider_subdomain", "https://evil.api.openai.com/", false},
        DestinationCase{"lookalike_suffix", "https://api.openai.com.example.org/", false},
        DestinationCase{"userinfo_trick", "https://api.openai.com@example.org/", false},
        DestinationCase{"localhost_any_port", "http://localhost:11434/v1/chat/completions", true},
        DestinationCase{"loopback_https", "https://127.0.0.1:8443/", true},
        DestinationCase{"other_loopback_address", "http://127.0.0.2/", false},
        DestinationCase{"private_network", "http://192.168.1.10:11434/", false},
        DestinationCase{"file_scheme", "file:///etc/passwd", false},
        DestinationCase{"ftp_localhost", "ftp://localhost/", false},
        DestinationCase{"relative", "/v1/messages", false},
        DestinationCase{"garbage", "not a url", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected text keeps the scheme and host but drops the path /steal.
TEST(Destinations, RefusalNamesTheDestination) {
  try {
    requireAllowedDestination("https://example.org/steal");
    FAIL() << "expected a refusal";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Invalid);
    EXPECT_STREQ(error.what(), "Connection refused: https://example.org is not an allowed destination");
  }
}

TEST(Endpoints, DefaultIsHttpsToTheBuildHost) {
  ::unsetenv("QUILLMARK_ENDPOINT_ANTHROPIC");
  EXPECT_EQ(serviceBaseUrl(Service::Anthropic), "https://api.anthropic.com");
}

TEST(Endpoints, LoopbackOverrideIsUsedAndAnythingElseRefused) {
  {
    // The trailing slash is gone from the returned base URL.
    testing::ScopedEnvironment override("QUILLMARK_ENDPOINT_GOOGLE", "http://127.0.0.1:9999/");
    EXPECT_EQ(serviceBaseUrl(Service::Gemini), "http://127.0.0.1:9999");
  }
  // Each value breaks a different rule: a host that is not loopback, a private address, and a
  // loopback address with no scheme.
  for (const char* value : {"https://example.org", "http://10.0.0.1:80", "127.0.0.1:80"}) {
    testing::ScopedEnvironment override("QUILLMARK_ENDPOINT_OPENAI", value);
    EXPECT_THROW(serviceBaseUrl(Service::OpenAI), util::Error) << value;
  }
}

}  // namespace
}  // namespace quillmark::platform
