#pragma once
// Clean-up text in the character set of the standard font Helvetica with WinAnsi encoding, the
// only text a written-back layer carries: typographic quotes, dashes and the ellipsis in their
// plain forms, everything the encoding cannot show as "?".

#include <string>
#include <string_view>

namespace quillmark::pdfedit {

// UTF-8 text as WinAnsi bytes. ‘ ’ ‚ ′ become ', “ ” „ ″ become ", the en and em dashes "-",
// the ellipsis "...", a no-break space and a tab a space; "\n", "\r\n" and "\r" become "\n".
// Every other character WinAnsi cannot encode (controls, U+007F to U+009F, Greek, bytes that
// are not UTF-8) becomes "?", so no line is ever lost to one character.
std::string foldToWinAnsi(std::string_view utf8);

// The Unicode character a WinAnsi byte shows (U+FFFD for the five unused codes).
char32_t winAnsiCharacter(unsigned char byte);

}  // namespace quillmark::pdfedit
