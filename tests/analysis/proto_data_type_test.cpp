/*
 * Queues replies in the recording dialogs, calls the data type prompt and checks both what was
 * shown and the index handed back.
 */
#include "analysis/proto_data_type.h"

#include <gtest/gtest.h>

#include "platform/recording_dialogs.h"

namespace zova {
namespace {

TEST(ProtoDataTypeTest, AsksWithTheFiveChoices) {
  TScopedRecordingDialogs dialogs;
  // Replies are queued before the prompt runs; the 3 comes back as the index.
  dialogs.PushReply(mrOk, false, 3);
  int32_t index = -1;
  EXPECT_TRUE(PromptProtoDataType(index));
  EXPECT_EQ(index, 3);
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Z12: Prototyper Data Type");
  EXPECT_EQ(shown[0].Msg.back(), ' ');
  ASSERT_EQ(shown[0].ChoiceRequest.Items.size(), 5u);
  EXPECT_EQ(shown[0].ChoiceRequest.Items[3], " Pairwise Distances (ZOVA Format)");

  // Cancelling returns false and must leave the caller's index alone, hence the 7.
  dialogs.PushReply(mrCancel);
  index = 7;
  EXPECT_FALSE(PromptProtoDataType(index));
  EXPECT_EQ(index, 7);
  // Without an answer the first choice stands.
  EXPECT_TRUE(PromptProtoDataType(index));
  EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace zova
