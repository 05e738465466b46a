/*
 * Reads small mutation texts with TLexMutations and checks the reference sequence, the domain
 * table and the mutation list that result. A shared helper runs the reading steps in their fixed
 * order, and the tests either inspect the reader it returns or compare the message of a faulty
 * text through ErrorOf. Most texts start with the same three header lines, so the line numbers in
 * the expected messages depend on that header. The exclusion of mutation kinds is tested on a
 * TMutationInfo alone, without a reader.
 */
#include "formats/mutation_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/domain_info.h"
#include "formats/own_format_test_support.h"

namespace zova {
namespace {

using own_format_test::ErrorOf;
using own_format_test::KeywordFile;

// Keywords and text are set before anything is read, and the header is read before the data
// because it states the data type by which bases are judged.
std::unique_ptr<TLexMutations> ReadMutations(const std::string& Text) {
  auto r = std::make_unique<TLexMutations>();
  r->SetKeywords(KeywordFile());
  r->SetDataFromText(Text);
  r->ReadHeader();
  r->ReadData();
  return r;
}

const std::string MutationHeader = "#zova\n!Title Mutations;\n!Format DataType=DNA;\n";

TEST(MutationReader, ReferenceGenesAndMutations) {
  auto r = ReadMutations(MutationHeader +
                         "!Gene=g1 Property=Coding CodonStart=2;\nACGTAC [note] GT\n"
                         "!Domain=spacer Property=Noncoding;\nTTT\n"
                         "#snp site=3 change=T;\n"
                         "#Deletion [a comment] site=5 length=2;\n"
                         "#insertion site=11 length=1;\n"
                         "#polymorphism site=1 change=R;\n");
  // The bracketed note and the blanks drop out, so the gene gives 8 bases, the spacer adds 3, and
  // the reference has 11 sites.
  EXPECT_EQ(r->GetSequence(0), "ACGTACGTTTT");
  EXPECT_EQ(r->FNoOfSites, 11);
  EXPECT_EQ(ErrorOf([&] { r->GetSequence(1); }), "Index overrun in TLexMutations.");

  ASSERT_EQ(r->GetNoOfDomains(), 2);
  const TDomainInfo* gene = r->FAllDomainInfo->GetDomainInfo(0);
  EXPECT_EQ(gene->GeneName, "g1");
  EXPECT_EQ(gene->FromSite, 0);
  EXPECT_EQ(gene->ToSite, 7);
  EXPECT_TRUE(gene->IsCoding);
  // "CodonStart=2" is the second site of the gene, stored 0-based.
  EXPECT_EQ(gene->CodonStart, 1);
  const TDomainInfo* spacer = r->FAllDomainInfo->GetDomainInfo(1);
  EXPECT_EQ(spacer->FromSite, 8);
  EXPECT_EQ(spacer->ToSite, 10);
  EXPECT_EQ(r->FSiteDomainMark->GetDomainMark(9), spacer);
  // Only the last five entries are compared, so whatever is listed before them does not matter.
  // The texts count sites from 1, while FromSite and ToSite count from 0.
  const std::vector<std::string> info(r->FInfo.end() - 5, r->FInfo.end());
  EXPECT_EQ(info, (std::vector<std::string>{"Domain : g1 data", " From  : 1 to 8", " Coding with codon start at 2",
                                            "Domain : spacer", " From  : 9 to 11"}));

  const auto& m = r->GetMutations();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_TRUE(m[0]->IsPolymorphism);
  // Site keeps the 1-based number of the file, unlike the domain limits above.
  EXPECT_EQ(m[0]->Site, 3);
  EXPECT_EQ(m[0]->Change, "T");
  EXPECT_TRUE(m[1]->IsDeletion);
  EXPECT_FALSE(m[1]->IsPolymorphism);
  EXPECT_EQ(m[1]->Length, 2);
  EXPECT_TRUE(m[2]->IsInsertion);
  // Site 11 equals the length of the reference, so the last site is still in range.
  EXPECT_EQ(m[2]->Site, 11);
  EXPECT_EQ(m[3]->Change, "R");
  EXPECT_EQ(r->TakeMutations().size(), 4u);
}

TEST(MutationReader, KindsExcludeEachOther) {
  TMutationInfo info;
  info.SetIsPolymorphism(true);
  info.SetIsDeletion(true);
  EXPECT_TRUE(info.IsDeletion);
  EXPECT_FALSE(info.IsPolymorphism);
  // Clearing the insertion flag, which was not set, also clears the deletion flag set before it.
  info.SetIsInsertion(false);
  EXPECT_FALSE(info.IsDeletion || info.IsInsertion || info.IsPolymorphism);
}

TEST(MutationReader, FaultsNameTheLine) {
  const std::string ref = "!Gene=g;\nACGT\n";
  struct TCase {
    std::string Text;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {MutationHeader + ref, "Unexpected end of file in the reference sequence (in line 5)"},
      {MutationHeader + ref + "#snp site=5 change=A;\n", "Invalid site no: 5 (in line 6)"},
      {MutationHeader + ref + "#snp site=0 change=A;\n", "Invalid site no: 0 (in line 6)"},
      {MutationHeader + ref + "#snp site=2 change=AX;\n", "Invalid base found: AX (in line 6)"},
      {MutationHeader + ref + "#snp site=2 length=1;\n", "Invalid entry (in line 6)"},
      {MutationHeader + ref + "#deletion site=2 length=0;\n", "Zero length insertions/deletions are not allowed (in line 6)"},
      {MutationHeader + ref + "#inversion site=2;\n", "Unknown directive : inversion (in line 6)"},
      {MutationHeader + ref + "#snp site=2 change=A\n#snp site=3 change=C;\n",
       " all mutation statements should end with a semicolon. (in line 7)"},
      {MutationHeader + "!Gene=g;\nAC.T\n#snp site=1 change=A;\n", "Invalid base :. (in line 5)"},
      {MutationHeader + "!Gene=g;\nACxT\n#snp site=1 change=A;\n", "Invalid base found: x (in line 5)"},
      {MutationHeader + "!Gene=g;\n#snp site=1 change=A;\n", "Reference sequence is of length zero. (in line 5)"},
      {MutationHeader + "!Label=g;\nACGT\n", "All data command statements in sequence data files must begin with gene, "
                                     "domain or mark commands (in line 4)"},
      {"#zova\n!Title t;\n!Format DataType=DNA NSeqs=1;\n", "Invalid statement in format (in line 3)"},
      {"#zova\n!Title t;\n!Format DataType=DNA MatchChar=.;\n", "Invalid statement in format (in line 3)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorOf([&] { ReadMutations(c.Text); }), c.Message) << c.Text;
}

TEST(MutationReader, ProteinReferences) {
  auto r = ReadMutations("#zova\n!Title p;\n!Format DataType=Protein;\n!Domain=d;\nMKVW\n#snp site=4 change=Y;\n");
  EXPECT_EQ(r->GetSequence(0), "MKVW");
  // Lower case is accepted for a protein residue, while U and the stop sign are refused.
  EXPECT_TRUE(r->IsValidBase('e'));
  EXPECT_FALSE(r->IsValidBase('U'));
  EXPECT_FALSE(r->IsValidBase('*'));
  EXPECT_EQ(ErrorOf([&] {
              ReadMutations("#zova\n!Title p;\n!Format DataType=Protein;\n!Domain=d;\nMKVW\n#snp site=4 change=*;\n");
            }),
            "Invalid base found: * (in line 6)");
}

}  // namespace
}  // namespace zova
