/*
 * Builds the font objects of an exported PDF inside a throwaway MuPDF document, then turns each of
 * that document's objects into printed dictionary text plus stream bytes. buildFontObjects creates
 * the document and has addFonts put in one Type1 dictionary per weight and, for each weight given
 * a font file, an embedded CID font under the Unicode resource name. It then adds the resources
 * dictionary as an object of its own and serializes every object from 1 up to the cross-reference
 * length. serialize deflates streams that have no filter through deflateInto and resets /Length to
 * the stored size. Any MuPDF error is caught once in buildFontObjects and becomes a util::Error of
 * kind Io; the scratch document is dropped either way.
 */
#include "core/results/pdf_font_objects.hpp"

#include "core/util/error.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <zlib.h>

namespace quillmark::results {
namespace {

// The dictionary names a base-14 font only, with no widths or font file, and declares
// WinAnsiEncoding, so the single bytes PdfFonts::drawText writes for standard-font runs are read
// as Windows-1252 characters.
pdf_obj* standardFontObject(fz_context* context, pdf_document* document, const char* name) {
  pdf_obj* font = pdf_new_dict(context, document, 4);
  pdf_dict_put(context, font, PDF_NAME(Type), PDF_NAME(Font));
  pdf_dict_put(context, font, PDF_NAME(Subtype), PDF_NAME(Type1));
  pdf_dict_put_name(context, font, PDF_NAME(BaseFont), name);
  pdf_dict_put(context, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
  return font;
}

void addFonts(fz_context* context, pdf_document* document, pdf_obj* fontsDict, const PdfFonts& fonts,
              const std::string (&files)[2]) {
  // Weight 0 is Regular and 1 is Bold, matching FontWeight's values, so the cast and the index
  // into `files` refer to the same weight.
  for (int weight = 0; weight < 2; ++weight) {
    const auto which = static_cast<FontWeight>(weight);
    // pdf_add_object_drop gives the new dictionary its own object number, and the reference it
    // returns is handed to fontsDict under the standard resource name.
    pdf_obj* font = pdf_add_object_drop(context, document,
                                        standardFontObject(context, document, fonts.standardName(which)));
    pdf_dict_puts_drop(context, fontsDict, standardFontResource(which).c_str(), font);
    // An empty path means the text never needed the Unicode font of this weight, so that weight
    // gets only its standard font.
    if (files[weight].empty()) continue;
    // The file is loaded before fz_try, so a failure here goes straight to buildFontObjects'
    // handler while this function holds nothing it must release.
    fz_font* loaded = fz_new_font_from_file(context, nullptr, files[weight].c_str(), 0, 0);
    fz_try(context) {
      pdf_dict_puts_drop(context, fontsDict, unicodeFontResource(which).c_str(),
                         pdf_add_cid_font(context, document, loaded));
    }
    // The loaded font is dropped on success and on failure alike; fz_rethrow then passes any error
    // on to buildFontObjects.
    fz_always(context) { fz_drop_font(context, loaded); }
    fz_catch(context) { fz_rethrow(context); }
  }
}

// Prints the object in compact form into a growing buffer and copies the bytes into a std::string
// the caller owns.
std::string printed(fz_context* context, pdf_obj* object) {
  fz_buffer* buffer = fz_new_buffer(context, 256);
  fz_output* output = nullptr;
  std::string text;
  // fz_var keeps `output` reliable in fz_always after MuPDF jumps out of the try block; it is
  // still null there if creating the output failed.
  fz_var(output);
  fz_try(context) {
    output = fz_new_output_with_buffer(context, buffer);
    pdf_print_obj(context, output, object, 1, 0);
    // Closing flushes everything written into the buffer before its storage is read.
    fz_close_output(context, output);
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(context, buffer, &data);
    text.assign(reinterpret_cast<const char*>(data), length);
  }
  fz_always(context) {
    fz_drop_output(context, output);
    fz_drop_buffer(context, buffer);
  }
  fz_catch(context) { fz_rethrow(context); }
  return text;
}

// The object as it will be written: a stream without a filter is deflated on the way.
SerializedObject serialize(fz_context* context, pdf_document* document, int number) {
  // The object keeps its scratch-document number, so it can be written under that same number in
  // the exported file.
  SerializedObject result{number, "", std::nullopt};
  pdf_obj* object = pdf_load_object(context, document, number);
  pdf_obj* copy = nullptr;
  fz_buffer* raw = nullptr;
  fz_var(copy);
  fz_var(raw);
  fz_try(context) {
    // pdf_load_raw_stream_number returns the bytes as stored, without undoing any filter, so a
    // stream that already has a /Filter keeps both its filter and its bytes.
    if (pdf_obj_num_is_stream(context, document, number)) {
      raw = pdf_load_raw_stream_number(context, document, number);
      unsigned char* data = nullptr;
      const size_t length = fz_buffer_storage(context, raw, &data);
      std::string bytes(reinterpret_cast<const char*>(data), length);
      // The dictionary is copied so that adding /Filter and /Length leaves the scratch document's
      // object untouched.
      copy = pdf_copy_dict(context, object);
      std::string packed;
      // When zlib fails, the raw bytes stay and no /Filter is added, so the dictionary still
      // matches the bytes that are written.
      if (!pdf_dict_get(context, copy, PDF_NAME(Filter)) && deflateInto(bytes, packed)) {
        bytes.swap(packed);
        pdf_dict_put(context, copy, PDF_NAME(Filter), PDF_NAME(FlateDecode));
      }
      // /Length comes from the final bytes: 10000 raw bytes deflated to 3000 give /Length 3000.
      pdf_dict_put_int(context, copy, PDF_NAME(Length), static_cast<int64_t>(bytes.size()));
      result.dictionary = printed(context, copy);
      result.stream = std::move(bytes);
    } else {
      result.dictionary = printed(context, object);
    }
  }
  fz_always(context) {
    fz_drop_buffer(context, raw);
    pdf_drop_obj(context, copy);
    pdf_drop_obj(context, object);
  }
  fz_catch(context) { fz_rethrow(context); }
  return result;
}

}  // namespace

// compressBound is zlib's worst-case output size for this input, so compress2 has room in one
// call; `out` is then cut to the length compress2 reports back through `length`.
bool deflateInto(const std::string& bytes, std::string& out) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  out.assign(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    return false;
  }
  out.resize(length);
  return true;
}

FontObjects buildFontObjects(fz_context* context, const PdfFonts& fonts, const std::string& unicodeRegular,
                             const std::string& unicodeBold) {
  // Indexed by weight as addFonts expects: 0 regular, 1 bold.
  const std::string files[2] = {unicodeRegular, unicodeBold};
  FontObjects result;
  pdf_document* document = nullptr;
  pdf_obj* resources = nullptr;
  std::string error;
  fz_var(document);
  fz_var(resources);
  fz_try(context) {
    document = pdf_create_document(context);
    resources = pdf_new_dict(context, document, 1);
    addFonts(context, document, pdf_dict_put_dict(context, resources, PDF_NAME(Font), 4), fonts, files);
    // pdf_add_object gives the resources dictionary its own number, which text pages use to refer
    // to it.
    pdf_obj* reference = pdf_add_object(context, document, resources);
    result.resources = pdf_to_num(context, reference);
    pdf_drop_obj(context, reference);
    // Object 0 is the head of the free list, so serialization starts at 1 and hands over every
    // object the scratch document holds, including those pdf_add_cid_font created.
    const int count = pdf_xref_len(context, document);
    for (int number = 1; number < count; ++number) {
      result.objects.push_back(serialize(context, document, number));
    }
  }
  fz_always(context) {
    pdf_drop_obj(context, resources);
    pdf_drop_document(context, document);
  }
  // The message is only copied here; the C++ exception is thrown after the MuPDF handler has
  // finished, with cleanup already done.
  fz_catch(context) { error = fz_caught_message(context); }
  if (!error.empty()) throw util::Error(util::ErrorKind::Io, "Could not prepare the PDF's fonts: " + error);
  return result;
}

}  // namespace quillmark::results
