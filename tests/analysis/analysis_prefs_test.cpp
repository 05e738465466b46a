/*
 * Drives the options dialog without a window, through the calls its grid and buttons would make,
 * and checks the rows, messages and files that result. A dialog is first told its analysis and
 * data, and InitSettings then builds the rows from that. Edits go by grid row number, looked up by
 * caption because the numbering shifts as rows come and go. Choices travel between dialogs through
 * the settings file at Path, which FormClose writes, so a test that carries a choice into a new
 * dialog closes the old one first. Messages go to a recorder and are compared in the order they
 * appeared.
 */
#include "analysis/analysis_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/analysis_host.h"
#include "analysis/analysis_settings.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/private_folder.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// One options dialog without a window over a settings file of its own.
class AnalysisPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = Scratch / "prefs.json";
    // These switches live outside the fixture and keep their values from test to test. A test that
    // turned them on and stopped at a failed ASSERT would otherwise change the rows of the tests
    // after it.
    IsPrototyper = false;
    IsDeveloper = false;
    EnableSubsamplingAnalyses = false;
  }

  enum TData { Nuc, Coding, Amino, Dist };
  // InitSettings comes last because it builds the rows from the operation, data type and site
  // count set before it. A caller that needs more state, such as a taxa list, sets up the dialog
  // by hand or runs InitSettings a second time.
  std::unique_ptr<TAnalysisPrefs> Open(TDistTreeDlgOption Kind, TData Data, int32_t Sites = 1000) {
    auto p = std::make_unique<TAnalysisPrefs>(Path);
    p->SetOperation(Kind);
    if (Data == Dist) {
      p->SetIsDist(true);
    } else {
      // Coding data count as nucleotide data too: for Coding the three calls pass true, false,
      // true, and for Amino false, true, false.
      p->SetIsNuc(Data != Amino);
      p->SetIsAmino(Data == Amino);
      p->SetIsCoding(Data == Coding);
    }
    p->SetNumSites(Sites);
    p->InitSettings();
    return p;
  }
  // Chooses Item of the shown pick-list row Caption as the grid's editor does.
  static void Choose(TAnalysisPrefs& p, const std::string& Caption, const std::string& Item) {
    // Grid row 0 is the header, and GridRowCount counts it, so the rows run from 1 to
    // GridRowCount() - 1.
    for (int32_t r = 1; r < p.GridRowCount(); ++r) {
      auto* row = p.ShownRow(r);
      if (row->GetName() != Caption) continue;
      // Guards the static_cast below, which would be undefined for a row of another class. A
      // failed ASSERT leaves just this helper: the calling test is marked as failed but runs on.
      ASSERT_EQ(row->GetSettingType(), stPicklist) << Caption;
      const TStringList items = static_cast<TPickListAnalysisSetting*>(row)->PickListStrings();
      const int32_t i = items.IndexOf(Item);
      ASSERT_GE(i, 0) << Item << " is not an item of " << Caption;
      // The choice can show or hide other rows, so the walk ends here instead of going on over a
      // changed numbering.
      p.ChoosePickListItem(r, i);
      return;
    }
    // A row that exists but is hidden ends up here as well, so each successful call also proves
    // that the row was on the grid.
    FAIL() << Caption << " is not shown";
  }
  static bool Shown(const TAnalysisPrefs& p, const std::string& Caption) {
    for (int32_t r = 1; r < p.GridRowCount(); ++r)
      if (p.ShownRow(r)->GetName() == Caption) return true;
    return false;
  }
  // Gives -1 when the row is not shown. A number stays good only while the set of shown rows is
  // unchanged.
  static int32_t GridRowOf(const TAnalysisPrefs& p, const std::string& Caption) {
    for (int32_t r = 1; r < p.GridRowCount(); ++r)
      if (p.ShownRow(r)->GetName() == Caption) return r;
    return -1;
  }

  test::TTempDir Scratch;  // this test's own folder, removed with the fixture
  std::string Path;
  // Takes the place of the message boxes, so no test waits for a user. PushReply queues the answer
  // for a question that is still to come.
  TScopedRecordingDialogs Dialogs;
};

TEST_F(AnalysisPrefsTest, DistanceTreeRowsFollowTheDataAndTheDeletionChoice) {
  // Distance data: no data-subset and no phylogeny-test rows; the threads row does not apply.
  auto d = Open(dtdoNJTree, Dist);
  EXPECT_FALSE(d->HasSetting("Gaps/Missing Data"));
  EXPECT_FALSE(d->HasSetting("Test of Phylogeny"));
  // HasSetting looks through all rows of the dialog, Shown just through those on the grid. The
  // threads row is therefore found here although it does not apply to distance data.
  ASSERT_TRUE(d->HasSetting("Number of Threads"));
  EXPECT_FALSE(d->CurrentOption("Number of Threads")->GetIsApplicable());
  EXPECT_FALSE(Shown(*d, "System Resource Usage"));

  auto p = Open(dtdoNJTree, Coding);
  EXPECT_EQ(p->CurrentOptionStr("Model/Method"), "Maximum Composite Likelihood");
  EXPECT_EQ(p->CurrentOptionStr("Gaps/Missing Data"), "Pairwise deletion");
  EXPECT_TRUE(p->HasSetting("Select Codon Positions"));
  EXPECT_TRUE(p->PanelVisible(TEllipsisPanel::SelectCodonPos));
  EXPECT_FALSE(Shown(*p, "Site Coverage Cutoff (%)"));
  // Every shown row is one grid row; row 0 is the header.
  int32_t applicable = 0;
  // Each bool adds 0 or 1, which makes the sum the number of rows that are both visible and
  // applicable.
  for (const auto& r : p->CurrentOptions()) applicable += r->GetIsVisible() && r->GetIsApplicable();
  EXPECT_EQ(p->GridRowCount(), applicable + 1);

  Choose(*p, "Gaps/Missing Data", "Partial deletion");
  ASSERT_TRUE(Shown(*p, "Site Coverage Cutoff (%)"));
  EXPECT_TRUE(p->SettingIsEditable(GridRowOf(*p, "Site Coverage Cutoff (%)")));
  EXPECT_EQ(p->CurrentOptionStr("Site Coverage Cutoff (%)"), "95");
  EXPECT_TRUE(p->GetIsPartialDeletion());
  EXPECT_EQ(p->GetSiteCoverage(), 95);
  Choose(*p, "Gaps/Missing Data", "Complete deletion");
  EXPECT_FALSE(Shown(*p, "Site Coverage Cutoff (%)"));
  // With the cutoff row gone the getter answers -1, not the 95 it gave under partial deletion.
  EXPECT_EQ(p->GetSiteCoverage(), -1);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(AnalysisPrefsTest, ModelRowsFollowTheDataTypeAndTheModel) {
  auto amino = Open(dtdoMLTree, Amino);
  EXPECT_EQ(amino->CurrentOptionStr("Model/Method"), "Jones-Taylor-Thornton (JTT) model");
  auto nuc = Open(dtdoMLTree, Nuc);
  EXPECT_EQ(nuc->CurrentOptionStr("Model/Method"), "Tamura-Nei model");

  // Uniform rates take the gamma rows out of the grid; gamma brings them back.
  Choose(*nuc, "Rates among Sites", "Uniform Rates");
  EXPECT_FALSE(Shown(*nuc, "Gamma Parameter"));
  EXPECT_FALSE(Shown(*nuc, "No of Discrete Gamma Categories"));
  Choose(*nuc, "Rates among Sites", "Gamma Distributed (G)");
  EXPECT_TRUE(Shown(*nuc, "No of Discrete Gamma Categories"));
  EXPECT_EQ(nuc->CurrentOptionStr("No of Discrete Gamma Categories"), "5");

  // A distance model without variance: the distance pack follows the chosen model.
  auto dist = Open(dtdoPairwiseDist, Nuc);
  Choose(*dist, "Model/Method", "p-distance");
  EXPECT_TRUE(dist->GetDistPack().DoesContain(gdPropDist));
  Choose(*dist, "Model/Method", "Kimura 2-parameter model");
  EXPECT_TRUE(dist->GetDistPack().DoesContain(gdKimura2para));
  // A p-distance entry left over from the earlier choice would go unnoticed by the check above;
  // changing the model has to replace the entry, not add one.
  EXPECT_FALSE(dist->GetDistPack().DoesContain(gdPropDist));
}

TEST_F(AnalysisPrefsTest, ParsimonySearchMethodSwitchesItsNumbers) {
  auto p = Open(dtdoMPTree, Nuc);
  Choose(*p, "MP Search Method", "Subtree-Pruning-Regrafting (SPR)");
  // The 4 set here has to outlive the row's absence: branch-and-bound hides the row, and TBR
  // brings it back still holding 4.
  p->SetIntegerValue(GridRowOf(*p, "MP Search level"), 4);
  ASSERT_EQ(p->CurrentOptionStr("MP Search level"), "4");
  Choose(*p, "MP Search Method", "Max-mini Branch-&-bound");
  EXPECT_FALSE(Shown(*p, "MP Search level"));
  EXPECT_FALSE(Shown(*p, "No. of Initial Trees (random addition)"));
  Choose(*p, "MP Search Method", "Tree-Bisection-Reconnection (TBR)");
  ASSERT_TRUE(Shown(*p, "MP Search level"));
  EXPECT_EQ(p->CurrentOptionStr("MP Search level"), "4");
  EXPECT_TRUE(p->SettingIsEditable(GridRowOf(*p, "No. of Initial Trees (random addition)")));
  // A spin value beyond the limits is brought within them.
  p->SetIntegerValue(GridRowOf(*p, "MP Search level"), 9);
  // The 9 is cut to 5, the row's upper limit, and not refused, so the earlier 4 is gone.
  EXPECT_EQ(p->CurrentOptionStr("MP Search level"), "5");
}

TEST_F(AnalysisPrefsTest, OkRefusesUnusableTreeChoices) {
  auto p = Open(dtdoMLTree, Nuc);
  Choose(*p, "Initial Tree for ML", "Use tree from file");
  ASSERT_TRUE(Shown(*p, "Initial Tree File"));
  // No file is named yet. The next click has a name but no such file, and gets a message of its
  // own.
  EXPECT_EQ(p->OkBtnClick(), mrNone);
  p->UpdateRow("Initial Tree File", "/no/such/file.nwk");
  EXPECT_EQ(p->OkBtnClick(), mrNone);
  // With this choice the bad file name no longer counts, so the third refusal comes from combining
  // multiple initial trees with bootstrapping.
  Choose(*p, "Initial Tree for ML", "Make multiple initial trees automatically (Maximum Parsimony)");
  Choose(*p, "Test of Phylogeny", "Standard Bootstrap (slow)");
  EXPECT_EQ(p->OkBtnClick(), mrNone);
  // Messages are kept in the order shown, so entries 0 to 2 belong to the three refused clicks.
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Msg, "You must specify a tree file in order to continue.");
  EXPECT_EQ(shown[1].Msg, "The tree file you specified does not exist.");
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // starts-with test. The rest of the message is left open.
  EXPECT_EQ(shown[2].Msg.rfind("Using multiple inital trees in tandem with bootstrapping is not yet supported.", 0),
            0u);
  Choose(*p, "Test of Phylogeny", "None");
  EXPECT_EQ(p->OkBtnClick(), mrOk);
  EXPECT_EQ(p->GetInitialTreeMethod(), 6);
  EXPECT_TRUE(p->GetTreePack().DoesContain(ttML));
}

TEST_F(AnalysisPrefsTest, RememberedChoicesSurviveRestartAndCancelForgetsEdits) {
  {
    auto p = Open(dtdoPairwiseDist, Nuc);
    Choose(*p, "Model/Method", "Tamura-Nei model");
    EXPECT_EQ(p->OkBtnClick(), mrOk);
    // Writes the remembered choices to Path. The block then destroys this dialog, so the next one
    // can know Tamura-Nei only from the file.
    p->FormClose();
  }
  auto p = Open(dtdoPairwiseDist, Nuc);
  EXPECT_EQ(p->CurrentOptionStr("Model/Method"), "Tamura-Nei model");
  Choose(*p, "Model/Method", "p-distance");
  // Cancel has to drop the p-distance choice even though FormClose follows; the new set-up goes
  // back to the last accepted model.
  EXPECT_EQ(p->CancelBtnClick(), mrCancel);
  p->FormClose();
  p->InitSettings();
  EXPECT_EQ(p->CurrentOptionStr("Model/Method"), "Tamura-Nei model");

  // Rows sharing a pick-list name share the remembered choice.
  auto q = Open(dtdoMLInferSiteBySiteRates, Nuc);
  EXPECT_FALSE(Shown(*q, "Tree Contains Times"));
  Choose(*q, "Tree to Use", "Use tree from file");
  Choose(*q, "Tree Contains Times", "Yes");
  // The Yes was given under the caption "Tree Contains Times" and is looked up below under "Use
  // times from tree file". Neither OK nor Cancel was clicked, so closing alone has to keep it.
  q->FormClose();
  // Set up by hand because Open would run InitSettings before the taxa list is there.
  auto e = std::make_unique<TAnalysisPrefs>(Path);
  e->SetOperation(dtdoEpML);
  e->SetIsNuc(true);
  TStringList taxa;
  for (const char* t : {"Homo_sapiens=Primates", "Pan", "Mus"}) taxa.Add(t);
  e->SetTaxaList(taxa);
  EXPECT_EQ(e->GetTaxaList()[0], "Homo_sapiens {Primates}");
  EXPECT_EQ(e->GetTaxaList()[1], "Pan");
  e->InitSettings();
  EXPECT_EQ(e->CurrentOptionStr("Use times from tree file"), "Yes");
}

// Taxon names come from the user's data and may hold any character: the
// triplet rows of the relative-rate test offer every name, one item per
// taxon in data order (the run takes the taxon by item position). A name
// holding "=" is listed as name {value}, the taxa list's form of such lines.
TEST_F(AnalysisPrefsTest, TheTripletRowsOfferEveryNameAsWritten) {
  // Nearly every name holds something that a comma-separated, quoted list could split, trim or
  // lose: quotes, commas, outer blanks, a tab, a control character. The last one is ordinary, for
  // comparison.
  std::vector<std::string> names = {
      "<img src=\"x\" onerror=\"alert(1)\">", "</script><script>alert('2')</script>", "a,b", "\"quoted\"",
      " spaced ", "tab\there", "bell\x07", "plain"};
  auto p = std::make_unique<TAnalysisPrefs>(Path);
  p->SetOperation(dtdoTajimaClockTest);
  p->SetIsNuc(true);
  TStringList taxa;
  for (const std::string& n : names) taxa.Add(n);
  p->SetTaxaList(taxa);
  p->InitSettings();
  // Changed only after SetTaxaList has received the raw name. The split falls on the first "=", so
  // the later one in onerror= stays inside the braces.
  names[0] = "<img src {\"x\" onerror=\"alert(1)\">}";
  const char* rows[] = {"Taxon A", "Taxon B", "Outgroup"};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i]);
    const auto* row = dynamic_cast<const TPickListAnalysisSetting*>(p->CurrentOption(rows[i]));
    ASSERT_NE(row, nullptr);
    // Compares the whole list, so a missing, extra or reordered item fails as well as an altered
    // one.
    EXPECT_EQ(row->PickListStrings().ToVector(), names);
    // The three rows start on different taxa: items 0, 1 and 2 in row order.
    EXPECT_EQ(row->GetItemIndex(), i);
    EXPECT_EQ(row->GetStringValue(), names[static_cast<size_t>(i)]);
  }
  // Names 0 to 2 were covered as the starting choices above; names 3 to 7 are now picked by hand
  // in one row.
  for (size_t i = 3; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    Choose(*p, "Outgroup", names[i]);
    const auto* row = dynamic_cast<const TPickListAnalysisSetting*>(p->CurrentOption("Outgroup"));
    EXPECT_EQ(row->GetItemIndex(), static_cast<int32_t>(i));
    EXPECT_EQ(row->GetStringValue(), names[i]);
  }
}

// A host whose active data were read with a chosen genetic code.
struct TCodedDataHost : TDefaultAnalysisHost {
  // Reads Code at each call, so a test can switch the code of the data between dialogs without
  // installing another host.
  std::string GetCodeTableName() const override { return Code; }
  std::string Code;
};

// The code row offers the code the data were read with, also after another
// code was chosen (and remembered) for other data.
TEST_F(AnalysisPrefsTest, TheGeneticCodeRowShowsTheCodeOfTheData) {
  TCodedDataHost host;
  // The replaced host is kept and put back at the end, since the new one is a local variable and
  // must not stay installed once the test is over.
  IAnalysisHost* previous = SetAnalysisHost(&host);
  struct TCase {
    const char* DataCode;
    const char* Shown;
  };
  // The data may spell the code with underscores or in lower case; the row has to show the list's
  // own spelling, so "Vertebrate_Mitochondrial" appears as "Vertebrate Mitochondrial".
  const TCase cases[] = {
      {"Vertebrate_Mitochondrial", "Vertebrate Mitochondrial"},
      {"Standard", "Standard"},
      {"invertebrate mitochondrial", "Invertebrate Mitochondrial"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DataCode);
    host.Code = c.DataCode;
    auto p = Open(dtdoPairwiseDist, Coding);
    Choose(*p, "Substitutions Type", "Syn-Nonsynonymous");
    EXPECT_EQ(p->CurrentOptionStr("Genetic Code Table"), c.Shown);
    // A choice made for these data is remembered, and does not carry over to data of another code.
    Choose(*p, "Genetic Code Table", "Yeast Mitochondrial");
    EXPECT_EQ(p->OkBtnClick(), mrOk);
    // Puts the yeast code on file. The next case thus opens with a remembered code that differs
    // from that of its data, and the data have to win.
    p->FormClose();
  }
  SetAnalysisHost(previous);
}

TEST_F(AnalysisPrefsTest, DamagedSettingsFileIsSetAsideAndDefaultsServe) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it. The text breaks off right after a key, so it cannot be parsed as
  // JSON.
  std::ofstream(Path) << "{\"numSettings\": 2, \"settings-0\": ";
  auto p = Open(dtdoPairwiseDist, Nuc);
  EXPECT_EQ(p->CurrentOptionStr("Model/Method"), "Maximum Composite Likelihood");
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
  EXPECT_EQ(shown[0].Msg.rfind("Failed to load saved analysis settings - restoring default settings: ", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(Path + ".damaged"));
  // Closing writes a sound file in its place.
  p->FormClose();
  // Built without InitSettings: the constructor alone loads the file, and PreviousOptionStr asks
  // for the remembered choice, not for a row.
  TAnalysisPrefs again(Path);
  EXPECT_EQ(again.PreviousOptionStr("Model/Method"), "Maximum Composite Likelihood");
  // Still the one warning from before, so the rewritten file was loaded without complaint.
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
}

TEST_F(AnalysisPrefsTest, HandingTheRowsOverLeavesTheDialogWithoutThem) {
  auto p = Open(dtdoMLTree, Nuc);
  ASSERT_EQ(p->OkBtnClick(), mrOk);
  EXPECT_GT(p->GetNumThreadsToUse(), 0);
  std::vector<std::unique_ptr<TAnalysisSetting>> taken;
  // Counted beforehand, because the transfer empties the dialog's own list.
  const size_t rows = p->CurrentOptions().size();
  p->TransferSettings(taken);
  ASSERT_EQ(taken.size(), rows);
  // Neither the rows nor the shown rows are held any more.
  EXPECT_TRUE(p->CurrentOptions().empty());
  EXPECT_TRUE(p->CurrentEnabledOptions().empty());
  EXPECT_EQ(p->GridRowCount(), 1);
  // A row number past the end gives null, not an error.
  EXPECT_EQ(p->ShownRow(1), nullptr);
  // With no threads row left to ask, the count falls back to 1, so a caller has to read the chosen
  // number before taking the rows.
  EXPECT_EQ(p->GetNumThreadsToUse(), 1);
  // The handed-over pick lists no longer write into the dialog's remembered choices.
  for (auto& r : taken)
    if (r->GetName() == "Model/Method") static_cast<TPickListAnalysisSetting*>(r.get())->SetItemIndex(0);
  EXPECT_EQ(p->PreviousOptionStr("Model/Method"), "Tamura-Nei model");
  // A new set-up and a new run work as before.
  p->InitSettings();
  // The rows are rebuilt from the remembered choices, which did not leave with the old rows.
  EXPECT_EQ(p->CurrentOptionStr("Model/Method"), "Tamura-Nei model");
}

TEST_F(AnalysisPrefsTest, QueriesOfTheChosenOptions) {
  auto p = Open(dtdoMLTree, Nuc);
  EXPECT_EQ(p->GetChosenOptionStrings()[0], "Analysis ====================");
  EXPECT_EQ(p->GetInitialTreeMethod(), 4);
  Choose(*p, "Branch Swap Filter", "None");
  // An exact comparison in long double. Without the L suffix the digits would be rounded to double
  // first and could differ from the returned value where long double is wider.
  EXPECT_EQ(p->GetMLSearchFilter(), 1.000000000001L);
  Choose(*p, "Branch Swap Filter", "Strong");
  EXPECT_EQ(p->GetMLSearchFilter(), 0.5L);
  EXPECT_EQ(p->GetPickList("Scope"), R"PL("In Sequence Pairs","Overall Average")PL");
  // The list text depends on the current state of the data: once groups exist, the same call
  // offers the group average, with no new InitSettings.
  p->SetHasGps(true);
  EXPECT_EQ(p->GetPickList("Scope"), R"PL("In Sequence Pairs","Average within Groups","Overall Average")PL");
  // The answer is -1 both for a row that holds no integer and for one that does not exist, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(p->GetIntegerSettingValue("Model/Method"), -1);
  EXPECT_EQ(p->GetIntegerSettingValue("No such row"), -1);
  // A missing row reads as false, whereas a row holding something other than Yes or No throws, as
  // shown below.
  EXPECT_FALSE(p->GetBooleanPickListSetting("No such row"));

  auto q = Open(dtdoMLInferSiteBySiteRates, Nuc);
  q->UpdateRow("Tree Contains Times", "Yes");
  EXPECT_TRUE(q->GetBooleanPickListSetting("Tree Contains Times"));
  // Replaces the items so that the row can hold a third value, which the boolean getter has to
  // reject.
  q->UpdatePickList("Tree Contains Times", R"PL("Maybe","No")PL", "MaybePickList");
  q->UpdateRow("Tree Contains Times", "Maybe");
  try {
    q->GetBooleanPickListSetting("Tree Contains Times");
    ADD_FAILURE() << "accepted Maybe";
  } catch (const std::exception& e) {
    // The row holds "Maybe", but the message quotes the value in lower case.
    EXPECT_EQ(std::string(e.what()), "invalid boolean pick list setting: \"maybe\"");
  }
}

TEST_F(AnalysisPrefsTest, SubsampleSizesFollowTheSiteCountAndTheFactor) {
  // The first two cases sit on either side of a step: 5000 sites still get 50 percent, 5001 get
  // 20. For two million sites the share is down to 0.1 percent.
  const std::pair<int32_t, const char*> Sizes[] = {{5000, "50.0"}, {5001, "20.0"}, {10001, "10.0"}, {2000000, "0.1"}};
  for (const auto& [sites, size] : Sizes) {
    TAnalysisPrefs p(Path);
    p.SetNumSites(sites);
    EXPECT_EQ(p.GetDefaultOptions("Subsample size (%)"), size) << sites;
  }
  TAnalysisPrefs p(Path);
  EXPECT_EQ(p.GetDefaultOptions("Max Relative Rate Ratio"), "20");
  // The second argument names the pick list and can change the default: this list starts on "Use
  // all sites", while the tree dialogs above start on "Pairwise deletion".
  EXPECT_EQ(p.GetDefaultOptions("Gaps/Missing Data", "CompAllPartialDelPickList"), "Use all sites");
  EXPECT_EQ(p.GetDefaultOptions("Approach", "AnyOtherList"), "Standard");
  EXPECT_TRUE(TAnalysisPrefs::IsBlacklistedFromUsingPrevOp("Focal Sequence"));

  // 0.5 on 10000 sites: ceil(100) sites, 1% of the data, and the maximum raised to 100.
  IsDeveloper = true;
  EnableSubsamplingAnalyses = true;
  auto m = Open(dtdoMLTree, Nuc, 10000);
  Choose(*m, "Test of Phylogeny", "Little Bootstraps (fast)");
  const int32_t factorRow = GridRowOf(*m, "Sample Size Factor");
  ASSERT_GT(factorRow, 0);
  // Pushed down to 1 first, so that the 100 found below has to come from the change of the factor.
  m->SetIntegerValue(GridRowOf(*m, "Max No. of Sites Per Sample"), 1);
  m->SetFloatValue(factorRow, 0.5);
  EXPECT_DOUBLE_EQ(static_cast<TFloatAnalysisSetting*>(m->CurrentOption("Subsample size (%)"))->GetValue(), 1.0);
  EXPECT_EQ(m->CurrentOptionStr("Max No. of Sites Per Sample"), "100");
  IsDeveloper = false;
  EnableSubsamplingAnalyses = false;
}

TEST_F(AnalysisPrefsTest, PanelsRefuseToDropTheLastChoice) {
  auto p = Open(dtdoPairwiseDist, Coding);
  // Boxes 0 to 2 may be cleared because one is still checked after each click. Clearing box 3
  // would leave none, so it is refused with a message and stays checked.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p->CodPosChkBxClick(i, false));
  EXPECT_FALSE(p->CodPosChkBxClick(3, false));
  EXPECT_TRUE(p->CodonPositions().Checked[3]);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Please select at least one type of position.");
  const TIncludeCodonPos positions = p->GetIncludeCodonPos();
  // The set follows the boxes: box 3 is the noncoding one, and box 0, cleared first, was the first
  // codon position.
  EXPECT_TRUE(positions.Contains(zovNoncoding));
  EXPECT_FALSE(positions.Contains(zov1stSite));

  p->SetHasSiteLabelTypes(true);
  // This is the sole label added here, so unchecking box 0 would leave no sites at all.
  p->AddSiteLabelType('a');
  EXPECT_FALSE(p->SiteLabelsCheckboxClick(0, false));
  EXPECT_TRUE(p->SiteLabelBoxes()[0].Checked);
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "Unchecking all Labels will result in an empty dataset. Please select at least one label");
}

TEST_F(AnalysisPrefsTest, PrototyperSymbolsAndLabels) {
  TAnalysisPrefs p(Path);
  p.SetDataType(snNucleotide);
  for (char c : {'N', 'n', '-', '?', '.'}) EXPECT_TRUE(p.ValidSpecialIs(c)) << c;
  for (char c : {'A', 'a', 'T', '#', '\0'}) EXPECT_FALSE(p.ValidSpecialIs(c)) << c;
  // The arguments are gap, missing and identical, in that order, while the message lists missing,
  // identical, gap. Here "?" serves as both gap and missing symbol.
  EXPECT_EQ(p.ExamineThreeSymbols('?', '?', '.'),
            "Three symbols must be different. Found: Missing(?),Identical(.),Gap(?)\r\n");
  EXPECT_EQ(p.ExamineThreeSymbols('\0', '?', '.'), "Invalid alignment gap symbol: \r\n");
  // The valid symbols depend on the data type, so the same character can pass for one type and
  // fail for another.
  p.SetDataType(snProtein);
  EXPECT_TRUE(p.ValidSpecialIs('X'));
  p.SetDataType(snDistance);
  EXPECT_FALSE(p.ValidSpecialIs('x'));
  EXPECT_TRUE(p.ValidSpecialIs('A'));

  // The Save Settings command checks the symbols first and asks again.
  p.DataSettings().GapSymbol = "";
  const TSaveSettingsResult r = p.SaveSettingsBtnClick();
  EXPECT_EQ(r.ModalResult, mrRetry);
  EXPECT_TRUE(r.ShowDataSettingsPage);
  // Restores the emptied gap symbol. Without this the symbol check would refuse again, and the
  // label check below would not be what is tested.
  p.DataSettingsDefaultsBtnClick();
  p.DataSettings().LabelledSitesIndex = 1;
  // The "a" is allowed and the "#" is not; one bad character is enough to refuse the whole text.
  p.DataSettings().LabelsToUse = "a#";
  EXPECT_EQ(p.SaveSettingsBtnClick().ModalResult, mrRetry);
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "Only letters, numbers, and the \"*\", \"+\", \"-\", and \"_\" characters can be used as site labels");
}

TEST_F(AnalysisPrefsTest, SaveSettingsWritesAnOptionsFileOrTheWorkflowStep) {
  auto p = Open(dtdoNJTree, Nuc);
  const TSaveSettingsResult r = p->SaveSettingsBtnClick();
  // The button writes no file itself; this flag tells the caller to go on with SaveZaoFile.
  EXPECT_TRUE(r.QueueSaveZaoFile);
  const std::string Zao = Path + ".zao";
  std::string proposed;
  // The callback stands in for the file chooser and returns a path without an extension. The
  // result is mrCancel even though the file is written.
  EXPECT_EQ(
      p->SaveZaoFile([&](const std::string&, const std::string& Name, const std::string& Filter, const std::string&) {
        proposed = Name;
        EXPECT_EQ(Filter, "ZOVA Analysis Options (.zao) | *.zao");
        return Path;  // ".zao" is added
      }),
      mrCancel);
  EXPECT_EQ(proposed.substr(proposed.size() - 4), ".zao");
  ASSERT_TRUE(std::filesystem::exists(Zao));
  TStringList written;
  written.LoadFromFile(Zao);
  EXPECT_EQ(written.Text(), p->GenerateZaoFile().Text());
  // An existing file is kept when the user says No.
  Dialogs.PushReply(mrNo);
  std::string chosen;
  EXPECT_FALSE(p->GetZaoFileSaveLocation(chosen, [&](auto&&...) { return Zao; }));
  std::filesystem::remove(Zao);

  TProcessPack pack;
  pack.IsWorkflowPack = true;
  p->SetProcessPack(&pack);
  // With a workflow pack attached, the same button puts the choices into the pack's Settings and
  // closes the dialog.
  EXPECT_EQ(p->SaveSettingsBtnClick().ModalResult, mrCancel);
  // The step keeps what the pack's readers look up by name.
  EXPECT_EQ(pack.Settings.Values("Test of Phylogeny"), "None");
  EXPECT_EQ(pack.Settings.Values("MissingBaseSymbol"), "?");
  EXPECT_EQ(pack.Settings.Values("Model/Method"), "Maximum Composite Likelihood");
  EXPECT_EQ(pack.Settings.Values("Gaps/Missing Data"), "Pairwise deletion");
  // The pack is declared after the dialog and so destroyed before it; detaching it keeps the
  // dialog from holding a pointer to a dead object.
  p->SetProcessPack(nullptr);
}

TEST_F(AnalysisPrefsTest, UserTreeFileChosenInOneDialogIsOfferedInTheNext) {
  const std::string tree = Scratch / "user_tree.nwk";
  std::ofstream(tree) << "((qwerty,asdf),zxcv);\n";
  auto p = Open(dtdoMLComputeUserTreeBLens, Nuc);
  const int32_t row = GridRowOf(*p, "User Tree File");
  ASSERT_GT(row, 0);
  ASSERT_TRUE(p->AcceptTreeFile(row, tree));
  ASSERT_EQ(p->OkBtnClick(), mrOk);
  p->FormClose();
  // The program's dialog opened again, for the same and for another user-tree analysis.
  for (TDistTreeDlgOption kind : {dtdoMLComputeUserTreeBLens, dtdoMLInferAncSeq}) {
    SCOPED_TRACE(kind);
    // The same dialog object is set up again, so the file has to come from its own memory; the new
    // object further down can have it only from disk.
    p->SetOperation(kind);
    p->InitSettings();
    EXPECT_EQ(p->CurrentOptionStr("User Tree File"), tree);
  }
  // A new run of the program reads it from the settings file.
  auto next = Open(dtdoMLComputeUserTreeBLens, Nuc);
  EXPECT_EQ(next->CurrentOptionStr("User Tree File"), tree);
}

// "User Tree File" offers the tree file last chosen for the data at hand:
// never another data set's, and never a copy the program made (here the
// time-tree wizard's copy of the tree on screen, which its run on the first
// data set put in the row), however the runs follow each other.
TEST_F(AnalysisPrefsTest, TheUserTreeFileOfferedIsTheOneChosenForTheseData) {
  const std::string treeA = Scratch / "a.nwk";
  const std::string treeB = Scratch / "b.nwk";
  std::ofstream(treeA) << "((a1,a2),(a3,a4));\n";
  std::ofstream(treeB) << "((b1,b2),(b3,b4));\n";
  const std::string dataA = Scratch / "A.fas";
  const std::string dataB = Scratch / "B.fas";
  TAnalysisPrefs p(Path);
  // The data file name has to be set before InitSettings, since it decides which remembered tree
  // is offered. Returns that offer, empty if there is none.
  const auto openFor = [&p](TDistTreeDlgOption Kind, const std::string& Data) {
    p.SetOperation(Kind);
    p.SetIsNuc(true);
    p.SetDataFileName(Data);
    p.InitSettings();
    return p.CurrentOptionStr("User Tree File");
  };
  const auto choose = [&p](const std::string& File) {
    ASSERT_TRUE(p.AcceptTreeFile(GridRowOf(p, "User Tree File"), File));
    ASSERT_EQ(p.OkBtnClick(), mrOk);
    p.FormClose();
  };
  EXPECT_EQ(openFor(dtdoMLComputeUserTreeBLens, dataA), "");
  choose(treeA);
  std::string copy;
  {
    TPrivateFolder wizardFolder(std::string(), "zova-wizard-tree-");
    copy = wizardFolder.File("sim60x20k.nwk");
    std::ofstream(copy) << "((a1,a2),(a3,a4));\n";
    // A name set this way goes ahead of the remembered tree: the next dialog for data set A shows
    // the copy, not treeA.
    p.SetUserTreeFileName(copy);
    EXPECT_EQ(openFor(dtdoVelocronML, dataA), copy);
    ASSERT_EQ(p.OkBtnClick(), mrOk);
    p.FormClose();
    // Cleared so that the following set-ups fall back on what the user chose.
    p.SetUserTreeFileName("");
    for (TDistTreeDlgOption kind : {dtdoMLClockTest, dtdoMLInferAncSeq}) {
      SCOPED_TRACE(kind);
      // Data set B has had no tree chosen yet, so it gets nothing, neither A's tree nor the copy.
      // Switching back to A must then find treeA although the last accepted run used the copy.
      EXPECT_EQ(openFor(kind, dataB), "");
      EXPECT_EQ(openFor(kind, dataA), treeA);
    }
    EXPECT_EQ(p.CancelBtnClick(), mrCancel);
  }
  EXPECT_EQ(openFor(dtdoMLClockTest, dataB), "");
  choose(treeB);
  // B's choice must be kept beside A's, not in place of it.
  EXPECT_EQ(openFor(dtdoMLComputeUserTreeBLens, dataA), treeA);
  EXPECT_EQ(openFor(dtdoMLClockTest, dataB), treeB);
  // A new run of the program reads the choices from the settings file,
  // which never held the copy.
  auto next = Open(dtdoMLClockTest, Nuc);
  // Open has already run InitSettings without a data file name, so the name is set now and the
  // rows are built again.
  next->SetDataFileName(dataB);
  next->InitSettings();
  EXPECT_EQ(next->CurrentOptionStr("User Tree File"), treeB);
  std::ifstream in(Path);
  // The extra parentheses round the first iterator keep the line from being read as a function
  // declaration.
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searches for the bare name, since a full path could be written with escaped separators in JSON
  // and be missed.
  EXPECT_EQ(saved.find("sim60x20k"), std::string::npos);
}

}  // namespace
}  // namespace zova
