#pragma once
// The geometry of placing one transcribed line on the words it matched: grouping the words
// into rows, choosing the words of a line that stayed on one row, and splitting a line that
// the recognizer saw as several rows.

#include "core/lines/line_placement.hpp"

#include <string>
#include <vector>

namespace quillmark::lines {

struct RowContext {
  const std::vector<PageWord>& words;
  const std::vector<std::size_t>& normalizedLength;  // per word
};

using Row = std::vector<std::size_t>;  // word indices

// Rows in order: a word joins the current row when its centre is near the row's median centre
// and it does not start far left of the row.
std::vector<Row> groupIntoRows(const RowContext& context, const std::vector<std::size_t>& matched);

// The box of a line on one row: the matched words of the strongest band by vertical centre,
// or the whole recognised line when those words are all of one line not much longer than the
// transcribed one. `needleLength` is the line's normalised length.
Box boxOnOneRow(const RowContext& context, const Row& row, std::size_t needleLength);

struct RowPart {
  std::string text;  // the line's words that fell on the row
  Box box{};
};

// The line's words aligned with the rows' words by similarity; one part per row that got any.
std::vector<RowPart> splitAcrossRows(const RowContext& context, const std::vector<Row>& rows,
                                     const std::string& line);

}  // namespace quillmark::lines
