#include <gtest/gtest.h>

#include "browser/help_context.h"
#include "explorers/sequence/seq_explorer_actions.h"

namespace zova {
namespace {

// A help context that the help table does not know opens the default page
// instead of the command's: every context the explorer gives a command must
// be one of the table's (the browser tests check that each has its page).
TEST(SeqExplorerHelp, EveryCommandContextIsInTheHelpTable) {
  int withContext = 0;
  for (const TSeqActionDef& action : SeqExplorerActionDefs()) {
    const int32_t context = SeqExplorerHelpContextOf(action.Name);
    if (context <= 0) continue;
    ++withContext;
    EXPECT_NE(HelpContextTopic(context), DefaultHelpTopic) << action.Name << " " << context;
  }
  EXPECT_GT(withContext, 0);
  EXPECT_EQ(HelpContextTopic(SeqExplorerHelpContextOf("ActionExportData")), "Export_Data_(Sequence_Data_Explorer).htm");
}

}  // namespace
}  // namespace zova
