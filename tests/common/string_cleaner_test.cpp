/*
 * Runs TStringCleaner over chosen lines of a TStringList and checks both the edited lines and the
 * returned count. A TScopedRecordingDialogs stands in each test, because failures are reported as
 * dialogs, read back through Shown(), and not as exceptions.
 */
#include "common/string_cleaner.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using V = std::vector<std::string>;

TEST(StringCleaner, CleanStringListDropsMatchingTokensOnChosenLines) {
  TScopedRecordingDialogs dialogs;
  TStringCleaner cleaner;
  TStringList list{"Homo sapiens strain 123", "Mus  musculus\tcf. 42", "Pan troglodytes 7"};
  const std::vector<int32_t> indices{0, 1};
  EXPECT_EQ(cleaner.CleanStringList(list, "[0-9]", indices), 2);
  EXPECT_EQ(list.ToVector(), (V{"Homo sapiens strain", "Mus musculus cf.", "Pan troglodytes 7"}));
  // The same cleaner with another expression.
  EXPECT_EQ(cleaner.CleanStringList(list, "^(strain|cf\\.)$", indices), 2);
  EXPECT_EQ(list.ToVector(), (V{"Homo sapiens", "Mus musculus", "Pan troglodytes 7"}));
  EXPECT_TRUE(dialogs.Shown().empty());
  TStringList empty;
  EXPECT_EQ(cleaner.CleanStringList(empty, "x", indices), 0);
}

TEST(StringCleaner, FailuresAreShownAndKeepTheCountSoFar) {
  TScopedRecordingDialogs dialogs;
  TStringCleaner cleaner;
  TStringList list{"a 1", "b 2"};
  const std::vector<int32_t> indices{0, 5, 1};
  EXPECT_EQ(cleaner.CleanStringList(list, "[0-9]", indices), 1);
  EXPECT_EQ(list.ToVector(), (V{"a", "b 2"}));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("Oh no! An error occurred: ", 0), 0u);
  dialogs.Clear();
  EXPECT_EQ(cleaner.CleanStringList(list, "([", std::vector<int32_t>{1}), 0);
  EXPECT_EQ(list[1], "b 2");
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST(StringCleaner, StripExcessTokens) {
  TScopedRecordingDialogs dialogs;
  TStringCleaner cleaner;
  TStringList list{"Homo sapiens neanderthalensis extra", " Mus   musculus ", "Pan"};
  const std::vector<int32_t> indices{0, 1, 2};
  EXPECT_EQ(cleaner.StripExcessTokens(list, 2, indices), 1);
  EXPECT_EQ(list.ToVector(), (V{"Homo sapiens", "Mus musculus", "Pan"}));
  EXPECT_EQ(cleaner.StripExcessTokens(list, 1, std::vector<int32_t>{0, 9}), 1);
  EXPECT_EQ(list[0], "Homo");
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}

}  // namespace
}  // namespace zova
