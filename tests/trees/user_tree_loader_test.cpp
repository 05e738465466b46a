/*
 * Runs TGuiTreeLoader against a fake analysis and checks the return value, the message and what is
 * written back to the analysis. The file chooser is a function given to the constructor, so each
 * test picks a path without a dialog. The loader reads that file, matches its taxa to the names
 * the fake supplies and fills the fake's tree list. If some taxa are unused, it calls back into
 * the fake, which rewrites the stored Newick text before the load goes on.
 */
#include "trees/user_tree_loader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_dir.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// A descriptor whose mismatch resolution prunes the unused taxa.
class TFakeAnalysis : public IUserTreeAnalysisInfo {
 public:
  // Null until a test sets it, which tells the loader that there are no names to match;
  // FailuresAccumulate gets a different message for each state.
  std::unique_ptr<TStringList> OtuNames;
  TStringList UsedNames;
  TTreeList Trees;
  std::string UserNewickTree;
  std::string UserTreeFile;
  bool Cancel = false;
  // Counts every request for resolution, cancelled ones included.
  int Resolved = 0;

  const TStringList* GetMyOtuNames() const override { return OtuNames.get(); }
  TStringList GetMyUsedOtuNames() const override { return UsedNames; }
  TTreeList& GetMyOriTreeList() override { return Trees; }
  std::string GetMyUserNewickTree() const override { return UserNewickTree; }
  void SetMyUserNewickTree(const std::string& Value) override { UserNewickTree = Value; }
  void SetMyUserTreeFile(const std::string& Value) override { UserTreeFile = Value; }
  // Works on UserNewickTree and ignores its argument, so the loader must have stored the file's
  // text through SetMyUserNewickTree before this call.
  bool GetUserTreeInput(const std::string&) override {
    ++Resolved;
    if (Cancel) return false;
    TTreeList pruned;
    pruned.ImportFromNewick(UserNewickTree);
    std::string msgs;
    // Counts down so that a removal cannot shift the taxa still to be visited.
    for (int32_t i = pruned.NoOfOTUs() - 1; i >= 0; --i)
      if (!UsedNames.Contains(pruned.GetOTUName(i))) pruned.RemoveOTU(pruned.GetOTUName(i), false, msgs);
    UserNewickTree = pruned.OutputNewickTree(0, true, false, 0);
    return true;
  }
};

// The stream is a temporary, so the file is flushed and closed before the path is returned.
std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = test::ScratchDir().string() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// Captures the path by value, so the function outlives the argument. An empty path plays the
// cancelled dialog.
TChooseFileToOpenFunc Choose(const std::string& file) {
  return [file](const std::string& title, const std::string& ext, const std::string& filter, const std::string&) {
    EXPECT_EQ(title, "Please select the newick tree file to load");
    EXPECT_EQ(ext, "NWK");
    EXPECT_EQ(filter, "Newick files|*.nwk;*.newick;*.tre;*.dnd;*.ph;*.pub|All Files|*.*");
    return file;
  };
}

TEST(UserTreeLoader, CancelledChoice) {
  TFakeAnalysis info;
  TGuiTreeLoader loader(Choose(""));
  // Preset to show that a cancelled choice replaces earlier text, whereas failed loads append to
  // it.
  loader.LoaderMsg = "earlier";
  EXPECT_FALSE(loader.LoadTree(info, "ignored.nwk"));
  EXPECT_EQ(loader.GetMsg(), "No tree file specified\n");
}

TEST(UserTreeLoader, LoadsOverTheAnalysisNames) {
  const std::string file = WriteTemp("ta_user_tree.nwk", "((Homo_sapiens:0.1,b:0.2):0.3,c:0.4);");
  TFakeAnalysis info;
  info.OtuNames = std::make_unique<TStringList>(TStringList{"c", "Homo sapiens", "b"});
  info.UsedNames = *info.OtuNames;
  TGuiTreeLoader loader(Choose(file));
  ASSERT_TRUE(loader.LoadTree(info, "")) << loader.GetMsg();
  EXPECT_EQ(info.UserTreeFile, file);
  EXPECT_EQ(info.UserNewickTree, "((Homo_sapiens:0.1,b:0.2):0.3,c:0.4);");
  // Homo_sapiens is the first tip in the file but entry 1 of OtuNames, so file order would give 0
  // here. The match also bridges the underscore and the space.
  EXPECT_EQ(info.Trees.Items(0)->GetNode(0).des1, 1);  // taxa take the analysis's indexes
  EXPECT_EQ(info.Resolved, 0);
  EXPECT_EQ(loader.GetMsg(), "");
}

TEST(UserTreeLoader, UnusedTaxaArePrunedWithANote) {
  const std::string file = WriteTemp("ta_user_tree_extra.nwk", "(((a:1,b:2)'ab':3,c:4)'abc':1,d:5);");
  TFakeAnalysis info;
  info.OtuNames = std::make_unique<TStringList>(TStringList{"a", "c", "d", "b"});
  // "b" is known to the analysis but not used, so the names match and one of the four tips must
  // go.
  info.UsedNames = TStringList{"a", "c", "d"};
  TGuiTreeLoader loader(Choose(file));
  ASSERT_TRUE(loader.LoadTree(info, "")) << loader.GetMsg();
  EXPECT_EQ(info.Resolved, 1);
  EXPECT_EQ(info.Trees.NoOfOTUs(), 3);
  EXPECT_EQ(loader.GetMsg(),
            "Note - Unused taxa were pruned from the tree. During this process, all internal node labels in the tree "
            "were lost\n");

  // The file still holds "b", so the second load asks again; a refusal ends as a parse failure.
  info.Cancel = true;
  EXPECT_FALSE(loader.LoadTree(info, ""));
  EXPECT_NE(loader.GetMsg().find("Oh no! An error has occurred: failed to parse tree file\n"), std::string::npos);
}

TEST(UserTreeLoader, FailuresAccumulate) {
  const std::string bad = WriteTemp("ta_user_tree_bad.nwk", "this is not a tree;");
  TFakeAnalysis info;
  TGuiTreeLoader loader(Choose(bad));
  EXPECT_FALSE(loader.LoadTree(info, ""));
  const std::string first =
      "Oh no! An error has occurred: Failed to load the tree file. Please check that the file is formatted "
      "correctly\n";
  EXPECT_EQ(loader.GetMsg(), first);
  // With names present the same file earns the longer message, added after the first because the
  // loader is the same.
  info.OtuNames = std::make_unique<TStringList>(TStringList{"a"});
  EXPECT_FALSE(loader.LoadTree(info, ""));
  EXPECT_EQ(loader.GetMsg(), first +
                                 "Oh no! An error has occurred: Failed to load the tree file. Please check that the "
                                 "file is formatted correctly and taxa names match those in the sequence data\n");
  TGuiTreeLoader missing(Choose(test::ScratchDir().string() + "/ta_missing_user_tree.nwk"));
  EXPECT_FALSE(missing.LoadTree(info, ""));
  EXPECT_EQ(missing.GetMsg(), "Oh no! An error has occurred: The specified tree file does not exist\n");
}

}  // namespace
}  // namespace zova
