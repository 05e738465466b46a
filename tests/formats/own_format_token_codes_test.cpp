/*
 * Checks the two sets of names that token codes have: the text names from TokenCodeString, which
 * are empty for some codes, and the member names from TokenCodeToString, which StringToTokenCode
 * turns back into codes.
 */
#include <gtest/gtest.h>

#include "common/token_codes.h"

namespace zova {
namespace {

TEST(TokenCodes, TextNamesFollowTheTable) {
  const struct {
    TSnTokenCode Code;
    const char* Text;
  } cases[] = {
      {snNoToken, "none"},
      {snNucleotide, "nucleotide"},
      {snRFLP, "RFLP"},
      {snRAPD, "RAPD"},
      {snBLenName, "branch_length_name"},
      {snCodingDna, "coding_dna"},
      {snNOtus, "num_otus"},
      {snDomainEnd, "domain_end"},
      {snPValueName, "pvalue_name"},
      {snVariable, ""},
      {snBoolean, ""},
      {snLowerMatrix, "lower_matrix"},
  };
  for (const auto& c : cases) EXPECT_EQ(TokenCodeString(c.Code), c.Text) << TokenCodeToString(c.Code);
}

TEST(TokenCodes, MemberNamesReadBackIgnoringCaseButTextNamesDoNot) {
  // Every value from 0 to snBoolean needs its own member name, so a gap in the table or a repeated
  // name fails here.
  for (int i = 0; i <= snBoolean; ++i) {
    const auto code = static_cast<TSnTokenCode>(i);
    const std::string name = TokenCodeToString(code);
    ASSERT_EQ(name.substr(0, 2), "sn");
    EXPECT_EQ(StringToTokenCode(name), code);
  }
  EXPECT_EQ(TokenCodeToString(snNucleotide), "snNucleotide");
  EXPECT_EQ(StringToTokenCode("SNPROTEIN"), snProtein);
  EXPECT_EQ(StringToTokenCode("nucleotide"), snNoToken);
  EXPECT_EQ(StringToTokenCode(""), snNoToken);
  EXPECT_EQ(StringToTokenCode("snNucleotides"), snNoToken);
  // A value beyond the table gives an empty name instead of an error.
  EXPECT_EQ(TokenCodeToString(static_cast<TSnTokenCode>(200)), "");
}

}  // namespace
}  // namespace zova
