// The check for identical sequences before a Velocron analysis.
#include "launch/identical_seqs.h"

#include <gtest/gtest.h>

#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Puts small hand-made lists through the search for identical sequences, then puts such a list to
// the user as a question. The search gives its pairs as texts of the form later=earlier; the
// question takes these and turns the reply into abort or go on. The dialogs are recorded, so a
// reply has to be queued before the call that asks.
TStringList List(std::initializer_list<const char*> Items) {
  TStringList L;
  for (const char* s : Items) L.Add(s);
  return L;
}

TEST(IdenticalSeqs, PairsAreFoundInOrderAndNoOtherPair) {
  struct TCase {
    const char* Name;
    TStringList Seqs;
    std::vector<std::string> Pairs;
  };
  // Three equal sequences give three pairs, B=A, C=A and C=B, and not just a link from each copy
  // to the first.
  const TCase Cases[] = {
      {"three identical", List({"ACGTA", "ACGTA", "ACGTA", "TTTTT"}), {"B=A", "C=A", "C=B"}},
      {"same composition, another order", List({"AACGT", "ACGTA", "TGCAA"}), {}},
      {"a shorter sequence is not identical", List({"ACGTACGT", "ACGT", "ACGTACGT"}), {"C=A"}},
      {"a longer sequence is not identical either", List({"ACGT", "ACGTAAAA"}), {}},
      {"one sequence", List({"ACGT"}), {}},
      {"none", List({}), {}},
  };
  const TStringList Names = List({"A", "B", "C", "D"});
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TFindIdenticalSeqs Finder(false);
    EXPECT_EQ(Finder.FindIdenticalSequences(c.Seqs, Names, nullptr).ToVector(), c.Pairs);
  }
  // Raw sequences over a number of sites.
  const char* Raw[] = {"ACGTAXX", "ACGTAYY", "ACGTT"};
  TFindIdenticalSeqs Finder(false);
  // With 5 sites, ACGTAXX and ACGTAYY both count as ACGTA and pair up, while ACGTT differs at the
  // fifth. The third string has just 5 characters, so a larger count would read past its text.
  EXPECT_EQ(Finder.FindIdenticalSequences({Raw[0], Raw[1], Raw[2]}, Names, 5).ToVector(),
            (std::vector<std::string>{"B=A"}));
}

TEST(IdenticalSeqs, TheUserDecides) {
  TScopedRecordingDialogs Dialogs;
  EXPECT_FALSE(TCheckAbortVelocron::CheckAbort(TStringList()));
  EXPECT_TRUE(Dialogs.Shown().empty());

  const TStringList Pairs = List({"B=A", "C=A"});
  // No is the reply that aborts, so the result is true here and false after Yes.
  Dialogs.PushReply(mrNo);
  EXPECT_TRUE(TCheckAbortVelocron::CheckAbort(Pairs));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Caption, "Identical Sequence Data Found");
  EXPECT_EQ(Dialogs.Shown()[0].Msg,
            "At least one sequence pair (B and A) with identical data (after subsetting) was found. This may "
            "negatively affect the Velocron calculation. Do you want to continue anyway?");
  Dialogs.PushReply(mrYes);
  EXPECT_FALSE(TCheckAbortVelocron::CheckAbort(Pairs));
}

}  // namespace
}  // namespace zova
