#pragma once
// The only places outbound HTTP may go: https to the provider, configuration and update hosts
// (build settings, exact host names), and http or https to localhost and 127.0.0.1 on any port.

#include <string>

namespace quillmark::platform {

bool isAllowedDestination(const std::string& url);

// Throws util::Error (Invalid) with a message naming the refused address.
void requireAllowedDestination(const std::string& url);

}  // namespace quillmark::platform
