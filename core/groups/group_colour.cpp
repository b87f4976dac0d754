/*
 * Picks group colours. colourOf returns a group's own colour or the palette entry its id's idHash
 * selects. newGroupColour counts the palette entries existing groups show and gives the least used
 * one.
 */
#include "core/groups/group_colour.hpp"

#include "core/util/utf8.hpp"

#include <algorithm>
#include <cctype>

namespace quillmark::groups {
namespace {

constexpr std::uint32_t kHashFactor = 31;
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kHighSurrogateBase = 0xD800;
constexpr char32_t kLowSurrogateBase = 0xDC00;
constexpr unsigned kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = 0x3FF;

// Compares case-insensitively and only at equal length, so "#e5484d" matches "#E5484D".
bool sameColour(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// The palette index a group shows, or none for a custom colour.
std::optional<std::size_t> paletteIndexOf(const LibraryGroup& group) {
  // Goes through colourOf, so a group without its own colour counts under the palette entry its id
  // hashes to.
  const std::string colour = colourOf(group);
  for (std::size_t index = 0; index < kGroupPalette.size(); ++index) {
    if (sameColour(colour, kGroupPalette[index])) return index;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t idHash(std::string_view id) {
  std::uint32_t hash = 0;
  const auto add = [&hash](char32_t unit) { hash = hash * kHashFactor + static_cast<std::uint32_t>(unit); };
  for (std::size_t position = 0; position < id.size();) {
    char32_t code = util::nextCodePoint(id, position);
    if (code == util::kInvalidCodePoint) code = kReplacementCharacter;
    // Below U+10000 a code point is one UTF-16 unit; above, it splits into a surrogate pair, so
    // U+1F600 adds 0xD83D then 0xDE00.
    if (code < kFirstSupplementary) {
      add(code);
      continue;
    }
    const char32_t offset = code - kFirstSupplementary;
    add(kHighSurrogateBase + (offset >> kSurrogateBits));
    add(kLowSurrogateBase + (offset & kSurrogateMask));
  }
  return hash;
}

std::string colourOf(const LibraryGroup& group) {
  if (group.color && !group.color->empty()) return *group.color;
  return std::string(kGroupPalette[idHash(group.id) % kGroupPalette.size()]);
}

std::string newGroupColour(const std::vector<LibraryGroup>& groups) {
  std::array<std::size_t, kGroupPalette.size()> counts{};
  for (const auto& group : groups) {
    if (const auto index = paletteIndexOf(group)) ++counts[*index];
  }
  // min_element returns the first of equal minima, giving the earliest entry on ties; with no
  // groups that is index 0.
  const auto fewest = std::min_element(counts.begin(), counts.end());
  return std::string(kGroupPalette[static_cast<std::size_t>(fewest - counts.begin())]);
}

}  // namespace quillmark::groups
