#pragma once
// Joining the cleaned text of a page's parts back into one page. Parts are cut between lines,
// so a part often ends inside a sentence, or inside a word hyphenated at the line's end; the
// next part then goes on in lower case.

#include <string>
#include <vector>

namespace quillmark::cleanup {

// The trimmed answers in part order, empty ones skipped: an answer starting with a lower-case
// ASCII letter closes a hyphenated word ("fam-" + "ily" = "family") or goes on after a space
// when the text so far does not end a sentence or a quotation; any other answer starts a new
// paragraph after a blank line.
std::string joinPartAnswers(const std::vector<std::string>& answers);

}  // namespace quillmark::cleanup
