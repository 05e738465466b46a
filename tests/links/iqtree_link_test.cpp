// The IQ-TREE 2 link: the argument cases, the report values, the results
// commands (saving, clearing) and a real tree search on woodmouse against a
// run by hand (tests/fixtures/links/iqtree/make_woodmouse_search.sh).
#include "links/iqtree_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "links/iqtree_option_defs.h"
#include "links/options_grid_model.h"
#include "platform/child_process.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "trees/tree_compare.h"
#include "trees/tree_list.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Follows the order of a real call: validate first, then build the arguments from the same list.
// When validation refuses, the result is empty and Msg holds the reason.
std::vector<std::string> Args(TIQTreeLink& Link, std::vector<std::string> Options, bool& Ok, std::string& Msg) {
  TStringList opts(Options), args;
  Ok = Link.ValidateCmdArgs(opts, Msg);
  if (Ok) Link.ComputeCmdArgs(opts, args);
  return args.ToVector();
}

TEST(IQTreeLinkArgs, OptionLinesBecomeIQTreeArguments) {
  struct TCase {
    // What the cases pin: "-nt=AUTO" is added at the end unless a thread count was given. A flag
    // row and a count row merge, so "-bsflag=-bb" with "-bsrep=1000" becomes "-bb=1000". "Enabled"
    // turns into a bare flag such as "-mtree=", and "Disabled" removes the line. In the custom
    // flags a word without a dash is the value of the flag before it, so "-alrt 1000 -abayes"
    // gives "-alrt=1000" and "-abayes=". A code table replaces the data type, as in "-st=2".
    std::vector<std::string> Options;
    std::vector<std::string> Args;  // after -s= and -pre=
  } cases[] = {
      // Model, frequencies and rates join in order; a suffix before the model is dropped.
      {{"-m=HKY", "-freqtype=+F", "-ratetype=+G"}, {"-m=HKY+F+G", "-nt=AUTO"}},
      {{"-freqtype=+F", "-m=HKY", "-ratetype=+G"}, {"-m=HKY+G", "-nt=AUTO"}},
      {{"-nt=4", "-m=LG"}, {"-nt=4", "-m=LG"}},
      // Likelihood mapping takes no outgroup.
      {{"-o=T3", "-lmap=100"}, {"-lmap=100", "-nt=AUTO"}},
      {{"-o=T3"}, {"-o=T3", "-nt=AUTO"}},
      {{"-bsflag=-bb", "-bsrep=1000"}, {"-bb=1000", "-nt=AUTO"}},
      {{"-gmedian=-gmedian", "-mtree=Enabled"}, {"-gmedian=", "-mtree=", "-nt=AUTO"}},
      {{"-mtree=Disabled"}, {"-nt=AUTO"}},
      // "No. of stop iterations" is IQ-TREE's --nstop; -n would fix the iterations.
      {{"-n=100"}, {"--nstop=100", "-nt=AUTO"}},
      {{"-custom-flags=-alrt 1000 -abayes --runs=2"}, {"-alrt=1000", "-abayes=", "--runs=2", "-nt=AUTO"}},
      {{"-st=DNA", "-code-table=2"}, {"-st=2", "-nt=AUTO"}},
      {{"=-abayes"}, {"=-abayes", "-nt=AUTO"}},
  };
  // One link serves all the cases, so a case also fails if something left over from an earlier one
  // reaches its arguments.
  auto link = TIQTreeLink::CreateArgsValidator();
  for (const TCase& c : cases) {
    bool ok = false;
    std::string msg;
    std::vector<std::string> args = Args(*link, c.Options, ok, msg);
    ASSERT_TRUE(ok) << msg;
    ASSERT_GE(args.size(), 2u);
    // The input file and the prefix come first, in this order. Their paths belong to the link, so
    // they are asked from it and not written into the cases.
    EXPECT_EQ(args[0], "-s=" + link->InputNexusFile());
    EXPECT_EQ(args[1], "-pre=" + link->PrefixPath());
    size_t skip = 2;
    // rfind with position 0 is a test for the start of the string. A partition argument may or may
    // not be there; when it is, its path is checked and the comparison below starts one place
    // later.
    if (args[2].rfind("-spp=", 0) == 0) {
      EXPECT_EQ(args[2], "-spp=" + link->PartitionsFile());
      ++skip;
    }
    // The offset is cast because iterator arithmetic is signed while skip is not.
    EXPECT_EQ(std::vector<std::string>(args.begin() + static_cast<long>(skip), args.end()), c.Args)
        << c.Options[0];
  }
}

// Order counts, not just presence: "-bsrep" before "-bsflag" is refused although both are there,
// and "+ASC" has to follow the model. A duplicate is the same whole line given twice.
TEST(IQTreeLinkArgs, RefusedOptionLists) {
  struct TCase {
    std::vector<std::string> Options;
    std::string Msg;
  } cases[] = {
      {{"+ASC=+ASC", "-m=HKY"}, "the use of ascertainment bias correction requires that a model be specified"},
      {{"-bsflag=-bb"}, "missing number of bootstrap replicates"},
      {{"-bsrep=100", "-bsflag=-b"}, "missing number of bootstrap replicates"},
      {{"-x=1", "-x=1"}, "duplicate command args?: -x=1"},
  };
  auto link = TIQTreeLink::CreateArgsValidator();
  for (const TCase& c : cases) {
    // Starts at the opposite of the expected answer, so the check rests on what validation
    // returned.
    bool ok = true;
    std::string msg;
    Args(*link, c.Options, ok, msg);
    EXPECT_FALSE(ok) << c.Msg;
    // The validator ends its message with a newline, which the cases leave out.
    EXPECT_EQ(msg, c.Msg + "\n");
  }
}

TEST(IQTreeLinkArgs, ArgumentsOfTheShippedRowsAsTheGridGivesThem) {
  TOptionsGridModel grid;
  std::string msg;
  ASSERT_TRUE(grid.LoadJSON(std::string(ZOVA_SOURCE_DIR) + "/" +
                                IQTreeDefinitionRelativePath(TIQTreeAnalysis::ModelSelection, TIQTreeDataKind::DNA),
                            snNucleotide, msg));
  // The ticked row is the one expected to show up as the valueless "-mtree=" below.
  grid.GetSetting("Use Full Tree Search")->SetIsChecked(true);
  TStringList shortArgs;
  grid.GetShortCmdArgs(shortArgs);
  auto link = TIQTreeLink::CreateArgsValidator();
  TStringList args;
  ASSERT_TRUE(link->ComputeCmdArgs(shortArgs, args));
  // "-s" of the grid is replaced by the run's own input file.
  EXPECT_EQ(args.ToVector(), (std::vector<std::string>{"-s=" + link->InputNexusFile(), "-pre=" + link->PrefixPath(),
                                                       "-st=DNA", "-merit=AIC", "-mtree=", "-m=TESTONLY",
                                                       "-nt=AUTO"}));
  // TESTONLY makes the program choose a model, so the link must not regard the model as given.
  EXPECT_FALSE(link->FFixedModel);
}

class IQTreeLinkRun : public ::testing::Test {
 protected:
  // Questions asked during a test are answered from this recorder's queue instead of opening a
  // window.
  void SetUp() override { SetDialogs(&Dialogs_); }
  void TearDown() override {
    // Has to happen before the fixture is destroyed, or the global pointer would refer to a dead
    // recorder.
    SetDialogs(nullptr);
    // The program path is shared by the whole process and one test overwrites it. Without this
    // reset the real tree search could run the fake script.
    IQTreeProgram() = "iqtree2";
  }
  TRecordingDialogs Dialogs_;
  // A fresh folder for each test, in which the links create their files.
  test::TTempDir Dir;
};

// Records what the results commands asked of the windows.
struct THost : IIQTreeResultsHost {
  // One entry for each request, in order, so that a test can compare the whole sequence at once.
  std::vector<std::string> Calls;
  // Returned as the user's choice of folder; an empty string stands for a cancelled choice.
  std::string Folder;
  // Decides whether CloseTreeViewer reports that a viewer was closed.
  bool Viewer = true;
  void ShowTreeTab(TIQTreeLink&, bool Consensus) override { Calls.push_back(Consensus ? "consensus" : "tree"); }
  void OpenTextFile(const std::string& Path) override { Calls.push_back("open " + fs::path(Path).extension().string()); }
  void ShowPicture(const std::string& Path, const std::string&) override {
    Calls.push_back("picture " + fs::path(Path).filename().string());
  }
  std::string ChooseFolder(const std::string&) override { return Folder; }
  // With a viewer, the link is told of the closing before this returns, so its HasTreeViewer state
  // is already up to date for the caller.
  bool CloseTreeViewer(TIQTreeLink& L) override {
    Calls.push_back("close");
    if (Viewer) L.TreeViewerClosed();
    return Viewer;
  }
};

TEST_F(IQTreeLinkRun, FilesReportValuesAndASecondRunBesideTheFirst) {
  TIQTreeLink link(Dir.Path().string());
  // The first link in a folder has no number in its file names.
  EXPECT_EQ(link.Increment(), "");
  EXPECT_EQ(fs::path(link.ReportFile()).filename(), "IQTree-2-result.iqtree");
  // Once the input file exists the plain name is taken, so the next link in this folder gets "-1"
  // and can't overwrite the first one's files.
  std::ofstream(link.InputNexusFile()) << "#NEXUS\n";
  auto second = TIQTreeLink::CreateInFolder(link.Folder());
  EXPECT_EQ(second->Increment(), "-1");
  EXPECT_EQ(fs::path(second->ReportFile()).filename(), "IQTree-2-result-1.iqtree");

  // A stand-in writes a report; the link reads it back after the run.
  IQTreeProgram() = (Dir / "fake");
  // The script takes $4 as the prefix. The link passes "-s", the input file, "-pre" and the prefix
  // as its first four words, so the report lands where the link looks for it. This breaks if those
  // arguments move. The quoted 'E' stops the shell from expanding anything in the report text.
  std::ofstream(IQTreeProgram()) << "#!/bin/sh\ncat > \"$4.iqtree\" <<'E'\nType of analysis: tree reconstruction + "
                                    "ultrafast bootstrap (1000 replicates)\nLog-likelihood of the tree: -1234.5678 "
                                    "(s.e. 12.3)\n  Since you used ultrafast bootstrap (UFBoot) please also cite: \nE\n"
                                    "echo done\n";
  // The stream above is already closed here; the system would refuse to run a file that is still
  // open for writing.
  fs::permissions(IQTreeProgram(), fs::perms::owner_all);
  TIQTreeLink run(Dir.Path().string());
  run.SetExecutablePath(IQTreeProgram());
  std::vector<std::string> lines;
  run.FOnNewLine = [&](const std::string& l) { lines.push_back(l); };
  run.Execute();
  EXPECT_EQ(run.ExitCode(), 0) << run.Messages().Text();
  // The report goes into a file, so the echo is the sole line on the output.
  EXPECT_EQ(lines, std::vector<std::string>{"done"});
  // The value is the rest of the line after the label, standard error included, so it is text and
  // not a number.
  EXPECT_EQ(run.LogLikelihoodStr(), "-1234.5678 (s.e. 12.3)");
  EXPECT_EQ(run.AnalysisTypeStr(), "tree reconstruction + ultrafast bootstrap (1000 replicates)");
  // No options were set on this link, so the count can come only from the report.
  EXPECT_EQ(run.NumBootReps(), 1000);
  EXPECT_EQ(run.BootstrapTestCitation(), "UFBoot2Citation");  // the citation file's name
  // The report has no consensus line; the value is then empty and not an error.
  EXPECT_EQ(run.ConsensusLogLikelihoodStr(), "");
  // Every run value the caption template reads is published under its name.
  std::ifstream templ(std::string(ZOVA_SOURCE_DIR) + "/Private/Templates/IQTree.htm");
  const std::string text((std::istreambuf_iterator<char>(templ)), std::istreambuf_iterator<char>());
  // The capture is the bare property name that follows "TIQTreeLink." in the template.
  const std::regex field(R"(TIQTreeLink\.(\w+))");
  int32_t fields = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it, ++fields)
    EXPECT_TRUE(run.PublishesProperty((*it)[1].str())) << (*it)[1].str();
  // A template that can't be read gives no matches, and the loop above would then pass without
  // checking a name.
  EXPECT_GE(fields, 5);
  EXPECT_EQ(run.PublishedClassName(), "TIQTreeLink");
  // The same values as above, now fetched by name: text stays text and the count is available as
  // an integer.
  EXPECT_EQ(run.GetPublishedValue("LogLikelihoodStr")->AsText(), "-1234.5678 (s.e. 12.3)");
  EXPECT_EQ(run.GetPublishedValue("NumBootReps")->AsInteger(), 1000);
  // The run's files go with the link.
  const std::string report = run.ReportFile();
  {
    TIQTreeLink gone(Dir.Path().string());
    std::ofstream(gone.ReportFile()) << "x";
    std::ofstream(gone.TreeFile()) << "x";
    EXPECT_EQ(gone.NumTreeFiles(), 1);
    // Removes the files of this link alone; the report of the earlier run, still alive beside it,
    // has to survive, as checked after the block.
    gone.CleanupFiles();
    EXPECT_FALSE(fs::exists(gone.ReportFile()));
  }
  EXPECT_TRUE(fs::exists(report));
}

TEST_F(IQTreeLinkRun, ClearResultsKeepsTheLinkUnlessTheResultsReallyGo) {
  TIQTreeLink link(Dir.Path().string());
  // Tree and report are written by hand, since no program runs here; they give the save something
  // to copy.
  std::ofstream(link.TreeFile()) << "(T1,(T2,T3));\n";
  std::ofstream(link.ReportFile()) << "report\n";
  THost host;
  link.SetHasTreeViewer(true);
  // Starts as true so that the first check shows the command setting it to false.
  bool cleared = true;
  // Cancel in the question: nothing happens.
  Dialogs_.PushReply(mrCancel);
  // The return value says that the command was recognised, while cleared says whether the results
  // are gone. A cancelled close is therefore true with cleared false.
  EXPECT_TRUE(link.DoResultsCommand(TIQTreeLink::CloseCommand, host, cleared));
  EXPECT_FALSE(cleared);
  EXPECT_TRUE(link.HasTreeViewer());
  // Save chosen but the folder choice cancelled: the save did not complete.
  Dialogs_.PushReply(mrYes);
  host.Folder = "";
  EXPECT_TRUE(link.DoResultsCommand(TIQTreeLink::CloseCommand, host, cleared));
  EXPECT_FALSE(cleared);
  // The flag stays set after a save that was broken off, so the results still count as unsaved at
  // the next close.
  EXPECT_TRUE(link.FHasUnsavedResults);
  // Save into a folder that already holds a result, then Cancel the overwrite:
  // no completed save, nothing discarded.
  test::TTempDir target;
  // Takes the name the saved tree would get, which brings up the overwrite question.
  std::ofstream(target / "inferred-tree.nwk") << "mine\n";
  host.Folder = target.Path().string();
  // Replies are used in the order pushed: the first answers whether to save, the second whether to
  // overwrite.
  Dialogs_.PushReply(mrYes);
  Dialogs_.PushReply(mrCancel);
  EXPECT_TRUE(link.DoResultsCommand(TIQTreeLink::CloseCommand, host, cleared));
  EXPECT_FALSE(cleared);
  EXPECT_TRUE(link.FHasUnsavedResults);
  // The report's name was free, yet it was not copied: the cancel leaves the folder as it was and
  // not half filled.
  EXPECT_FALSE(fs::exists(target / "iqtree-report.txt"));
  // "No" numbers the copies; then the results count as saved and go.
  Dialogs_.PushReply(mrYes);
  Dialogs_.PushReply(mrNo);
  EXPECT_TRUE(link.DoResultsCommand(TIQTreeLink::CloseCommand, host, cleared));
  EXPECT_TRUE(cleared);
  // Both copies carry the number 0, although only the tree's name was taken, so files of one save
  // can be recognised as a set.
  EXPECT_TRUE(fs::exists(target / "inferred-tree-0.nwk"));
  EXPECT_TRUE(fs::exists(target / "iqtree-report-0.txt"));
  std::ifstream mine(target / "inferred-tree.nwk");
  std::string kept;
  std::getline(mine, kept);
  // The file that was there before keeps its content.
  EXPECT_EQ(kept, "mine");
  EXPECT_FALSE(link.HasTreeViewer());
  // The viewer is closed as part of clearing, and no window is asked for anything after that.
  EXPECT_EQ(host.Calls.back(), "close");
  // Discard: no save asked, cleared.
  TIQTreeLink other(Dir.Path().string());
  Dialogs_.PushReply(mrNo);
  // This link has no viewer, and the host reports none closed; the results can go all the same.
  host.Viewer = false;
  EXPECT_TRUE(other.DoResultsCommand(TIQTreeLink::CloseCommand, host, cleared));
  EXPECT_TRUE(cleared);
}

TEST_F(IQTreeLinkRun, CommandsReachTheirWindows) {
  TIQTreeLink link(Dir.Path().string());
  THost host;
  bool cleared = false;
  // No run has taken place and none of these files exist. What is tested is which window each
  // command asks for and with which path.
  for (const char* c : {TIQTreeLink::InferredTreeCommand, TIQTreeLink::ConsensusTreeCommand,
                        TIQTreeLink::BranchLikelihoodCommand, TIQTreeLink::SplitsCommand, TIQTreeLink::LogFileCommand,
                        TIQTreeLink::SummaryCommand, TIQTreeLink::QuartetsCommand})
    EXPECT_TRUE(link.DoResultsCommand(c, host, cleared)) << c;
  // The calls are expected in the order of the commands above.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"tree", "consensus", "open .mldist", "open .nex", "open .log",
                                                  "open .iqtree", "picture IQTree-2-result.lmap.svg"}));
  // An unknown command is answered with false and not with an exception.
  EXPECT_FALSE(link.DoResultsCommand("Delete Everything", host, cleared));
}

// Writes sequences as the NEXUS input of a run, the taxa renamed T1, T2, ...
void WriteNexus(const std::string& File, const std::vector<std::pair<std::string, std::string>>& Seqs) {
  // NCHAR is taken from the first sequence, so the list must not be empty and the sequences must
  // have equal length, that is, be aligned.
  std::ofstream f(File);
  f << "#NEXUS\nBEGIN DATA;\n  DIMENSIONS NTAX=" << Seqs.size() << " NCHAR=" << Seqs[0].second.size()
    << ";\n  FORMAT DATATYPE=DNA MISSING=? GAP=-;\n  MATRIX\n";
  for (size_t i = 0; i < Seqs.size(); ++i) {
    std::string seq = Seqs[i].second;
    // toupper is undefined for negative values other than EOF, which a plain char can hold, so the
    // character goes through unsigned char.
    for (char& c : seq) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Taxa count from one: the sequence at index 0 is T1. The code that restores the names relies
    // on this.
    f << "T" << i + 1 << " " << seq << "\n";
  }
  f << ";\nEND;\n";
}

// The name is the whole header line after ">". Wrapped sequence lines are joined, and text before
// the first header is ignored.
std::vector<std::pair<std::string, std::string>> ReadFasta(const std::string& Path) {
  std::ifstream in(Path);
  std::vector<std::pair<std::string, std::string>> seqs;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>')
      seqs.emplace_back(line.substr(1), "");
    else if (!seqs.empty())
      seqs.back().second += line;
  }
  return seqs;
}

TEST_F(IQTreeLinkRun, ATreeSearchOnWoodmouseEqualsARunByHand) {
  // The search needs the real program, so a machine without it skips the test and doesn't fail.
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  const std::string fixtures = std::string(ZOVA_TEST_DATA_DIR) + "/links/iqtree/";
  const auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  ASSERT_EQ(seqs.size(), 15u);
  TOptionsGridModel grid;
  std::string msg;
  ASSERT_TRUE(grid.LoadJSON(std::string(ZOVA_SOURCE_DIR) + "/" +
                                IQTreeDefinitionRelativePath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::DNA),
                            snNucleotide, msg));
  for (const char* row : {"DNA model", "Specify a seed for the run (-seed)", "Number of Threads"})
    grid.GetSetting(row)->SetIsChecked(true);
  // The cast is unchecked, so this row has to be an integer setting. The fixed seed makes the
  // search repeatable.
  static_cast<TIntegerAnalysisSetting*>(grid.GetSetting("Specify a seed for the run (-seed)"))->SetIntValue(1);
  TStringList options;
  grid.GetShortCmdArgs(options);
  TIQTreeLink link(Dir.Path().string());
  link.FIsTreeSearch = true;
  // The link passes its input by path, so the file has to be written before Execute.
  WriteNexus(link.InputNexusFile(), seqs);
  link.SetOptions(options);
  link.Execute();
  ASSERT_EQ(link.ExitCode(), 0) << link.Messages().Text() << link.RunLog().Text();
  // The blanks at both ends keep a longer value from matching, such as a seed of 11 or a model
  // "HKY+G".
  EXPECT_NE(link.CommandLine().find(" -seed 1 -nt 1 -m HKY "), std::string::npos) << link.CommandLine();
  double lnl = 0, hand = 0;
  // The text goes on with the standard error in brackets; reading a double stops at the blank
  // before it.
  std::istringstream(link.LogLikelihoodStr()) >> lnl;
  std::ifstream(fixtures + "woodmouse_hky_lnl.txt") >> hand;
  // The likelihood is the end of a numerical optimisation, so a small difference is allowed.
  EXPECT_NEAR(lnl, hand, 1e-3);
  // The same tree (Robinson-Foulds 0) once the run's names are restored.
  TStringList ids, names;
  // The numbering has to follow WriteNexus: T1 is seqs[0], T2 is seqs[1] and so on.
  for (size_t i = 0; i < seqs.size(); ++i) {
    ids.Add("T" + std::to_string(i + 1));
    names.Add(seqs[i].first);
  }
  std::string newick, handNewick;
  std::getline(std::ifstream(link.TreeFile()), newick);
  std::getline(std::ifstream(fixtures + "woodmouse_hky.treefile"), handNewick);
  TTreeList ours, theirs;
  // Importing against ids fixes the taxon order, so the real names can be put in by position. The
  // tree made by hand is imported with names in that same order, which gives both trees the same
  // taxon numbering.
  ASSERT_TRUE(ours.ImportFromNewick(newick, &ids));
  ours.SetOTUNames(names);
  ASSERT_TRUE(theirs.ImportFromNewick(handNewick, &names));
  TRobinsonFouldsMetric rf;
  // Zero means that both trees have the same splits.
  EXPECT_EQ(rf.Compute_RF_Distance(*ours[0], *theirs[0]), 0.0);
}

// The runs above compare trees by our Robinson-Foulds metric: on IQ-TREE's
// woodmouse tree (near-zero branches and all) it gives phangorn's RF.dist.
TEST(IQTreeResultTrees, RobinsonFouldsAsPhangornGivesIt) {
  const std::string fixtures = std::string(ZOVA_TEST_DATA_DIR) + "/";
  // Each tree file is read as one Newick tree on its first line; a missing file gives an empty
  // string, which the import check then has to catch.
  auto firstLine = [](const std::string& File) {
    std::string line;
    std::getline(std::ifstream(File), line);
    return line;
  };
  TTreeList ref;
  // Without a name list the taxa take their order from this file. The names collected below pass
  // that order on to each tree compared with it.
  ASSERT_TRUE(ref.ImportFromNewick(firstLine(fixtures + "links/iqtree/woodmouse_hky.treefile"), nullptr));
  TStringList names;
  for (int32_t i = 0; i < ref.NoOfOTUs(); ++i) names.Add(ref.GetOTUName(i));
  std::vector<std::string> nni;
  // The loop adds an empty slot and reads the line into it. The read that fails at the end has
  // already added its slot, so the list ends with one empty entry after the last tree.
  for (std::ifstream in(fixtures + "links/iqtree/woodmouse_hky_nni.nwk"); std::getline(in, nni.emplace_back());) {
  }
  std::ifstream cases(fixtures + "links/iqtree/rf_phangorn.txt");
  TRobinsonFouldsMetric rf;
  int checked = 0;
  for (std::string tree; cases >> tree;) {
    // No distance is negative, so if the file ends before the number, the comparison can't succeed
    // by chance.
    double expected = -1;
    cases >> expected;
    // "nni:3" means the third line: the text after the colon is 3, and one less gives index 2. A
    // number outside the list makes at() throw. Other entries are paths below the test data
    // folder.
    const std::string newick = tree.rfind("nni:", 0) == 0 ? nni.at(std::stoul(tree.substr(4)) - 1)
                                                          : firstLine(fixtures + tree);
    TTreeList other;
    ASSERT_TRUE(other.ImportFromNewick(newick, &names)) << tree;
    // The distance is a whole number of splits, so it can be compared exactly.
    EXPECT_EQ(rf.Compute_RF_Distance(*ref[0], *other[0]), expected) << tree;
    ++checked;
  }
  // A case file that is missing or cut short would end the loop early and otherwise pass.
  EXPECT_EQ(checked, 8);
}

}  // namespace
}  // namespace zova
