# Host names of the outside services. They are build settings, not user configuration: the
# HTTP client allows https to exactly these hosts (plus loopback for local model servers).
set(QUILLMARK_HOST_OPENROUTER "openrouter.ai" CACHE STRING "OpenRouter API host")
set(QUILLMARK_HOST_OPENAI "api.openai.com" CACHE STRING "OpenAI API host")
set(QUILLMARK_HOST_ANTHROPIC "api.anthropic.com" CACHE STRING "Anthropic API host")
set(QUILLMARK_HOST_GEMINI "generativelanguage.googleapis.com" CACHE STRING "Gemini API host")
set(QUILLMARK_HOST_CONFIG "config.quillmark.app" CACHE STRING "Host serving the model list")
set(QUILLMARK_HOST_UPDATES "downloads.quillmark.app" CACHE STRING "Host serving updates")
set(QUILLMARK_APP_ID "app.quillmark.Quillmark" CACHE STRING "Application identifier")
# The minisign public key updates are signed with: the two-line key file, base64-encoded. A
# build that publishes its own updates sets its own key here.
set(QUILLMARK_UPDATE_PUBLIC_KEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgREI5RjVDM0VCQzc5NjkyNwpSV1FuYVhtOFBseWYyNG9BUmFCLzdTMm9uaHVDSUhWWXR2ZUs3Z2hORUxLdDh3RUowMzM3ODdwawo="
  CACHE STRING "Update-signature public key (minisign key file, base64)")
