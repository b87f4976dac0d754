/*
 * Defines the fixed prompt texts the header declares. The image note ends in a line break so that
 * text after "{IMAGE_NOTE}" starts a new line. The retry instruction starts with a blank line
 * because it is appended to an existing prompt.
 */
#include "core/engine/default_prompts.hpp"

namespace quillmark::engine {

const std::string_view kCleanupImageNote =
    "- A rendered image of the page is attached. When the OCR text and the visible page differ, "
    "prefer what the image shows.\n";

const std::string_view kNumberedRetryInstruction =
    "\n\nBegin each transcribed line with its line number and a colon, counting from 1 at the "
    "top, like \"14: I am directed by\".";

const std::string_view kCleanupPromptHelp =
    "{OCR_TEXT} is replaced with the page's OCR text, and {IMAGE_NOTE} with a line about the "
    "attached image in text + image mode. Leave {OCR_TEXT} out and the page text is added at the "
    "end instead.";

}  // namespace quillmark::engine
