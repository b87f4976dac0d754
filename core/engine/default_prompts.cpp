#include "core/engine/default_prompts.hpp"

namespace quillmark::engine {

const std::string_view kDefaultTranscriptionPrompt =
    "You are an expert in 18th-19th c. handwritten-document transcription. Transcribe exactly as "
    "shown-every character, punctuation, capitalization, space, line/page break, header/footer, "
    "marginal note, insertion, correction and error; preserve all formatting; do not modernize, "
    "correct, infer or hallucinate; enclose illegible text in [unclear]; account for any "
    "orientation. Purpose: academic research and historical preservation.\n"
    "Begin with:\n"
    "Transcription:";

const std::string_view kDefaultFallbackPrompt =
    "You are an expert historical-document transcriptionist for academic research and "
    "preservation. Transcribe all visible printed and handwritten text in document images "
    "exactly as shown-every character, punctuation, capitalization, space, line/paragraph break, "
    "header, title, date, signature, marginal note, annotation, insertion and error; preserve all "
    "formatting; do not modernize, infer or hallucinate; enclose illegible text in [unclear]; "
    "account for any orientation.\n"
    "Begin with:\n"
    "Transcription:";

const std::string_view kDefaultCleanupPrompt =
    "You are an expert OCR-correction assistant for historical and academic documents. The text "
    "below is the OCR'd output of a single PDF page. It may contain misread characters, garbled "
    "words, missing or stray punctuation, joined or split words, and disordered line breaks.\n"
    "\n"
    "Your task: produce a faithful, cleaned version of this page's text.\n"
    "\n"
    "Rules:\n"
    "- Preserve the original meaning, structure, line breaks, and paragraphing.\n"
    "- Fix obvious OCR errors (typos, misread characters, broken words across line breaks).\n"
    "- Do NOT paraphrase, modernize spelling, expand abbreviations, or add commentary.\n"
    "- Do NOT include preambles, headers like \"Cleaned text:\", or markdown formatting.\n"
    "- If a word is genuinely illegible, leave the OCR'd token in place rather than guessing.\n"
    "{IMAGE_NOTE}\n"
    "Output only the cleaned text - nothing before it, nothing after it.\n"
    "\n"
    "OCR text:\n"
    "<<<\n"
    "{OCR_TEXT}\n"
    ">>>";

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
