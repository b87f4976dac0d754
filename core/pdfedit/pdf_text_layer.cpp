/*
 * Adds invisible text to pages of an in-memory PDF through MuPDF and writes the whole document
 * back. EditablePdf::open parses the bytes into a State that owns the MuPDF context, the document
 * and the shared font and opacity objects. pageBox and textWidth let the caller place LayerLine
 * positions; addInvisibleText then gives the page its own resources, registers the shared objects
 * under free names and wraps the old content in q ... Q before the text stream. save serialises
 * everything into new bytes. MuPDF errors are caught inside fz_try and raised as util::Error only
 * after the block.
 */
#include "core/pdfedit/pdf_text_layer.hpp"

#include "core/images/pdf_open.hpp"
#include "core/library/written_text_mark.hpp"
#include "core/pdfedit/winansi_text.hpp"
#include "core/util/error.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdio>

namespace quillmark::pdfedit {
namespace {

constexpr double kFallbackWidthPerSize = 0.5;
constexpr int kColourChannelMax = 255;

[[noreturn]] void formatError(const std::string& message) {
  throw util::Error(util::ErrorKind::Format, message);
}

// Fixed four-decimal notation keeps exponents out of the content stream, since PDF numbers cannot
// have one; 12 becomes "12.0000".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string channel(int colour, int shift) {
  // Takes one 8-bit channel of a 0xRRGGBB colour (shift 16 red, 8 green, 0 blue) as a fraction: a
  // channel of 0x80 gives 128/255, "0.5020".
  return number(static_cast<double>((colour >> shift) & kColourChannelMax) / kColourChannelMax);
}

// Hex strings: whatever the bytes, nothing in the text can end the string or the stream.
std::string hexString(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    // High nibble then low nibble, so the bytes "Ab" give <4162>.
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
  }
  return out + ">";
}

std::string layerContent(const std::vector<LayerLine>& lines, double size, const std::string& state,
                         const std::string& font) {
  // The leading Q closes the q that the opening stream put before the page's own content,
  // restoring the initial graphics state; the new q ... Q keeps the layer's settings contained. gs
  // applies the opacity-0 state, Tf the font and size, rg the fill colour.
  std::string content = "Q\nq\n/" + state + " gs\nBT\n/" + font + " " + number(size) + " Tf\n" +
                        channel(library::kWrittenTextColor, 16) + " " + channel(library::kWrittenTextColor, 8) + " " +
                        channel(library::kWrittenTextColor, 0) + " rg\n";
  for (const LayerLine& line : lines) {
    // Tm sets an absolute text matrix for each line, so each line starts at its own x and y and
    // nothing carries over from the line before.
    content += "1 0 0 1 " + number(line.x) + " " + number(line.y) + " Tm " + hexString(line.winAnsi) + " Tj\n";
  }
  return content + "ET\nQ\n";
}

// The page's CropBox within its MediaBox (both inheritable). Throws through fz_throw.
fz_rect visibleBox(fz_context* context, pdf_obj* page) {
  fz_rect box = pdf_to_rect(context, pdf_dict_get_inheritable(context, page, PDF_NAME(MediaBox)));
  pdf_obj* crop = pdf_dict_get_inheritable(context, page, PDF_NAME(CropBox));
  // A CropBox that is not an array is ignored, leaving the MediaBox; otherwise only the overlap of
  // the two counts.
  if (pdf_is_array(context, crop)) box = fz_intersect_rect(box, pdf_to_rect(context, crop));
  return box;
}

// A resource name not yet used in `dictionary` (a lookup, which never throws).
std::string freeName(fz_context* context, pdf_obj* dictionary, const std::string& stem) {
  std::string name = stem;
  // Tries the stem, then stem1, stem2 and so on, until the dictionary has no entry under that
  // name.
  for (int n = 1; pdf_dict_gets(context, dictionary, name.c_str()); ++n) name = stem + std::to_string(n);
  return name;
}

// The page's own copy of a sub-dictionary of its resources, so an entry added to it reaches no
// other page sharing the original. Throws through fz_throw.
pdf_obj* ownSubDictionary(fz_context* context, pdf_document* document, pdf_obj* resources, pdf_obj* key) {
  pdf_obj* shared = pdf_dict_get(context, resources, key);
  // A copy rather than the shared dictionary, or another page using the same dictionary would gain
  // the new entry too.
  pdf_obj* own = pdf_is_dict(context, shared) ? pdf_copy_dict(context, shared) : pdf_new_dict(context, document, 1);
  // The resources dictionary takes over the reference to `own`; the pointer returned is borrowed
  // from it.
  pdf_dict_put_drop(context, resources, key, own);
  return own;
}

// A new stream object holding `data`, owned by the caller. Throws through fz_throw.
pdf_obj* newStream(fz_context* context, pdf_document* document, std::string_view data) {
  fz_buffer* buffer = fz_new_buffer_from_copied_data(context, reinterpret_cast<const unsigned char*>(data.data()),
                                                      data.size());
  pdf_obj* stream = nullptr;
  fz_try(context) { stream = pdf_add_stream(context, document, buffer, nullptr, 0); }
  // The local reference to the buffer is released whether or not adding the stream succeeded.
  fz_always(context) { fz_drop_buffer(context, buffer); }
  fz_catch(context) { fz_rethrow(context); }
  return stream;
}

// [q-stream, the page's own streams..., `layer`], so the old content runs between q and Q.
// Throws through fz_throw.
void wrapContents(fz_context* context, pdf_document* document, pdf_obj* page, pdf_obj* opening, pdf_obj* layer) {
  pdf_obj* old = pdf_dict_get(context, page, PDF_NAME(Contents));
  // Room for three entries fits the common case of one old stream; pushing grows it for more.
  pdf_obj* contents = pdf_new_array(context, document, 3);
  fz_try(context) {
    pdf_array_push(context, contents, opening);
    if (pdf_is_array(context, old)) {
      // Entries of an existing Contents array are pushed one by one, so the result is one flat
      // array rather than a nested one.
      for (int i = 0; i < pdf_array_len(context, old); ++i) pdf_array_push(context, contents, pdf_array_get(context, old, i));
    } else if (old) {
      pdf_array_push(context, contents, old);
    }
    pdf_array_push(context, contents, layer);
    pdf_dict_put(context, page, PDF_NAME(Contents), contents);
  }
  // Setting Contents takes its own reference to the array, so the local one is dropped on success
  // and failure alike.
  fz_always(context) { pdf_drop_obj(context, contents); }
  fz_catch(context) { fz_rethrow(context); }
}

}  // namespace

// The destructor body drops the MuPDF objects while `context`, the first member and so destroyed
// last, is still alive.
struct EditablePdf::State {
  images::PdfContext context;
  // Kept for the document's life: the memory stream it was opened from reads these bytes in place.
  std::string bytes;
  pdf_document* document = nullptr;
  int pages = 0;
  fz_font* helvetica = nullptr;   // for measuring; null when it cannot be loaded
  pdf_obj* fontObject = nullptr;  // shared by every page written
  pdf_obj* stateObject = nullptr;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    fz_context* ctx = context.get();
    pdf_drop_obj(ctx, fontObject);
    pdf_drop_obj(ctx, stateObject);
    fz_drop_font(ctx, helvetica);
    pdf_drop_document(ctx, document);
  }

  void makeSharedObjects();
};

void EditablePdf::State::makeSharedObjects() {
  // Made once per document on first use; a non-null fontObject means both objects already exist.
  if (fontObject) return;
  fz_context* ctx = context.get();
  pdf_obj* font = nullptr;
  pdf_obj* state = nullptr;
  bool failed = false;
  // fz_var keeps these pointers valid after MuPDF's longjmp on error, so fz_always drops whatever
  // was made.
  fz_var(font);
  fz_var(state);
  fz_try(ctx) {
    font = pdf_new_dict(ctx, document, 4);
    pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
    pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type1));
    pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), library::kWrittenTextFont);
    pdf_dict_put(ctx, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
    state = pdf_new_dict(ctx, document, 3);
    pdf_dict_put(ctx, state, PDF_NAME(Type), PDF_NAME(ExtGState));
    // Fill (ca) and stroke (CA) opacity of 0 make the text invisible while it stays part of the
    // page content.
    pdf_dict_put_real(ctx, state, PDF_NAME(ca), 0);
    pdf_dict_put_real(ctx, state, PDF_NAME(CA), 0);
    // pdf_add_object turns the dictionaries into indirect objects whose references State keeps;
    // the direct dictionaries are dropped in fz_always.
    fontObject = pdf_add_object(ctx, document, font);
    stateObject = pdf_add_object(ctx, document, state);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, font);
    pdf_drop_obj(ctx, state);
  }
  fz_catch(ctx) { failed = true; }
  // Thrown only once the fz_try block has ended, so no C++ exception crosses MuPDF's setjmp frame.
  if (failed) formatError(std::string("Could not add the text layer's font (") + fz_caught_message(ctx) + ")");
}

EditablePdf::EditablePdf(std::unique_ptr<State> state) : state_(std::move(state)) {}
EditablePdf::EditablePdf(EditablePdf&&) noexcept = default;
EditablePdf& EditablePdf::operator=(EditablePdf&&) noexcept = default;
EditablePdf::~EditablePdf() = default;

EditablePdf EditablePdf::open(std::string bytes) {
  auto state = std::make_unique<State>();
  state->bytes = std::move(bytes);
  fz_context* ctx = state->context.get();
  fz_stream* stream = nullptr;
  std::string error;
  fz_var(stream);
  fz_try(ctx) {
    // The stream reads state->bytes in place, which is why the bytes were moved into State first.
    stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(state->bytes.data()), state->bytes.size());
    state->document = pdf_open_document_with_stream(ctx, stream);
  }
  fz_always(ctx) { fz_drop_stream(ctx, stream); }
  fz_catch(ctx) { error = fz_caught_message(ctx); }
  // A null document means the fz_try failed, and `error` holds MuPDF's message.
  if (!state->document) formatError("Not a readable PDF (" + error + ")");
  // The result is read three ways, locked, a negative page count with `error` filled, and zero
  // pages, each with its own message.
  const images::Opened opened = images::unlockAndCount(ctx, &state->document->super, error);
  if (opened.locked) formatError("The PDF is password-protected");
  if (opened.pages < 0) formatError("Not a readable PDF (" + error + ")");
  if (opened.pages == 0) formatError("The PDF has no pages");
  state->pages = opened.pages;
  // A font that cannot be loaded is no error: helvetica stays null and textWidth falls back to an
  // estimate.
  fz_try(ctx) { state->helvetica = fz_new_base14_font(ctx, library::kWrittenTextFont); }
  fz_catch(ctx) { state->helvetica = nullptr; }
  return EditablePdf(std::move(state));
}

int EditablePdf::pageCount() const { return state_->pages; }

images::PageBox EditablePdf::pageBox(int pageNumber) const {
  fz_context* ctx = state_->context.get();
  fz_rect box = fz_empty_rect;
  bool failed = false;
  fz_try(ctx) {
    // pageNumber counts from 1; MuPDF's page lookup counts from 0.
    pdf_obj* page = pdf_lookup_page_obj(ctx, state_->document, pageNumber - 1);
    box = visibleBox(ctx, page);
  }
  fz_catch(ctx) { failed = true; }
  if (failed) formatError("Page " + std::to_string(pageNumber) + " could not be read (" + fz_caught_message(ctx) + ")");
  // Only width and height are returned; the box's origin is added back to each line in
  // addInvisibleText.
  return {box.x1 - box.x0, box.y1 - box.y0};
}

double EditablePdf::textWidth(std::string_view winAnsi, double size) const {
  fz_context* ctx = state_->context.get();
  fz_font* font = state_->helvetica;
  float width = 0;
  bool failed = font == nullptr;
  fz_var(width);
  fz_var(failed);
  if (font) {
    fz_try(ctx) {
      for (const char byte : winAnsi) {
        const auto character = static_cast<int>(winAnsiCharacter(static_cast<unsigned char>(byte)));
        // Each WinAnsi byte is turned back into its Unicode character, mapped to the font's glyph,
        // and its advance at a size of 1 summed; the total is scaled by size below.
        width += fz_advance_glyph(ctx, font, fz_encode_character(ctx, font, character), 0);
      }
    }
    fz_catch(ctx) { failed = true; }
  }
  // Fallback estimate: 10 bytes at 12 points give 10 × 12 × 0.5 = 60 points.
  if (failed) return static_cast<double>(winAnsi.size()) * size * kFallbackWidthPerSize;
  return width * size;
}

void EditablePdf::addInvisibleText(int pageNumber, const std::vector<LayerLine>& lines, double size) {
  // Runs before the page is touched, so a failure to make the font leaves the page unchanged.
  state_->makeSharedObjects();
  fz_context* ctx = state_->context.get();
  pdf_document* document = state_->document;
  pdf_obj* page = nullptr;
  pdf_obj* fonts = nullptr;
  pdf_obj* states = nullptr;
  fz_rect box = fz_empty_rect;
  bool failed = false;
  fz_var(page);
  fz_try(ctx) {
    page = pdf_lookup_page_obj(ctx, document, pageNumber - 1);
    box = visibleBox(ctx, page);
    pdf_obj* inherited = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    // Resources the page inherits from a parent node are copied onto the page itself, so the
    // entries added below change no other page.
    pdf_obj* resources = pdf_is_dict(ctx, inherited) ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, document, 2);
    pdf_dict_put_drop(ctx, page, PDF_NAME(Resources), resources);
    fonts = ownSubDictionary(ctx, document, resources, PDF_NAME(Font));
    states = ownSubDictionary(ctx, document, resources, PDF_NAME(ExtGState));
  }
  fz_catch(ctx) { failed = true; }
  if (failed) formatError("Page " + std::to_string(pageNumber) + " could not be edited (" + fz_caught_message(ctx) + ")");

  // Names are chosen once the page has its own dictionaries, so an existing QmText on this page
  // yields QmText1 instead of being overwritten.
  const std::string fontName = freeName(ctx, fonts, "QmText");
  const std::string stateName = freeName(ctx, states, "QmHidden");
  std::vector<LayerLine> placed = lines;
  for (LayerLine& line : placed) {
    // Lines come relative to the visible box; adding its lower left corner gives page coordinates,
    // so with a CropBox starting at (36, 36) x = 10 becomes 46.
    line.x += box.x0;
    line.y += box.y0;
  }
  const std::string layer = layerContent(placed, size, stateName, fontName);
  pdf_obj* opening = nullptr;
  pdf_obj* closing = nullptr;
  fz_var(opening);
  fz_var(closing);
  fz_try(ctx) {
    pdf_dict_puts(ctx, fonts, fontName.c_str(), state_->fontObject);
    pdf_dict_puts(ctx, states, stateName.c_str(), state_->stateObject);
    opening = newStream(ctx, document, "q\n");
    // `closing` holds the layer, which begins with the Q matching the "q" of `opening`.
    closing = newStream(ctx, document, layer);
    // The page's Contents becomes [q, old streams..., Q q text Q].
    wrapContents(ctx, document, page, opening, closing);
  }
  fz_always(ctx) {
    // The Contents array holds its own references, so the local ones are dropped here on success
    // and failure.
    pdf_drop_obj(ctx, opening);
    pdf_drop_obj(ctx, closing);
  }
  fz_catch(ctx) { failed = true; }
  if (failed) formatError("Page " + std::to_string(pageNumber) + " could not be edited (" + fz_caught_message(ctx) + ")");
}

std::string EditablePdf::save() {
  fz_context* ctx = state_->context.get();
  fz_buffer* buffer = nullptr;
  fz_output* output = nullptr;
  std::string bytes;
  bool failed = false;
  fz_var(buffer);
  fz_var(output);
  fz_try(ctx) {
    // Starts with room for the original size plus an eighth, so 8,000,000 bytes gives 9,000,000,
    // leaving space for the added layers.
    buffer = fz_new_buffer(ctx, state_->bytes.size() + state_->bytes.size() / 8);
    output = fz_new_output_with_buffer(ctx, buffer);
    // The whole file is written again: MuPDF cannot append to a buffer. PDF_ENCRYPT_KEEP
    // encrypts it with the original's key, so an encrypted PDF stays encrypted.
    pdf_write_options options = pdf_default_write_options;
    options.do_encrypt = PDF_ENCRYPT_KEEP;
    pdf_write_document(ctx, state_->document, output, &options);
    // Closing flushes the output into the buffer before its storage is read below.
    fz_close_output(ctx, output);
  }
  fz_always(ctx) { fz_drop_output(ctx, output); }
  fz_catch(ctx) { failed = true; }
  if (failed) {
    // Dropped here only on failure; on success the buffer is read first.
    fz_drop_buffer(ctx, buffer);
    formatError(std::string("Could not save the PDF (") + fz_caught_message(ctx) + ")");
  }
  unsigned char* data = nullptr;
  const size_t length = fz_buffer_storage(ctx, buffer, &data);
  // The data is copied into the string before the buffer holding it is released.
  bytes.assign(reinterpret_cast<const char*>(data), length);
  fz_drop_buffer(ctx, buffer);
  return bytes;
}

}  // namespace quillmark::pdfedit
