/*
 * Holds the search language's operator table, giving for each operator its syntax, a one-line
 * description, an example query and a longer explanation, built once on first call and returned by
 * reference.
 */
#include "core/search/search_operators.hpp"

namespace quillmark::search {

// A function-local static: initialized once, with thread-safe initialization guaranteed by the
// language, and the returned reference stays valid until program exit.
const std::vector<SearchOperator>& searchOperators() {
  // Every entry is brace-initialized in field order: syntax, description, example, detail. The
  // ranges stated here (tolerance levels 1 to 5, distances 1 to 50, a manual allowance of at most
  // 2, up to four joined fragments) are help text only; nothing in this file checks them, so they
  // must be kept in step with the query parser by hand. Entries appear to callers in exactly this
  // order.
  static const std::vector<SearchOperator> operators = {
      {"word", "Whole word match (default)", "Canada",
       "Matches the whole word only. Canada does not match Canadian."},
      {"word~", "OCR-tolerant word: auto tolerance, matches split words", "Maloney~",
       "Finds a single word even when the scan misread it. The allowance grows with the length of the word, "
       "visual misreads such as rn for m count as one slip, and words broken across a line break are joined "
       "back together. This is the option to reach for first."},
      {"\"phrase\"", "Exact phrase match", "\"Henry Jones\"",
       "The words must appear together, in order, spelled exactly as typed."},
      {"~\"name phrase\"", "OCR-tolerant phrase: words in order, misreads allowed", "~\"John Henry Harrington\"",
       "Finds a name or phrase in noisy text. The words must appear in order, but each one may be misread and "
       "up to two junk tokens may sit between them. Put the tilde before the opening quote."},
      {"~\"phrase\"~4", "Tolerance level 1-5 (1 strictest, 3 auto, 5 broadest)", "~\"John Harrington\"~4",
       "Widens or tightens an OCR-tolerant phrase. Levels 1 and 2 return fewer, cleaner results. Levels 4 and 5 "
       "return more results and more noise. The Advanced Search slider sets this for you."},
      {"\"a b\"~5", "Within 5 words of each other (any order)", "\"John Carter\"~5",
       "Both words must appear within the given number of words, in either order. Useful when you know two "
       "things about a person but not how the sentence is worded. The distance can be 1 to 50."},
      {"\"a~ b~\"~5", "OCR-tolerant words near each other", "\"john~ carter~\"~5",
       "Same as the proximity search above, but each word tolerates OCR misreads."},
      {"\"a~ b~\"~5~4", "Same, with tolerance level 1-5 (second ~N)", "\"john~ carter~\"~5~4",
       "The first number is the word distance. The second is the tolerance level applied to the OCR-tolerant "
       "words."},
      {"+word", "Must include word", "+Judith", "The page must contain this word, whatever else the query matches."},
      {"-word", "Exclude word (drops the whole page)", "-obituary",
       "Any page containing this word is rejected, even if it matched everything else."},
      {"-word~20", "Exclude only within 20 words of a result", "-obituary~20",
       "Drops individual matches that have the excluded word nearby, rather than throwing away the whole page. "
       "Other matches on the same page survive. The distance can be 1 to 50."},
      {"?", "Single character wildcard (e.g., M?loney)", "Jens?n", "Stands in for exactly one character."},
      {"*", "Multi-character wildcard (e.g., Malone*)", "Car*", "Stands in for any number of characters."},
      {"name~1", "Allow exactly 1 spelling/OCR error (advanced)", "Maloney~1",
       "Sets the allowance by hand instead of letting it scale. The maximum is 2. Most of the time word~ gives "
       "better results with no tuning."},
      {"name~~1", "Same, also matching split words (advanced)", "Maloney~~1",
       "Like name~1, but also joins up to four neighbouring fragments, so Mal- oney is found. The maximum is "
       "still 2."},
  };
  return operators;
}

}  // namespace quillmark::search
