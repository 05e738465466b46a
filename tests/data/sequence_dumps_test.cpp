/*
 * Writes a sequence list to a text file twice and reads it back, then tries a path that cannot be
 * opened and inspects the message shown to the user.
 */
#include "data/sequence_dumps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/sequence_list.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(SequenceDumps, ListAppendsOneLinePerSequence) {
  const std::string file = test::ScratchPath("sequence_list_dump.txt");
  TSequenceList list;
  for (const auto& [name, data] : {std::pair<std::string, std::string>{"a", "AC-T"}, {"b c", "GG"}}) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = name;
    seq->RawData = data;
    // The dump must take RawData even for a translated sequence; an "X" in the file would mean it
    // took the translated text.
    seq->TranslatedData = "X";
    seq->IsTranslated = true;
    list.Add(std::move(seq));
  }
  EXPECT_TRUE(SequenceListToFile(list, file));
  EXPECT_TRUE(SequenceListToFile(list, file));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "#a AC-T\n#b c GG\n#a AC-T\n#b c GG\n");
  std::filesystem::remove(file);

  // The recorder has to be in place before the failing call, since it captures the message that
  // call raises.
  TScopedRecordingDialogs dialogs;
  EXPECT_FALSE(SequenceListToFile(list, "/nonexistent-folder/x.txt"));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("The diagnostic file could not be written: ", 0), 0u);
  EXPECT_EQ(dialogs.Shown()[0].Msg.find("EInOutError"), std::string::npos);  // no class name
}

}  // namespace
}  // namespace zova
