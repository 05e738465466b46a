/*
 * Exercises single sequences, the list that owns them, the fast list used for concatenation, and
 * the search for stop codons. A sequence holds a nucleotide text and a translated text, and its
 * state decides which of them GetSeqData returns, so many tests switch the state and compare the
 * current text. The list tests cover joining by name or by order, packing, padding and the own
 * file format. The fast list is held to the plain list's results, but its texts are compared only
 * after Finalize has assembled them.
 */
#include "data/sequence.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/string_list.h"
#include "data/sequence_list.h"

namespace zova {
namespace {

// Sets the name and the raw text only. A test that translates must give a code table to the
// sequence or to the list that holds it.
std::unique_ptr<TSequence> Seq(const std::string& Name, const std::string& Data) {
  auto s = std::make_unique<TSequence>();
  s->SeqName = Name;
  s->RawData = Data;
  return s;
}

std::unique_ptr<TSequenceList> List(const std::vector<std::pair<std::string, std::string>>& Rows) {
  auto list = std::make_unique<TSequenceList>();
  for (const auto& [name, data] : Rows) list->Add(Seq(name, data));
  return list;
}

// Reads the current view of each row, so after a translation these are protein texts rather than
// bases.
std::vector<std::string> Texts(const TSequenceList& List) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < List.Count(); ++i) r.push_back(List.GetItems(i)->GetSeqData());
  return r;
}

std::vector<std::string> Lines(const TStringList& L) { return L.ToVector(); }

// ---- TSequence ----

TEST(Sequence, CodonTranslation) {
  TSequence s;
  s.CodeTable = GetStandardGeneticCode();
  // Lower case and U read like T. Three gaps make a gap, but a codon that mixes gaps with bases,
  // holds an unknown letter or is shorter than three gives '?'.
  const struct {
    const char* Codon;
    char Amino;
  } cases[] = {{"TTT", 'F'}, {"ttu", 'F'}, {"ATG", 'M'}, {"TAA", '*'}, {"GGG", 'G'}, {"---", '-'},
               {"A-G", '?'}, {"NNN", '?'}, {"AXG", '?'}, {"--A", '?'}, {"AT", '?'}};
  for (const auto& c : cases) EXPECT_EQ(s.GetAA(c.Codon), c.Amino) << c.Codon;
  // Without a code table both the lookup and the translation throw. The failed translation must
  // leave the state alone, or GetSeqData would switch to a protein text that was never made.
  TSequence noTable;
  EXPECT_THROW(noTable.GetAA("TTT"), EZovaError);
  noTable.RawData = "ATG";
  EXPECT_THROW(noTable.Translate(), EZovaError);
  EXPECT_FALSE(noTable.IsTranslated);
}

// Translation under every NCBI table equals Biopython's translation of the 64
// codons (fixture generated once from Bio.Seq.translate).
TEST(Sequence, TranslationEqualsNcbiTablesForEveryCodon) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/data/ncbi_translations.tsv");
  ASSERT_TRUE(in.good());
  const std::string shipped = std::string(ZOVA_SOURCE_DIR) + "/Private/Ini/ZCodetables.ini";
  // Table id -> the letters the shipped file gives under the table's first name.
  std::ifstream tablesIn(std::string(ZOVA_TEST_DATA_DIR) + "/data/ncbi_codon_tables.tsv");
  std::map<int, std::string> firstName;
  std::string line;
  while (std::getline(tablesIn, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string id, names;
    std::getline(ss, id, '\t');
    std::getline(ss, names, '\t');
    // The column may list several names separated by bars, and the first one counts. Without a
    // bar, find gives npos and substr keeps the whole column. Blanks then become underscores,
    // because the result serves as the key into the shipped tables.
    std::string name = names.substr(0, names.find('|'));
    for (char& c : name)
      if (c == ' ') c = '_';
    firstName[std::stoi(id)] = name;
  }
  std::map<std::string, std::string> shippedTables;
  for (int32_t i = 0; i < GetNoOfDefaultCodeTables(shipped); ++i)
    shippedTables[GetDefaultCodeTableName(i, shipped)] = GetDefaultCodeTable(i, shipped);

  int tablesChecked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string id, dna, protein;
    std::getline(ss, id, '\t');
    std::getline(ss, dna, '\t');
    std::getline(ss, protein, '\t');
    // 64 codons of three bases make 192 letters.
    ASSERT_EQ(dna.size(), 192u);
    // Checked first because the operator[] below would insert an empty table for an unknown name,
    // and the failure would then look like a wrong translation.
    ASSERT_TRUE(shippedTables.count(firstName.at(std::stoi(id)))) << id;
    TSequence s;
    s.CodeTable = shippedTables[firstName.at(std::stoi(id))];
    s.RawData = dna;
    s.Translate();
    EXPECT_EQ(s.TranslatedData, protein) << "NCBI table " << id;
    // Lower case and U read the same.
    std::string rna = dna;
    // The shift to lower case relies on the fixture holding upper-case letters only; T is the one
    // letter that is replaced, by u.
    for (char& c : rna) c = (c == 'T') ? 'u' : static_cast<char>(c - 'A' + 'a');
    // The sequence returns to the nucleotide state before its raw text is replaced and translated
    // again.
    s.IsTranslated = false;
    s.RawData = rna;
    s.Translate();
    EXPECT_EQ(s.TranslatedData, protein) << "NCBI table " << id << " (rna)";
    ++tablesChecked;
  }
  // An empty or truncated fixture would let the loop pass without checking anything, so a minimum
  // number of tables is required.
  EXPECT_GE(tablesChecked, 20);
}

TEST(Sequence, TranslateAndUntranslate) {
  TSequence s;
  s.CodeTable = GetStandardGeneticCode();
  // Ten bases give three codons. The spare C has no place in the protein but must survive in
  // RawData through Translate and Untranslate.
  s.RawData = "ATGAAATGA";  // plus one trailing base below
  s.RawData += "C";
  s.Translate();
  EXPECT_TRUE(s.IsTranslated);
  EXPECT_EQ(s.GetSeqData(), "MK*");
  EXPECT_EQ(s.GetNoOfSites(), 3);
  s.Untranslate();
  EXPECT_FALSE(s.IsTranslated);
  EXPECT_EQ(s.RawData, "ATGAAATGAC");
  EXPECT_EQ(s.TranslatedData, "MK*");  // kept

  // Gap edits in the protein view move the nucleotide gaps.
  const struct {
    const char* Protein;
    const char* Nucleotides;
  } cases[] = {{"M-K", "ATG---AAA"}, {"MK", "ATGAAA"}, {"M--K", "ATG------AAA"}, {"-MK", "---ATGAAA"}};
  // The caller's buffer starts with old text, which must not leak into the rebuilt nucleotides.
  std::string builder = "leftover";
  for (const auto& c : cases) {
    s.RawData = "ATG---AAA";
    s.Translate();
    EXPECT_EQ(s.TranslatedData, "M-K");
    // The edit goes to the protein text, since that is the current view. Untranslate then deals
    // the codons ATG and AAA out to the letters in order and writes "---" for each gap: "-MK"
    // gives "---ATGAAA", and the gap that used to stand between the codons is gone.
    s.SetSeqData(c.Protein);
    s.Untranslate(builder);
    EXPECT_EQ(s.RawData, c.Nucleotides) << c.Protein;
  }
}

TEST(Sequence, SitesAndTexts) {
  TSequence s;
  s.RawData = "ACGT";
  EXPECT_EQ(s.GetBase(1), 'A');
  EXPECT_EQ(s.GetBase(4), 'T');
  s.SetBase(2, 'N');
  EXPECT_EQ(s.RawData, "ANGT");
  // Sites count from 1, so 0 and length + 1 are the nearest positions outside and must throw.
  EXPECT_THROW(s.GetBase(0), EZovaError);
  EXPECT_THROW(s.GetBase(5), EZovaError);
  EXPECT_THROW(s.SetBase(5, 'A'), EZovaError);
  s.SetSeqDataLength(2);
  EXPECT_EQ(s.RawData, "AN");
  // Only the new length is checked; what the added site holds is left open.
  s.SetSeqDataLength(3);
  EXPECT_EQ(s.RawData.size(), 3u);

  TSequence t;
  t.RawData = "ACGTN-?";
  EXPECT_EQ(t.ReverseCompliment(), "?-NACGT");
  t.RawData = "bdhv";
  // B pairs with V and D with H, and the result is in upper case.
  EXPECT_EQ(t.Compliment(1, 4), "VHDB");
  t.RawData = "X";
  // X turns into '?' here, while TSequenceFactory::ReverseComplement keeps it, so the two are not
  // interchangeable.
  EXPECT_EQ(t.Compliment(1, 1), "?");
  t.RawData = "acgtuRYKMSWN";
  EXPECT_EQ(t.Compliment(1, 12), "TGCAAYRMKSWN");
  // The arguments are the first and last site, both included: sites 3 and 4 hold "gt", which gives
  // "CA".
  EXPECT_EQ(t.Compliment(3, 4), "CA");
  t.RawData = "acgt";
  EXPECT_EQ(t.Reverse(2, 10), "TGC");  // clipped at the end
  // A first site beyond the last one gives an empty text, not an error.
  EXPECT_EQ(t.Reverse(3, 2), "");
}

TEST(Sequence, AssignCopiesTheCurrentTextAndLabels) {
  TSequence src;
  src.SeqName = "s1";
  src.RawData = "ATGAAA";
  src.CodeTable = GetStandardGeneticCode();
  src.Organism = "Homo sapiens";
  src.SubSpecies = "ssp";
  src.Strain = "K12";
  src.MarkedSite = 4;
  src.Index = 7;
  // Translating first makes "MK" the current text, and that is what Assign stores as the copy's
  // RawData. The bases ATGAAA do not travel along, so the copy cannot be turned back into them.
  src.Translate();
  TSequence dst;
  dst.CodeTable = "keep";
  // The target keeps its own code table; a caller that wants the source's table has to copy it
  // separately.
  dst.Assign(src);
  EXPECT_EQ(dst.RawData, "MK");  // the source's current text
  EXPECT_TRUE(dst.IsTranslated);
  EXPECT_EQ(dst.GetSeqData(), "MK");
  EXPECT_EQ(dst.CodeTable, "keep");
  EXPECT_EQ(dst.SeqName, "s1");
  EXPECT_EQ(dst.Organism, "Homo sapiens");
  EXPECT_EQ(dst.SubSpecies, "ssp");  // labels are not lost in copies
  EXPECT_EQ(dst.Strain, "K12");
  EXPECT_EQ(dst.MarkedSite, 4);
  EXPECT_EQ(dst.Index, 7);
}

// ---- TSequenceList ----

TEST(SequenceList, ItemsAndOwnership) {
  TSequenceList list;
  EXPECT_TRUE(list.IsDNA);
  EXPECT_TRUE(list.IsProteinCoding);
  // An index outside the list gives a null pointer instead of an exception, on an empty list as
  // well, so callers must test the result.
  EXPECT_EQ(list.GetItems(0), nullptr);
  list.Add(Seq("a", "AC"));
  list.Add(Seq("b", "ACGT"));
  EXPECT_EQ(list.GetItems(-1), nullptr);
  EXPECT_EQ(list.GetItems(2), nullptr);
  // The replaced sequence is handed back to the caller, and the new one gets its position as
  // Index.
  auto old = list.SetItems(1, Seq("c", "A"));
  EXPECT_EQ(old->SeqName, "b");
  EXPECT_EQ(list[1]->Index, 1);
  EXPECT_EQ(list.GetMaxNoOfSites(), 2);
  EXPECT_EQ(list.GetMinNoOfSites(), 1);
  // Ownership of the sequences moves to the caller. The list is empty afterwards, and its length
  // queries answer 0.
  auto taken = list.RelinquishSequences();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(list.GetMaxNoOfSites(), 0);
  EXPECT_EQ(list.GetMinNoOfSites(), 0);
  EXPECT_EQ(list.LongestSeqLength(), 0);
}

TEST(SequenceList, NameQueries) {
  // The duplicate check ignores case while the lookup does not: "abc" and "ABC" count as
  // duplicates, yet "abC" is not found.
  auto list = List({{"abc", "A"}, {"ABC", "C"}});
  EXPECT_TRUE(list->HasDuplicateSeqNames());
  EXPECT_EQ(list->IndexOfSeqName("ABC"), 1);
  EXPECT_EQ(list->IndexOfSeqName("abC"), -1);
  EXPECT_FALSE(List({{"x", ""}, {"y", ""}})->HasDuplicateSeqNames());
  EXPECT_FALSE(TSequenceList().HasDuplicateSeqNames());
  EXPECT_FALSE(list->HasGroupNames());
  list->GetItems(1)->GroupName = "g";
  EXPECT_TRUE(list->HasGroupNames());
  EXPECT_TRUE(List({{"1", "---"}, {"2", "A--"}, {"3", "??"}})->HasAtLeast2SeqsWithSitesWithBases());
  EXPECT_FALSE(List({{"1", "---"}, {"2", "A--"}, {"3", "-"}})->HasAtLeast2SeqsWithSitesWithBases());
}

TEST(SequenceList, LooksLikeDNA) {
  // N alone is no evidence for DNA, although a list without sequences passes below.
  EXPECT_FALSE(List({{"a", "NNNN"}})->LooksLikeDNA());
  // These two cases bracket the threshold: 27 of 28 letters, about 96.4 percent, is too few, and
  // 28 of 29, about 96.6 percent, is enough.
  EXPECT_FALSE(List({{"a", std::string(27, 'A') + "E"}})->LooksLikeDNA());
  EXPECT_TRUE(List({{"a", std::string(28, 'A') + "E"}})->LooksLikeDNA());
  // Lower case is accepted, and neither '-' nor '?' counts against DNA.
  EXPECT_TRUE(List({{"a", "ACGT"}, {"b", "ac-?"}})->LooksLikeDNA());
  EXPECT_TRUE(TSequenceList().LooksLikeDNA());
  EXPECT_FALSE(List({{"a", "MKLVPEQ"}})->LooksLikeDNA());
}

TEST(SequenceList, DataTypeString) {
  TSequenceList list;
  EXPECT_EQ(list.DataTypeString(), "dna");
  list.IsDNA = false;
  EXPECT_EQ(list.DataTypeString(), "dna");  // protein-coding
  // The answer is "protein" only with both flags off; a list that is protein-coding is still
  // reported as "dna".
  list.IsProteinCoding = false;
  EXPECT_EQ(list.DataTypeString(), "protein");
}

TEST(SequenceList, AssignAndAddSequences) {
  auto src = List({{"a", "ACGT"}, {"b", "AC"}});
  src->Title = "T";
  src->CodeTable = GetVertebrateMtGeneticCode();
  src->IsDNA = false;
  TSequenceList dst;
  dst.Add(Seq("old", "A"));
  // Assign replaces the rows, so "old" disappears.
  dst.Assign(*src);
  EXPECT_EQ(Texts(dst), (std::vector<std::string>{"ACGT", "AC"}));
  EXPECT_EQ(dst.Title, "T");
  EXPECT_FALSE(dst.IsDNA);
  EXPECT_EQ(dst.CodeTable, GetVertebrateMtGeneticCode());
  // Copies, not shared sequences.
  src->GetItems(0)->RawData = "X";
  EXPECT_EQ(dst.GetItems(0)->RawData, "ACGT");

  // An empty source leaves the target as it is.
  TSequenceList empty;
  empty.Title = "none";
  dst.Assign(empty);
  EXPECT_EQ(dst.Count(), 2);
  EXPECT_EQ(dst.Title, "T");

  // The code table comes along only for protein-coding data.
  src->IsProteinCoding = false;
  TSequenceList other;
  other.CodeTable = "mine";
  other.Assign(*src);
  EXPECT_EQ(other.CodeTable, "mine");

  // Rows are added as they come, without matching names, so "a" and "b" now occur twice. The third
  // row is "X" because the source was edited after the first copy.
  dst.AddSequences(*src);
  EXPECT_EQ(dst.Count(), 4);
  EXPECT_EQ(dst.GetItems(2)->RawData, "X");
}

TEST(SequenceList, AppendSequencesByName) {
  auto list = List({{"a", "AAAAA"}, {"b", "CCCCC"}});
  auto more = List({{"b", "GGG"}, {"new", "ACG"}});
  EXPECT_TRUE(list->AppendSequences(*more, '?', false));
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"AAAAA???", "CCCCCGGG", "?????ACG"}));
  EXPECT_EQ(list->GetItems(2)->Index, 2);

  // Appending to an empty list copies the rows.
  TSequenceList empty;
  EXPECT_TRUE(empty.AppendSequences(*more, '?', false));
  EXPECT_EQ(Texts(empty), (std::vector<std::string>{"GGG", "ACG"}));
}

TEST(SequenceList, AppendSequencesByOrder) {
  auto list = List({{"a", "AA"}, {"b", "CC"}});
  auto mismatchedCount = List({{"a", "T"}});
  // A different number of rows is noticed before anything is changed.
  EXPECT_FALSE(list->AppendSequences(*mismatchedCount, '?', true));
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"AA", "CC"}));
  auto same = List({{"a", "T"}, {"b", "G"}});
  EXPECT_TRUE(list->AppendSequences(*same, '?', true));
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"AAT", "CCG"}));
  // A name mismatch stops there; rows before it are already extended.
  auto mismatch = List({{"a", "1"}, {"x", "2"}});
  // False therefore does not mean that the list is untouched: "a" already ends in 1. A caller that
  // goes on after a failure has to discard the list or restore it.
  EXPECT_FALSE(list->AppendSequences(*mismatch, '?', true));
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"AAT1", "CCG"}));
  // An empty list takes the first alignment whatever its size.
  TSequenceList empty;
  EXPECT_TRUE(empty.AppendSequences(*same, '?', true));
  EXPECT_EQ(Texts(empty), (std::vector<std::string>{"T", "G"}));
}

TEST(SequenceList, PackPolishAndLengthen) {
  auto list = List({{"a", "A-C"}, {"b", "A-"}});
  // A column goes only if no row has a character other than a gap there. Rows may differ in
  // length; a site past the end of a short row does not keep the column.
  list->Pack();
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"AC", "A"}));
  auto gaps = List({{"a", "-A--C-"}, {"b", "--G---"}, {"c", "---"}});
  // Columns 2, 3 and 5 hold A, G and C and stay; 1, 4 and 6 go. Row c reaches only to column 3, so
  // two of its gaps remain.
  gaps->Pack();
  EXPECT_EQ(Texts(*gaps), (std::vector<std::string>{"A-C", "-G-", "--"}));
  auto trailing = List({{"a", "AC--"}, {"b", "----"}, {"c", "A-C"}});
  // Polish strips the gaps at the end of each row separately and leaves inner ones, so a row of
  // gaps becomes empty and the rows end up with different lengths. LengthenShortSeqs evens them
  // out again, up to the longest row, here 3 sites.
  trailing->Polish();
  EXPECT_EQ(Texts(*trailing), (std::vector<std::string>{"AC", "", "A-C"}));
  trailing->LengthenShortSeqs('?');
  EXPECT_EQ(Texts(*trailing), (std::vector<std::string>{"AC?", "???", "A-C"}));
}

TEST(SequenceList, TranslateAndUntranslateTheList) {
  auto list = List({{"a", "ATGAAA---"}, {"b", "ATG---AAAT"}});
  // The sequences carry no table of their own; the list's table is used for them.
  list->CodeTable = GetStandardGeneticCode();
  list->Translate();
  EXPECT_FALSE(list->IsDNA);
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"MK-", "M-K"}));
  list->Translate();  // only in nucleotide state
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"MK-", "M-K"}));
  // Removing the protein gap drops "---" from the bases: ATG and AAA close up, and the
  // untranslated T at the end is kept, giving "ATGAAAT".
  list->GetItems(1)->SetSeqData("MK");
  // A sequence added in the translated state is left as it is.
  list->Add(Seq("c", "A---C"));
  list->Untranslate();
  EXPECT_TRUE(list->IsDNA);
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"ATGAAA---", "ATGAAAT", "A---C"}));
}

TEST(SequenceList, LabelsForTheOwnFormat) {
  // Quotes are removed only as a surrounding pair, and blanks become underscores. A single quote
  // mark stays, and a pair with nothing inside gives an empty label.
  EXPECT_EQ(TSequenceList::FormatLabelForZovaFile("'my seq'"), "my_seq");
  EXPECT_EQ(TSequenceList::FormatLabelForZovaFile("a b c"), "a_b_c");
  EXPECT_EQ(TSequenceList::FormatLabelForZovaFile("'x"), "'x");
  EXPECT_EQ(TSequenceList::FormatLabelForZovaFile("'"), "'");
  EXPECT_EQ(TSequenceList::FormatLabelForZovaFile("''"), "");
}

TEST(SequenceList, SequenceBlockLayout) {
  TStringList lines;
  // The target is cleared first, even when there is no text to lay out.
  lines.Add("stale");
  TSequenceList::FormatSequenceBlock("", lines);
  EXPECT_EQ(lines.Count(), 0);
  TSequenceList::FormatSequenceBlock(std::string(10, 'A'), lines);
  // A blank follows each full group of ten, also at the end of the text.
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"AAAAAAAAAA "}));
  TSequenceList::FormatSequenceBlock(std::string(80, 'A'), lines);
  ASSERT_EQ(lines.Count(), 1);
  // A full line holds 80 letters in eight groups with seven blanks between them, 87 characters in
  // all, and has no blank at its end.
  EXPECT_EQ(lines[0].size(), 87u);
  EXPECT_NE(lines[0].back(), ' ');
  std::string text;
  for (int i = 0; i < 81; ++i) text += static_cast<char>('0' + i % 10);
  TSequenceList::FormatSequenceBlock(text, lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0].substr(0, 22), "0123456789 0123456789 ");
  // The digit at index i is i mod 10, so the 81st letter, which starts the second line, is 0.
  EXPECT_EQ(lines[1], "0");
  TSequenceList::FormatSequenceBlock(std::string(13, 'C'), lines);
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"CCCCCCCCCC CCC"}));
}

TEST(SequenceList, OwnFormatText) {
  auto list = List({{"seq one", "ACGTACGTACGT"}, {"'two'", "ACG"}});
  list->Title = "My data";
  std::vector<std::pair<int32_t, std::string>> calls;
  // The function receives the percentage and a text for each row.
  list->CheckCancelFunc = [&](int32_t p, const std::string& s) {
    calls.emplace_back(p, s);
    return true;  // the answer is not used
  };
  auto out = list->GetZovaSequenceAlignmentFileStrings("Concatenated files", "-", ".", "?");
  // NSites is the length of the longer row, 12. The shorter one is written with its three letters
  // and no padding, and both names go through the label rules, which turn 'two' into #two.
  EXPECT_EQ(Lines(*out), (std::vector<std::string>{"#ZOVA", "!TITLE My data;", "", "!Format", "   NSeqs=2 NSites=12",
                                                   "   DataType=dna Indel=- Identical=. Missing=?;",
                                                   "!DESCRIPTION - Concatenated files;", "", "#seq_one",
                                                   "ACGTACGTAC GT", "", "#two", "ACG"}));
  // The percentage counts the rows finished before the current one: 0 of 2, then 1 of 2. It does
  // not reach 100, and Progress stays at the last value.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, std::string>>{{0, "Assembling alignment..."},
                                                                 {50, "Assembling alignment..."}}));
  EXPECT_EQ(list->Progress, 50);

  TSequenceList empty;
  // An empty list still gets the complete header, with zero counts.
  EXPECT_EQ(empty.GetZovaSequenceAlignmentFileStrings("d", "-", ".", "?")->Get(4), "   NSeqs=0 NSites=0");

  auto pairs = list->ToStringList();
  // Here names keep their quotes and blanks, and the sequence text is not split into groups.
  EXPECT_EQ(Lines(*pairs), (std::vector<std::string>{"seq one", "ACGTACGTACGT", "'two'", "ACG"}));
}

// ---- TFastSequenceList ----

TEST(FastSequenceList, ConcatenatesByName) {
  TFastSequenceList fast;
  auto first = List({{"a", "AAAAA"}, {"b", "CCCCC"}});
  ASSERT_TRUE(fast.AppendSequences(*first, '?', false));
  // PadLength is the width of the alignment so far, which a row that first appears in a later
  // block must be filled up to.
  EXPECT_EQ(fast.PadLength, 5);
  auto second = List({{"b", "GGG"}, {"new", "ACG"}});
  ASSERT_TRUE(fast.AppendSequences(*second, '?', false));
  // Appending writes into the source list: each of its sequences gets the row it went to as Index.
  EXPECT_EQ(second->GetItems(0)->Index, 1);  // the row it joined
  EXPECT_EQ(second->GetItems(1)->Index, 2);
  EXPECT_EQ(fast.IndexOfSeqName("new"), 2);
  EXPECT_EQ(fast.IndexOfSeqName("NEW"), -1);
  // Lengths are known before the texts are assembled and include padding: row a has 5 letters and
  // 3 fill characters.
  EXPECT_EQ(fast.GetSeqLength(0), 8);
  // With three rows, index 3 is outside and gives -1, not an exception.
  EXPECT_EQ(fast.GetSeqLength(3), -1);
  EXPECT_EQ(fast.LongestSeqLength(), 8);
  EXPECT_EQ(fast.PadLength, 8);
  fast.Finalize();
  EXPECT_EQ(Texts(fast), (std::vector<std::string>{"AAAAA???", "CCCCCGGG", "?????ACG"}));

  // More appends after a Finalize extend the texts.
  auto third = List({{"a", "T"}});
  ASSERT_TRUE(fast.AppendSequences(*third, '-', false));
  fast.Finalize();
  EXPECT_EQ(Texts(fast), (std::vector<std::string>{"AAAAA???T", "CCCCCGGG-", "?????ACG-"}));
}

// The fast list gives the same alignment as the plain one.
TEST(FastSequenceList, AgreesWithThePlainList) {
  const std::vector<std::vector<std::pair<std::string, std::string>>> alignments = {
      {{"a", "ACGTA"}, {"b", "ACGTT"}, {"c", "A--TT"}},
      {{"c", "GG"}, {"d", "GA"}},
      {{"e", "TTTT"}, {"a", "CCCC"}, {"b", "AAAA"}},
  };
  TSequenceList plain;
  TFastSequenceList fast;
  for (const auto& rows : alignments) {
    // Each list gets its own set of rows, because the fast list writes Index into its source.
    auto a = List(rows);
    auto b = List(rows);
    ASSERT_TRUE(plain.AppendSequences(*a, '?', false));
    ASSERT_TRUE(fast.AppendSequences(*b, '?', false));
  }
  fast.Finalize();
  EXPECT_EQ(Texts(fast), Texts(plain));
  for (int32_t i = 0; i < plain.Count(); ++i) EXPECT_EQ(fast.GetItems(i)->SeqName, plain.GetItems(i)->SeqName);
}

TEST(FastSequenceList, ConcatenatesByOrder) {
  TFastSequenceList fast;
  // The rows differ in length on purpose: joined by order, "C" takes "GG" directly and becomes
  // "CGG", with no fill character between.
  auto first = List({{"a", "AA"}, {"b", "C"}});
  ASSERT_TRUE(fast.AppendSequences(*first, '?', true));
  auto wrongCount = List({{"a", "T"}});
  EXPECT_FALSE(fast.AppendSequences(*wrongCount, '?', true));
  auto next = List({{"a", "T"}, {"b", "GG"}});
  ASSERT_TRUE(fast.AppendSequences(*next, '?', true));
  auto mismatch = List({{"a", "1"}, {"z", "2"}});
  // The names are compared row by row, so the "1" has already joined row a when z is found not to
  // match b.
  EXPECT_FALSE(fast.AppendSequences(*mismatch, '?', true));
  fast.Finalize();
  EXPECT_EQ(Texts(fast), (std::vector<std::string>{"AAT1", "CGG"}));  // no padding by order
}

TEST(FastSequenceList, DuplicateNamesAreRefused) {
  TFastSequenceList fast;
  auto dup = List({{"a", "A"}, {"a", "C"}});
  try {
    fast.AppendSequences(*dup, '?', false);
    FAIL() << "no exception";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Duplicate hash list entry: a");
  }
  EXPECT_EQ(fast.Count(), 1);  // the first row is kept, nothing half-added
  EXPECT_EQ(fast.GetSeqLength(1), -1);

  TFastSequenceList other;
  // Assign builds the same name lookup and therefore refuses repeated names too.
  EXPECT_THROW(other.Assign(*dup), EZovaError);
}

TEST(FastSequenceList, AssignAndClear) {
  TFastSequenceList fast;
  auto src = List({{"a", "ACG"}, {"b", "AC"}});
  // Assign prepares the name lookup and PadLength as well, so a later append by name finds its
  // rows.
  fast.Assign(*src);
  EXPECT_EQ(fast.PadLength, 3);
  EXPECT_EQ(fast.GetSeqLength(1), 2);
  EXPECT_EQ(fast.IndexOfSeqName("b"), 1);
  auto more = List({{"b", "T"}, {"c", "GG"}});
  ASSERT_TRUE(fast.AppendSequences(*more, '-', false));
  fast.Finalize();
  // Row b had only 2 of 3 sites, and its T joins directly after them: "AC" + "T" makes 3, filled
  // at the end to the width of 5. Only the new row c is filled in front, with three gaps.
  EXPECT_EQ(Texts(fast), (std::vector<std::string>{"ACG--", "ACT--", "---GG"}));
  // Clear must empty the name lookup and the width along with the rows; otherwise the next append
  // would look for rows that are gone.
  fast.Clear();
  EXPECT_EQ(fast.Count(), 0);
  EXPECT_EQ(fast.IndexOfSeqName("a"), -1);
  EXPECT_EQ(fast.LongestSeqLength(), 0);
  EXPECT_EQ(fast.PadLength, 0);
  ASSERT_TRUE(fast.AppendSequences(*src, '-', false));  // no stale rows
  fast.Finalize();
  EXPECT_EQ(Texts(fast), (std::vector<std::string>{"ACG", "AC-"}));
}

// ---- Stop codons in translated sequences ----

TEST(CheckStopCodons, FindsTheFirstStopAnywhere) {
  // Both results start at 0, so the -1 expected below must have been written by the call itself.
  int32_t seqNo = 0, site = 0;
  EXPECT_FALSE(CheckStopCodons(*List({{"a", "MKL"}, {"b", "MK"}}), seqNo, site));
  EXPECT_EQ(seqNo, -1);
  EXPECT_EQ(site, -1);
  EXPECT_TRUE(CheckStopCodons(*List({{"a", "MKL"}, {"b", "MK*LV"}}), seqNo, site));
  // Sequence and site count from 1: the stop is the third letter of the second row.
  EXPECT_EQ(seqNo, 2);
  EXPECT_EQ(site, 3);
  // The last codon and the one before it are examined too.
  EXPECT_TRUE(CheckStopCodons(*List({{"a", "MKL*"}}), seqNo, site));
  EXPECT_EQ(site, 4);
  EXPECT_TRUE(CheckStopCodons(*List({{"a", "MK*L"}}), seqNo, site));
  EXPECT_EQ(site, 3);
  EXPECT_TRUE(CheckStopCodons(*List({{"a", "*"}}), seqNo, site));
  EXPECT_EQ(seqNo, 1);
  EXPECT_EQ(site, 1);
  EXPECT_FALSE(CheckStopCodons(TSequenceList(), seqNo, site));
}

}  // namespace
}  // namespace zova
