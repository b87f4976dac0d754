#pragma once
// A library PDF opened for adding invisible text layers and saved whole again, through MuPDF's
// PDF editing. The only file of this module that calls MuPDF to edit.

#include "core/images/pdf_context.hpp"
#include "core/images/pdf_document.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::pdfedit {

// One line of WinAnsi text with its baseline start, in points from the box's lower left corner.
struct LayerLine {
  double x = 0;
  double y = 0;
  std::string winAnsi;
};

// Used by one thread at a time; owns its own MuPDF context.
class EditablePdf {
public:
  // Opens PDF bytes (kept by the object), a PDF with only an owner password included. Throws
  // util::Error (Format) "Not a readable PDF ({reason})", "The PDF is password-protected" or
  // "The PDF has no pages".
  static EditablePdf open(std::string bytes);
  EditablePdf(EditablePdf&&) noexcept;
  EditablePdf& operator=(EditablePdf&&) noexcept;
  ~EditablePdf();

  int pageCount() const;
  // The page's visible box (its CropBox within its MediaBox) in points, before the page's
  // rotation: the space the layer's lines are placed in.
  images::PageBox pageBox(int pageNumber) const;

  // The width of WinAnsi text in Helvetica at `size` points. Never throws: when the font cannot
  // be measured, half the size per character.
  double textWidth(std::string_view winAnsi, double size) const;

  // Appends the lines to the page as text no one sees: Helvetica (WinAnsi) at `size` points,
  // filled at opacity 0 in the written-text colour, after the page's own content, which is
  // wrapped in q ... Q so nothing it leaves set can move the new text. Resources the page
  // inherits are copied into it first, so other pages stay as they were. Throws util::Error
  // (Format) when the page cannot be edited.
  void addInvisibleText(int pageNumber, const std::vector<LayerLine>& lines, double size);

  // The whole edited document, encrypted as the original was. Throws util::Error (Format).
  std::string save();

private:
  struct State;
  explicit EditablePdf(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillmark::pdfedit
