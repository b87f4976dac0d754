#pragma once
// The outside services Quillmark talks to. Their host names are build settings; a test may
// point one at a loopback server with QUILLMARK_ENDPOINT_<NAME> (for example
// QUILLMARK_ENDPOINT_ANTHROPIC=http://127.0.0.1:8123).

#include <string>

namespace quillmark::platform {

enum class Service { OpenRouter, OpenAI, Anthropic, Gemini, Config, Updates };

// "OPENROUTER", "OPENAI", "ANTHROPIC", "GOOGLE", "CONFIG", "UPDATES": the <NAME> of the
// override (named after the provider identifiers).
const char* serviceEnvironmentName(Service service);

// The build-time host name of a service.
const char* serviceHost(Service service);

// Scheme, host and port without a trailing slash: "https://api.anthropic.com", or the
// override. Throws util::Error (Invalid) when an override is set but is not an http(s)
// address on localhost or 127.0.0.1.
std::string serviceBaseUrl(Service service);

}  // namespace quillmark::platform
