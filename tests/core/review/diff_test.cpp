// The compare view's word difference: the bounded LCS walks exactly the path the plain table
// walks (tie order included), and the pairing and joining rules shape what each side shows.

#include "core/review/lcs_steps.hpp"
#include "core/review/word_diff.hpp"

#include <gtest/gtest.h>

#include <random>

namespace quillmark::review {
namespace {

// The whole table and the walk back as the view defines it.
std::vector<Step> plainSteps(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<int>> table(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
    }
  }
  std::vector<Step> steps;
  std::size_t i = n, j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && a[i - 1] == b[j - 1]) {
      steps.push_back(Step::Equal);
      --i;
      --j;
    } else if (j > 0 && (i == 0 || table[i][j - 1] >= table[i - 1][j])) {
      steps.push_back(Step::Insert);
      --j;
    } else {
      steps.push_back(Step::Delete);
      --i;
    }
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

struct SequenceCase {
  const char* name;
  std::size_t leftSize, rightSize;
  std::uint32_t alphabet;  // small alphabets make many ties
};

class LcsAgainstPlainTable : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(LcsAgainstPlainTable, WalksTheSamePath) {
  const SequenceCase& param = GetParam();
  std::mt19937 random(1234);
  std::uniform_int_distribution<std::uint32_t> symbol(0, param.alphabet - 1);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint32_t> a(param.leftSize), b(param.rightSize);
    for (auto& s : a) s = symbol(random);
    for (auto& s : b) s = symbol(random);
    // Share an ending now and then, which is walked without the table.
    if (round % 3 == 0 && !a.empty() && !b.empty()) a.back() = b.back();
    ASSERT_EQ(lcsSteps(a, b), plainSteps(a, b)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LcsAgainstPlainTable,
    ::testing::Values(SequenceCase{"Empty", 0, 5, 3}, SequenceCase{"Tiny", 3, 4, 2},
                      SequenceCase{"OneWordOfBits", 64, 64, 2}, SequenceCase{"AcrossWords", 150, 129, 3},
                      SequenceCase{"ManyBands", 400, 70, 4}, SequenceCase{"WideRows", 37, 700, 5},
                      SequenceCase{"FewTies", 300, 310, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// [-gone-] {+come+} [~old=>new~], equal text as it is.
std::string render(const std::vector<DiffEntry>& entries) {
  std::string out;
  for (const DiffEntry& entry : entries) {
    switch (entry.kind) {
      case DiffKind::Equal: out += entry.left; break;
      case DiffKind::Deleted: out += "[-" + entry.left + "-]"; break;
      case DiffKind::Inserted: out += "{+" + entry.right + "+}"; break;
      case DiffKind::Changed: out += "[~" + entry.left + "=>" + entry.right + "~]"; break;
    }
  }
  return out;
}

struct WordCase {
  const char* name;
  const char* left;
  const char* right;
  const char* shown;
};

class WordDiffShape : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordDiffShape, PairsAndJoins) {
  EXPECT_EQ(render(diffWords(GetParam().left, GetParam().right)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordDiffShape,
    ::testing::Values(
        WordCase{"Same", "one two\nthree", "one two\nthree", "one two\nthree"},
        WordCase{"OneWordChanged", "the quick fox", "the quack fox", "the [~quick=>quack~] fox"},
        // Two stretches: the walk from the end pairs "c" with "x" and leaves "b" and its space unpaired.
        WordCase{"PairsInTheLastStretch", "a b c d", "a x d", "a[- -][-b-] [~c=>x~] d"},
        // Only white space after an unpaired item joins it; white space before it stays apart.
        WordCase{"InsertionAtEnd", "alpha", "alpha beta", "alpha{+ +}{+beta+}"},
        WordCase{"LineBreakBecomesSpace", "one\ntwo", "one two", "one[~\n=> ~]two"},
        // With ties the walk from the end keeps the later copy of a repeated word.
        WordCase{"RepeatedWordKeepsTheLast", "the the end", "the end", "[-the -]the end"},
        WordCase{"EverythingNew", "", "new text", "{+new +}{+text+}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordDiff, JoinsTheDeletionsWhiteSpaceAfterIt) {
  const auto entries = diffWords("keep one two end", "keep end");
  EXPECT_EQ(render(entries), "keep[- -][-one -][-two-] end");
  // "one" and the space after it are one marked stretch on the left, placed where it was.
  EXPECT_EQ(entries[2].left, "one ");
  EXPECT_EQ(entries[2].leftRange, (TextRange{5, 4}));
  EXPECT_EQ(entries[2].rightRange, (TextRange{4, 0}));
}

TEST(WordDiff, PairedWordsCarryTheirDifferingCharacters) {
  const auto entries = diffWords("Harrington", "Hamngton");
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].kind, DiffKind::Changed);
  EXPECT_EQ(entries[0].leftChars, (std::vector<CharRun>{{"Ha", false}, {"rri", true}, {"ngton", false}}));
  EXPECT_EQ(entries[0].rightChars, (std::vector<CharRun>{{"Ha", false}, {"m", true}, {"ngton", false}}));
}

TEST(WordDiff, RangesCountUtf16UnitsAsTheInterfaceDoes) {
  // "𝔄" is two UTF-16 units and four bytes; "é" one unit and two bytes.
  const auto json = diffToJson(diffWords("𝔄 café old", "𝔄 café new"), false);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["kind"], "changed");
  EXPECT_EQ(json[0]["left"]["start"], 8);
  EXPECT_EQ(json[0]["left"]["length"], 3);
  EXPECT_EQ(json[0]["right"]["text"], "new");
}

TEST(WordDiff, TwoLongPagesWithScatteredChanges) {
  // The size the editor must handle at once: 10,000 words a side.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> word(0, 3000);
  std::string left, right;
  int changes = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string w = "w" + std::to_string(word(random));
    left += w + (i % 12 == 11 ? "\n" : " ");
    const bool change = i % 97 == 0;
    changes += change;
    right += (change ? "x" + w : w) + (i % 12 == 11 ? "\n" : " ");
  }
  const auto entries = diffWords(left, right);
  int changed = 0;
  for (const DiffEntry& entry : entries) changed += entry.kind == DiffKind::Changed;
  EXPECT_EQ(changed, changes);
}

}  // namespace
}  // namespace quillmark::review
