// The IQ-TREE 2 route: model names, the private run folder with renamed
// taxa, IQ-TREE's log likelihood of woodmouse against a run by hand
// (tests/fixtures/launch/iqtree), damaged results, a stop, a missing
// program, the whole route from the dispatcher, the run folder's removal;
// a user tree the disk does not take; and the check of VIMP data.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "analysis/dist_pack.h"
#include "common/private_files.h"
#include "file_size_limit.h"
#include "launch/iqtree_launcher.h"
#include "launch/iqtree_wizard_run.h"
#include "launch_test_support.h"
#include "platform/child_process.h"

namespace zova {
namespace {

using test::LaunchTest;

// Hands a tree analysis to an outside program and reads the outcome back. A descriptor with
// sequences, model and user tree becomes a run folder and an argument list; the program's
// .treefile and .iqtree outputs then become a tree list and a log likelihood under the user's own
// taxon names. Some tests go through preparing, running and reading step by step, others start at
// the dispatcher with scripted options. The program's name is a shared setting that tests point at
// a shell script or at a name that does not exist, and the fixture resets it afterwards.
std::string ReadAll(const std::string& File) {
  std::ifstream f(File);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reads pairs of model name and value until the name matches. An unknown model fails the calling
// test but still returns 0, so the caller goes on to its own comparison.
double FixtureLnL(const std::string& Model) {
  std::ifstream f(std::string(ZOVA_TEST_DATA_DIR) + "/launch/iqtree/woodmouse_te.txt");
  std::string m;
  double v = 0;
  while (f >> m >> v)
    if (m == Model) return v;
  ADD_FAILURE() << "no fixture value for " << Model;
  return 0;
}

std::unique_ptr<TDistPack> Pack(std::initializer_list<TDistType> Types, int32_t Categories = 0) {
  auto p = std::make_unique<TDistPack>();
  for (TDistType t : Types) p->AddType(t);
  p->NoOfGammaCategories = Categories;
  return p;
}

TEST(IQTreeRoute, ModelNamesFollowTheOptions) {
  struct TCase {
    std::vector<TDistType> Types;
    int32_t Categories;
    const char* Name;
  };
  // The parts of a name have a fixed order: HKY with gamma, invariant sites and 4 categories gives
  // HKY+G4+I, and the Pi form of WAG puts +F ahead of +G5. The category count appears only
  // together with gamma.
  const std::vector<TCase> cases = {
      {{gdOneNuc, gdJukesCantor}, 0, "JC"},
      {{gdOneNuc, gdKimura2para}, 0, "K2P"},
      {{gdOneNuc, gdHKY, gdGamma, gdInvar}, 4, "HKY+G4+I"},
      {{gdOneNuc, gdREV, gdInvar}, 0, "GTR+I"},
      {{gdAmino, gdWAGPi, gdGamma}, 5, "WAG+F+G5"},
      {{gdAmino, gdPoisson}, 0, "Poisson"},
  };
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : c.Types) info.MyDistPack->AddType(t);
    info.MyDistPack->NoOfGammaCategories = c.Categories;
    EXPECT_EQ(IQTreeModelName(info), c.Name);
  }
  TAnalysisInfo none;
  none.MyDistPack = Pack({gdOneNuc});
  EXPECT_EQ(IQTreeModelName(none), "MFP");  // ModelFinder chooses
  // A model without an IQ-TREE name is refused with an error; falling back to MFP would quietly
  // analyse under another model than the one the user picked.
  TAnalysisInfo t92;
  t92.MyDistPack = Pack({gdOneNuc, gdTamura});
  EXPECT_THROW(IQTreeModelName(t92), EZovaError);
}

class IQTreeLaunch : public LaunchTest {
 protected:
  void TearDown() override {
    IQTreeProgram() = "iqtree2";
    LaunchTest::TearDown();
  }
  // A descriptor over the active data, as the launcher prepares it.
  std::unique_ptr<TAnalysisInfo> Prepared(const std::vector<std::pair<std::string, std::string>>& Seqs,
                                          const std::string& Newick, std::unique_ptr<TDistPack> Model) {
    // The sequences go both into the active data and into the descriptor, in the same order, so
    // that a position means the same taxon in either.
    LoadSequences(Seqs);
    auto info = std::make_unique<TAnalysisInfo>();
    for (const auto& [name, seq] : Seqs) {
      info->MyOtuNames.Add(name);
      info->GetSeqStrings().Add(seq);
    }
    info->NoOfSeqs = static_cast<int32_t>(Seqs.size());
    // The site count comes from the first sequence, so Seqs must not be empty and its sequences
    // must have one length.
    info->NoOfSites = static_cast<int32_t>(Seqs[0].second.size());
    info->MyUserNewickTree = Newick;
    info->MyDistPack = std::move(Model);
    info->NumberOfThreads = 1;
    return info;
  }
  static std::vector<std::pair<std::string, std::string>> Woodmouse() {
    return ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  }
  // A stand-in for IQ-TREE: a shell script of Body.
  std::string StandIn(const std::string& Body) {
    const std::string file = Scratch / "fake-iqtree";
    // The stream is a temporary that closes the file at the end of this statement. The script has
    // to be closed before it is run, since Linux refuses to execute a file that is still open for
    // writing.
    std::ofstream(file) << "#!/bin/sh\n" << Body << "\n";
    ::chmod(file.c_str(), 0700);
    return file;
  }
};

TEST_F(IQTreeLaunch, TheRunFolderIsPrivateAndHoldsNoNameThatCouldUpsetIQTree) {
  // The names hold a space, an apostrophe and shell characters. In the Newick text the apostrophe
  // is doubled inside the quotes, so it's is written 'it''s'.
  auto info = Prepared({{"a b", "ACGTACGTAC"}, {"it's", "ACGTACGTAA"}, {"x;rm -rf *", "ACGAACGTAC"}},
                       "('a b',('it''s','x;rm -rf *'));", Pack({gdOneNuc, gdJukesCantor}));
  const TIQTreeRun run = PrepareIQTreeRun(*info, (Scratch / "runs"));
  struct stat st {};
  ASSERT_EQ(::stat(run.Folder.Path().c_str(), &st), 0);
  // The mask keeps the permission bits alone; 0700 lets the owner in and shuts out group and
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string data = ReadAll(run.DataFile);
  EXPECT_NE(data.find("'T1'"), std::string::npos) << data;
  EXPECT_NE(data.find("'T3'"), std::string::npos);
  EXPECT_EQ(data.find("rm -rf"), std::string::npos);
  const std::string tree = ReadAll(run.TreeFile);
  EXPECT_EQ(tree.find("a b"), std::string::npos) << tree;
  EXPECT_NE(tree.find("T2"), std::string::npos) << tree;
  const std::vector<std::string> want = {"-s", run.DataFile, "-m",       "JC",    "-T",  "1",         "--seed",
                                         "1",  "--prefix",   run.Prefix, "-redo", "-te", run.TreeFile};
  EXPECT_EQ(run.Args, want);
  // The user's names are kept in data order, which is the way back from T1, T2 and T3: T2 is the
  // second name, it's.
  EXPECT_EQ(run.Names.ToVector(), (std::vector<std::string>{"a b", "it's", "x;rm -rf *"}));
}

// The user tree is IQ-TREE's start: a tree file the disk does not take (here
// a file size limit between the data file's size and the tree's) stops the
// run with the system's reason, rather than handing IQ-TREE a cut tree; from
// the launcher and from the IQ-TREE wizard alike.
TEST_F(IQTreeLaunch, AUserTreeTheDiskDoesNotTakeStopsTheRunAndSaysWhy) {
  // Many taxa of one site on a ladder with lengths on every branch: the tree
  // file is larger than the data file.
  std::vector<std::pair<std::string, std::string>> seqs;
  // Each round wraps the tree so far and adds one taxon, as in
  // (taxon0:0.123456789,taxon1:0.123456789):0.123456789 after the first. The last round, i = 199,
  // ends with the semicolon instead of a length.
  std::string newick = "taxon0:0.123456789";
  for (int i = 1; i < 200; ++i) {
    seqs.push_back({"taxon" + std::to_string(i), i % 2 ? "A" : "C"});
    newick = "(" + newick + "," + seqs.back().first + ":0.123456789)" + (i < 199 ? ":0.123456789" : ";");
  }
  // taxon0 joins last because the loop takes the newest name from the end of the list. Put in
  // front, it brings the data to 200 taxa in the order of their numbers.
  seqs.insert(seqs.begin(), {"taxon0", "C"});
  auto info = Prepared(seqs, newick, Pack({gdOneNuc, gdJukesCantor}));
  // Each way prepares its run and gives the sizes of its data and tree files.
  const struct {
    const char* Name;
    std::function<std::pair<uintmax_t, uintmax_t>()> Prepare;
  } ways[] = {
      {"launcher",
       [&] {
         const TIQTreeRun run = PrepareIQTreeRun(*info, (Scratch / "runs"));
         return std::pair{std::filesystem::file_size(run.DataFile), std::filesystem::file_size(run.TreeFile)};
       }},
      {"wizard",
       [&] {
         const auto link = CreateIQTreeWizardLink(*info, newick, true);
         return std::pair{std::filesystem::file_size(link->InputNexusFile()),
                          std::filesystem::file_size(link->FUserTreeFile)};
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    const auto [data, tree] = way.Prepare();
    // The limit is set halfway between the two sizes. A gap above 200 bytes keeps it at least 100
    // bytes from either: with 3000 and 7000 bytes it is 5000, so the data file still fits and the
    // tree file does not.
    ASSERT_GT(tree, data + 200);
    try {
      // The limit object is destroyed before the handler runs and before the next way measures its
      // files, which has to happen without a limit.
      test::TFileSizeLimit limit((data + tree) / 2);
      way.Prepare();
      ADD_FAILURE() << "the run was prepared with a cut user tree";
    } catch (const EZovaError& E) {
      EXPECT_NE(std::string(E.what()).find("Cannot give the user tree to IQ-TREE 2. "), std::string::npos) << E.what();
      EXPECT_NE(std::string(E.what()).find("larger than this system allows"), std::string::npos) << E.what();
    }
  }
}

TEST_F(IQTreeLaunch, TheLogLikelihoodOfWoodmouseEqualsARunByHand) {
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  std::string newick;
  std::getline(std::ifstream(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk"), newick);
  struct TCase {
    const char* Model;
    std::unique_ptr<TDistPack> Pack;
  };
  // A plain array, because the packs are unique pointers and an initializer list for a vector
  // would have to copy them. Each pack is moved out once in the loop, so the cases cannot be run a
  // second time.
  TCase cases[] = {{"JC", Pack({gdOneNuc, gdJukesCantor})}, {"HKY+G4", Pack({gdOneNuc, gdHKY, gdGamma}, 4)}};
  for (TCase& c : cases) {
    auto info = Prepared(Woodmouse(), newick, std::move(c.Pack));
    const TIQTreeRun run = PrepareIQTreeRun(*info, (Scratch / "runs"));
    std::vector<std::string> lines;
    ASSERT_EQ(RunIQTree(run, [&](const std::string& l) { lines.push_back(l); }, {}), 0) << c.Model;
    EXPECT_FALSE(lines.empty());
    const TIQTreeResults r = ReadIQTreeResults(run);
    // The tolerance is half a unit of the fourth decimal: 1234.56784 would pass against 1234.5678,
    // but 1234.5679 would not.
    EXPECT_NEAR(static_cast<double>(r.LogLikelihood), FixtureLnL(c.Model), 5e-5) << c.Model;
    ASSERT_EQ(r.Trees->NoOfOTUs(), 15);
    // The program saw T1 to T15; finding a real name and no T1 shows that the names were put back.
    EXPECT_TRUE(r.Trees->HasOTU("No0912S"));
    EXPECT_FALSE(r.Trees->HasOTU("T1"));
  }
}

TEST_F(IQTreeLaunch, DamagedResultsAndAStopAreReportedAsSuch) {
  auto info = Prepared({{"a", "ACGTACGTAC"}, {"b", "ACGTACGTAA"}, {"c", "ACGAACGTAC"}}, "(a,(b,c));",
                       Pack({gdOneNuc, gdJukesCantor}));
  const TIQTreeRun run = PrepareIQTreeRun(*info, (Scratch / "runs"));
  struct TCase {
    const char* Name;
    std::string Script;
    std::string Message;
  };
  // In the scripts ${10} is the value after --prefix. The braces are needed, since the shell reads
  // $10 as $1 followed by a 0.
  const std::vector<TCase> cases = {
      {"nothing written", "echo working", "no tree in"},
      {"a tree of other taxa", "printf '(X,(Y,Z));\\n' > \"${10}.treefile\"; echo lnL > \"${10}.iqtree\"",
       "does not hold the taxa of the run"},
      {"no log likelihood", "printf '(T1,(T2,T3));\\n' > \"${10}.treefile\"; echo nothing > \"${10}.iqtree\"",
       "gives no log likelihood"},
  };
  for (const TCase& c : cases) {
    IQTreeProgram() = StandIn(c.Script);
    // The run and its folder are shared by the cases, so a tree left by the case before could be
    // read as this one's. Removing a file that is not there, as in the first round, is no error.
    std::filesystem::remove(run.Prefix + ".treefile");
    ASSERT_EQ(RunIQTree(run, {}, {}), 0) << c.Name;
    try {
      ReadIQTreeResults(run);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EZovaError& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind("IQ-TREE 2 finished but its results could not be read: ", 0), 0u) << m;
      EXPECT_NE(m.find(c.Message), std::string::npos) << m;
    }
  }
  IQTreeProgram() = StandIn("echo started; sleep 30");
  // The stop question is answered no twice and yes the third time, so the program is already being
  // watched when the stop comes. The special exit code tells a stop from an exit of the program
  // itself.
  int asked = 0;
  EXPECT_EQ(RunIQTree(run, {}, [&] { return ++asked > 2; }), AppLinkStoppedExitCode);
}

TEST_F(IQTreeLaunch, FromTheDispatcherTheTreeAndTheReportAreShownOrTheProgramIsMissing) {
  const auto seqs = Woodmouse();
  LoadSequences(seqs);
  std::string newick;
  std::getline(std::ifstream(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk"), newick);
  const std::string tree = Scratch / "woodmouse.nwk";
  std::ofstream(tree) << newick << "\n";
  // The row is looked up by name among the shown rows, and a null row is passed over before its
  // name is asked for.
  auto script = [tree](TAnalysisPrefs& P) {
    for (int32_t r = 1; r < P.GridRowCount(); ++r)
      if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "User Tree File") P.AcceptTreeFile(r, tree);
    return test::ApplyChoices(P, {});
  };
  IQTreeProgram() = "no-such-iqtree-zova";
  // This script stays in place and answers the second launch below as well.
  Dialog->SetScript(script);
  Perform({ppAnalyzeUserTree, ppMLIQTree});
  WaitUntil([&] { return !Dialogs.Shown().empty(); }, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), MsgIQTreeMissing);
  EXPECT_TRUE(AllProgressWindowsGone());

  // The skip stands after the missing-program part, so that part still runs on machines without
  // IQ-TREE.
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  IQTreeProgram() = "iqtree2";
  // The message about the missing program would otherwise end the next wait at once.
  Dialogs.Clear();
  Perform({ppAnalyzeUserTree, ppMLIQTree});
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowTreeList");
  ASSERT_TRUE(Recorder.Trees[0].Info->MyOriTreeList);
  EXPECT_EQ(Recorder.Trees[0].Info->MyOriTreeList->NoOfOTUs(), 15);
  ASSERT_FALSE(Recorder.TextPages.empty());
  EXPECT_EQ(Recorder.TextPages.back().second, "IQ-TREE 2 report");
}

// Imputation is not in this version: the user is told before any options
// are asked for, and nothing runs.
TEST_F(IQTreeLaunch, ImputationCancelledAtTheOptionsStartsNothing) {
  LoadWoodmouse();
  bool optionsShown = false;
  Dialog->SetScript([&](TAnalysisPrefs&) {
    optionsShown = true;
    return mrCancel;
  });
  {
    TProcessPack Pack;
    Pack.AddProcessType(ppVIMP);
    ProcessSeqMLVIMPCommand(dtdoVIMP, Pack);
  }
  // The condition is never true, so this waits out the full 200 ms and gives a run started by
  // mistake time to show itself before the checks that nothing happened.
  WaitUntil([] { return false; }, 200);
  EXPECT_TRUE(optionsShown);
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(Recorder.Count(), 0u);
}

// The run folder holds a copy of the user's sequences and every output: it
// goes once the results are read, and when the user stops the run.
TEST_F(IQTreeLaunch, TheRunFolderGoesOnceTheResultsAreReadOrTheRunIsStopped) {
  LoadSequences({{"a", "ACGTACGTAC"}, {"b", "ACGTACGTAA"}, {"c", "ACGAACGTAC"}});
  const std::string tree = Scratch / "abc.nwk";
  std::ofstream(tree) << "(a,(b,c));\n";
  // A user folder of the test's own: nothing else adds or removes runs there.
  const std::string user = Scratch / "user";
  const char* old = std::getenv(UserDataDirEnvVar);
  // Copied into a string, because the pointer from getenv may no longer hold the old value once
  // setenv has run.
  const std::string previous = old ? old : "";
  setenv(UserDataDirEnvVar, user.c_str(), 1);
  // Restoring in a destructor also covers a failed ASSERT, which returns from the test early. A
  // variable that was not set before is unset again, not left empty.
  struct TRestore {
    bool Had;
    std::string Value;
    ~TRestore() {
      if (Had)
        setenv(UserDataDirEnvVar, Value.c_str(), 1);
      else
        unsetenv(UserDataDirEnvVar);
    }
  } restore{old != nullptr, previous};
  const std::filesystem::path runs =
      std::filesystem::path(GetPrivateOutputFile("Private/IQTree/runs/run")).parent_path();
  // Stops here if the runs would land outside the test's own folder, where other runs could upset
  // the counts.
  ASSERT_EQ(runs.string().rfind(user, 0), 0u) << runs;
  // Errors go into ec, so a runs folder that does not exist counts as 0 instead of throwing.
  const auto runFolders = [&] {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(runs, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
      ++n;
    return n;
  };
  struct TCase {
    const char* Name;
    std::string Script;
    bool Stop;
  };
  const TCase cases[] = {
      {"results read",
       "printf '(T1,(T2,T3));\\n' > \"${10}.treefile\"; "
       "echo 'Log-likelihood of the tree: -20.5000 (s.e. 1.2)' > \"${10}.iqtree\"",
       false},
      {"stopped", "echo started; sleep 30", true},
  };
  for (const TCase& c : cases) {
    IQTreeProgram() = StandIn(c.Script);
    Dialogs.Clear();
    // The recorded trees are not cleared between the cases, so a new tree is known by the count
    // rising above this one.
    const size_t trees = Recorder.Trees.size();
    Dialog->SetScript([tree](TAnalysisPrefs& P) {
      for (int32_t r = 1; r < P.GridRowCount(); ++r)
        if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "User Tree File") P.AcceptTreeFile(r, tree);
      return test::ApplyChoices(P, {});
    });
    Perform({ppAnalyzeUserTree, ppMLIQTree});
    if (c.Stop) {
      ASSERT_FALSE(Views.empty()) << c.Name;
      // Seeing one folder during the run gives the 0 at the end its meaning: the folder was there
      // and has been removed.
      ASSERT_EQ(runFolders(), 1u) << c.Name;
      // While IQ-TREE runs the gauge claims no share of the work done.
      EXPECT_TRUE(Views.back()->Owner->GetMarqueeMode());
      // The reply is queued first, because Stop asks the user to confirm.
      Dialogs.PushReply(mrYes);
      Views.back()->Owner->Stop();
      ASSERT_TRUE(
          WaitUntil([&] { return !Dialogs.Shown().empty() && Messages().back() == "IQ-TREE 2 was stopped"; }, 10000))
          << c.Name << ": " << ::testing::PrintToString(Messages());
    } else {
      ASSERT_TRUE(WaitUntil([&] { return Recorder.Trees.size() > trees || !Messages().empty(); }, 10000)) << c.Name;
      ASSERT_EQ(Recorder.Trees.size(), trees + 1) << ::testing::PrintToString(Messages());
      EXPECT_EQ(Recorder.Trees.back().Info->MyOriTreeList->NoOfOTUs(), 3);
    }
    // Counted without a further wait: the folder has to be gone by the time the tree or the stop
    // message is seen.
    EXPECT_EQ(runFolders(), 0u) << c.Name;
  }
}

TEST(VimpData, OnlyAbsenceMutationAndUnknownAreAccepted) {
  struct TCase {
    std::vector<std::string> Lines;
    bool Valid;
    const char* Message;
  };
  // Lower case and an empty line are accepted. In the second case ATA passes and the C of ATC is
  // the character named in the message.
  const std::vector<TCase> cases = {
      {{"AT?a", "", "tt??"}, true, ""},
      {{"ATA", "ATC"},
       false,
       "invalid character C found in VIMP sequence data. Only \"A\", \"T\", and \"?\" are allowed"},
      {{"A-T"}, false, "invalid character - found in VIMP sequence data. Only \"A\", \"T\", and \"?\" are allowed"},
  };
  for (const TCase& c : cases) {
    // Starts with a leftover text, so a valid result must also empty the message and not merely
    // leave it alone.
    std::string message = "stale";
    EXPECT_EQ(ValidateVIMPData(TStringList(c.Lines), message), c.Valid);
    EXPECT_EQ(message, c.Message);
  }
}

}  // namespace
}  // namespace zova
