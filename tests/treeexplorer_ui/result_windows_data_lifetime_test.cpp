// Tree Explorer windows of every analysis kind keep the taxa they came from.
// A window is shown over taxa set up from an open data set as the launchers
// do it; then another data file is opened, or the data are closed, and each
// command that reads the window's taxa runs: it shows the window's own names,
// groups and species, and no message. Under AddressSanitizer a read of the
// freed data set is reported.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/private_folder.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "divtime/ui/calibration_dlg.h"
#include "explorers/ui/taxon_dialogs.h"
#include "links/ui/qvl_options_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "results/matrix/display_matrix.h"
#include "results/result_recorders.h"
#include "results/tables/output_prompt.h"
#include "results/ui/display_matrix_dlg.h"
#include "scratch_dir.h"
#include "tree_view_windows_cleanup.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// The window's own taxa: group "own_a" or "own_b" by position, species
// "sp<name>"; the outgroup is OUT where a taxon has that name, else the
// first taxon.
std::string OwnGroup(int32_t I) { return I % 2 ? "own_b" : "own_a"; }

void OpenOwnData(const TStringList& Names, const TStringList* Seqs) {
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsNuc(true);
  const bool hasOut = Names.IndexOf("OUT") >= 0;
  for (int32_t i = 0; i < Names.Count(); ++i) {
    const bool outgroup = hasOut ? Names[i] == "OUT" : i == 0;
    TOtuInfo* t = d->AddTaxon(Names[i], Seqs ? (*Seqs)[i] : std::string("ACGTACGTAC"), OwnGroup(i));
    t->SetSpName("sp" + Names[i]);
    t->IsOutgroupMember = outgroup;
  }
  SetActiveSeqData(std::move(d));
}

// Another file: as many taxa, other names, groups and species.
void OpenOtherData(int32_t Count) {
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsNuc(true);
  for (int32_t i = 0; i < Count; ++i)
    d->AddTaxon("other" + std::to_string(i), "TTTTTTTTTT", "other_gp")->SetSpName("other_sp");
  SetActiveSeqData(std::move(d));
}

struct TWindowKind {
  const char* Name;
  std::function<std::unique_ptr<TAnalysisInfo>(TStringList& Seqs)> Make;
  std::function<void(std::unique_ptr<TAnalysisInfo>)> Show;
  bool SequencesFromRun = false;  // the data set holds the run's own sequences
  // The window asks whether to compute branch lengths (answered Yes).
  bool AsksForBranchLengths = false;
  bool TimeTree = false;  // its Nexus export has a time tree to write
  bool GeneDupsResult = false;
};

const std::vector<TWindowKind>& WindowKinds() {
  static const std::vector<TWindowKind> kinds = {
      {"neighbor-joining tree", [](TStringList&) { return test::NJResult(); }, ShowDistTree},
      {"bootstrap tree", [](TStringList&) { return test::NJBootResult(10); }, ShowDistBootTree},
      {"parsimony tree", [](TStringList&) { return test::MPResult(); }, ShowParsimTree, false, true},
      {"likelihood tree", [](TStringList& Seqs) { return test::MLResult(Seqs); }, ShowMLTree, true},
      {"time tree", [](TStringList&) { return test::BLensRun(); }, ShowVelocronBLenResults, false, false, true},
      {"least-squares time tree", [](TStringList&) { return test::BLensRun(); }, ShowVelocronLSResults, false, false,
       true},
      {"likelihood time tree", [](TStringList&) { return test::BLensRun(); }, ShowVelocronMLResults, false, false,
       true},
      {"gene duplication tree",
       [](TStringList&) {
         auto info = test::MPResult();
         TTreeData& t = *(*info->MyOriTreeList)[0];
         t.SetIsGeneDupEvent(5, true);
         t.SetIsSpeciationEvent(6, true);
         return info;
       },
       ShowGeneDupsTree, false, false, false, true},
  };
  return kinds;
}

class ResultWindowsDataLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    FPreviousHost = SetDataHost(&Host);
    FPrevious = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      auto* w = new TTreeViewForm(nullptr, true);
      w->OpenTextPage = [this](const std::string& Title, const std::vector<std::string>& Lines) {
        Pages.emplace_back(Title, Lines);
      };
      Windows.push_back(w);
      return w;
    });
    SetGeneDupsWizardOpener(
        [this](TTreeViewForm&, std::unique_ptr<TAnalysisInfo> Info, bool) { GeneDupsInfo = std::move(Info); });
  }
  void TearDown() override {
    SetGeneDupsWizardOpener({});
    test::ReleaseOpenTreeViewWindows();
    SetTreeViewWindowFactory(std::move(FPrevious));
    FreeActiveSeqData();
    SetDataHost(FPreviousHost);
  }

  // The data change, as the main window makes it.
  void ChangeData(bool Close) {
    if (Close) {
      FreeActiveSeqData();
      Host.DataFileName = Host.DataTitle = "";
    } else {
      OpenOtherData(Names.Count());
      Host.DataFileName = "/data/other.zov";
      Host.DataTitle = "Other data";
    }
  }

  // The kind's window over taxa set up from its own data set.
  TTreeViewForm* ShowOver(const TWindowKind& Kind) {
    std::unique_ptr<TAnalysisInfo> info = Kind.Make(Seqs);
    // A launched run always carries its summary (Export Analysis Summary).
    if (!dynamic_cast<TAnalysisSummary*>(info->AnalysisSummary.get()))
      info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
    Names = info->MyOtuNames;
    OpenOwnData(Names, Kind.SequencesFromRun ? &Seqs : nullptr);
    Host.DataFileName = "/data/own.zov";
    Host.DataTitle = "Own data";
    // The launchers name the run's data as they set the taxa up.
    info->DataFilename = Host.DataFileName;
    // The launchers set the taxa up before the run counts its sites.
    const int32_t sites = info->NoOfSites;
    info->SetupUsedOtuInfos(info->InitialUsrOperation);
    info->NoOfSites = sites;
    info->DataFilename = Host.DataFileName;
    EXPECT_EQ(info->MyOtuNames.ToVector(), Names.ToVector());
    Windows.clear();
    if (Kind.AsksForBranchLengths) Dialogs_.PushReply(mrYes);
    Kind.Show(std::move(info));
    if (Windows.empty()) return nullptr;
    TTreeViewForm* w = Windows.back();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    if (Kind.AsksForBranchLengths) {
      EXPECT_EQ(Dialogs_.Shown().size(), 1u);
      Dialogs_.Clear();
      EXPECT_TRUE(QTest::qWaitFor([w] { return !w->IsComputingMPBLens(); }, 10000));
    }
    ExpectNoMessage("showing the window");
    return w;
  }

  void ExpectNoMessage(const std::string& Command) {
    for (const TRecordedDialog& d : Dialogs_.Shown()) ADD_FAILURE() << Command << ": " << d.Msg;
    Dialogs_.Clear();
  }

  // Lines of the text pages shown since the last call that name the other
  // file's taxa, groups or species.
  std::vector<std::string> OtherTaxaInPages() {
    std::vector<std::string> found;
    for (const auto& [title, lines] : Pages)
      for (const std::string& line : lines)
        if (NamesOtherTaxa(line)) found.push_back(title + ": " + line);
    Pages.clear();
    return found;
  }

  // The other file's names ("other<n>"), group and species, or its title.
  static bool NamesOtherTaxa(const std::string& Text) {
    for (size_t at = Text.find("other"); at != std::string::npos; at = Text.find("other", at + 1)) {
      const char next = at + 5 < Text.size() ? Text[at + 5] : ' ';
      if (std::isdigit(static_cast<unsigned char>(next)) || next == '_') return true;
    }
    return Text.find("Other data") != std::string::npos || Text.find("other.zov") != std::string::npos;
  }

  // The commands that show the window's taxa in a page, the caption, the
  // find box, the subtree panel, species names and ancestral states; each
  // shows the window's own taxa only.
  void ReadTheViewCommands(TTreeViewForm& W, const TWindowKind& Kind) {
    Pages.clear();
    for (const char* command : {"ActionExportTaxaNames", "ActionExportTreeTabular", "ActionExportCurrentTreeClock",
                                "ActionExportDivizezoNexus"})
      // A linearized tree has no Nexus time tree: that export says so.
      if (QAction* a = W.Action(command);
          a->isEnabled() && (std::string(command) != "ActionExportDivizezoNexus" || Kind.TimeTree)) {
        a->trigger();
        ExpectNoMessage(command);
        Ran.insert(command);
      }
    EXPECT_EQ(OtherTaxaInPages(), std::vector<std::string>{});

    if (QAction* a = W.Action("CaptionDockInTEAction"); a->isEnabled()) {
      a->trigger();
      ExpectNoMessage("Dock Caption");
      Ran.insert("CaptionDockInTEAction");
      const std::string caption = W.CaptionViewer->toPlainText().toStdString();
      EXPECT_FALSE(NamesOtherTaxa(caption)) << caption;
    }

    W.Action("ActionFindTaxaName")->trigger();
    ASSERT_NE(W.FindDlg, nullptr);
    W.FindDlg->Search(Names[0]);
    EXPECT_GE(W.FindDlg->State().NumMatches(), 1) << Names[0];
    ExpectNoMessage("Find Taxon Name");
    W.FindDlg->Search("other0");
    EXPECT_EQ(W.FindDlg->State().NumMatches(), 0);
    W.FindDlg->hide();
    Dialogs_.Clear();  // that none is found

    // The subtree panel of a focused clade (its groups and markers).
    TTreeBox* tree = W.Tree();
    tree->FocusOnNode(tree->NoOfOTUs() + 1);
    W.Options->UpdateToolbarFramesForSubtree();
    tree->FocusOnNode(1);
    W.Options->UpdateToolbarFramesForSubtree();
    ExpectNoMessage("subtree panel");

    // Species names drawn in place of the taxon names.
    if (QAction* a = W.Action("ActionDisplaySpeciesNames"); a->isEnabled()) {
      a->trigger();
      W.grab();
      a->trigger();
      ExpectNoMessage("Display Species Names");
      Ran.insert("ActionDisplaySpeciesNames");
    }

    // Ancestral states at the first site, exported as text.
    W.ActionAncStateShowAllExecute();
    ExpectNoMessage("Show All ancestral states");
    if (W.Options->IsAncState()) {
      W.grab();
      W.Options->AskOutput = [](std::string&, bool) { return EXtext; };
      for (const char* command : {"ActionActStateExportCurrentSite", "ActionAncStateExportAllSites"})
        if (QAction* a = W.findChild<QAction*>(command); a && a->isEnabled()) {
          a->trigger();
          ExpectNoMessage(command);
          Ran.insert(command);
        }
      EXPECT_EQ(OtherTaxaInPages(), std::vector<std::string>{});
      W.Options->AskOutput = {};
    }
  }

  TScopedRecordingDialogs Dialogs_;
  std::set<std::string> Ran;  // the view commands some window kind offered
  std::vector<TTreeViewForm*> Windows;
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;
  std::unique_ptr<TAnalysisInfo> GeneDupsInfo;
  TStringList Seqs, Names;
  TDefaultDataHost Host;

 private:
  TTreeViewWindowFactory FPrevious;
  IDataHost* FPreviousHost = nullptr;
};

TDisplayMatrixDlg* ShownMatrix() {
  TDisplayMatrixDlg* found = nullptr;
  for (QWidget* x : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<TDisplayMatrixDlg*>(x); m && m->isVisible()) found = m;
  return found;
}

// Each window kind, after another file is opened and after the data are
// closed, runs every command that reads its taxa: the pairwise distances
// (rows grouped by the window's own groups), recalibration, the
// gene-duplication search (the window's own species names), the group-name
// export, sorting by group, rooting on the outgroup, the taxa-name, table
// and divergence-time exports, the caption, the find box, the
// subtree panel, species names, ancestral states, and a clone of the window
// (its own taxa again).
TEST_F(ResultWindowsDataLifetime, EveryCommandReadsTheWindowsOwnTaxaAfterTheDataChange) {
  for (const TWindowKind& kind : WindowKinds()) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (closed ? ", data closed" : ", another file opened"));
      TTreeViewForm* w = ShowOver(kind);
      ASSERT_NE(w, nullptr);
      ChangeData(closed);
      // Shown again (after the calibration editor, say), it names its own data.
      w->hide();
      w->show();
      EXPECT_EQ(w->windowTitle().toStdString(), "Z12: Tree Explorer: (own.zov)");

      // A gene tree without branch lengths has no distances to export.
      if (w->Tree()->GetIsBranchLength()) {
        w->Action("ExportPairwiseDistancesAction")->trigger();
        ExpectNoMessage("Export Pairwise Distances");
        TDisplayMatrixDlg* matrix = ShownMatrix();
        ASSERT_NE(matrix, nullptr);
        ASSERT_NE(matrix->Data(), nullptr);
        EXPECT_EQ(matrix->Data()->FTitle, "Own data");
        for (int32_t i = 0; i < matrix->NumTaxa() && i < matrix->Data()->GpNames().Count(); ++i) {
          const std::string group = matrix->Data()->GetGpName(i);
          EXPECT_TRUE(group.empty() || group == "own_a" || group == "own_b") << group;
        }
        matrix->close();
      }

      GeneDupsInfo.reset();
      // The search takes the original tree (a time tree's editor leaves
      // the window on its time tree).
      if (w->OriTreeTabIndex >= 0 && w->TreeTabControl->currentIndex() != w->OriTreeTabIndex) {
        w->TreeTabControl->setCurrentIndex(w->OriTreeTabIndex);
        w->TreeTabControlChange(true);
      }
      EXPECT_EQ(w->Tree(), w->OriTree);
      // A gene-duplication result is not searched again: it jumps to its events.
      if (kind.GeneDupsResult) {
        EXPECT_FALSE(w->Action("ActionLaunchGeneDupsSearch")->isEnabled());
        w->Action("ActionSearchGeneDups")->trigger();
        ExpectNoMessage("Gene Duplication/Speciation Events");
      } else {
        w->Action("ActionLaunchGeneDupsSearch")->trigger();
        ExpectNoMessage("Find Gene Duplications");
        ASSERT_NE(GeneDupsInfo, nullptr);
        ASSERT_NE(GeneDupsInfo->MyOriTreeList, nullptr);
        const TTreeList& genes = *GeneDupsInfo->MyOriTreeList;
        for (int32_t i = 0; i < genes.NoOfOTUs(); ++i) EXPECT_EQ(genes.SpeciesName(i), "sp" + genes.GetOTUName(i));
        test::ReleaseOpenTreeViewWindows();  // the search took the window over
        w = ShowOver(kind);
        ASSERT_NE(w, nullptr);
        ChangeData(closed);
      }

      // Quitting the recalibration shows the time tree again, where the
      // gene-duplication search above is not offered.
      if (QAction* a = w->Action("ActionRecalibrateDivizezo"); a->isEnabled()) {
        a->trigger();
        ExpectNoMessage("Recalibrate Divizezo");
        ASSERT_NE(w->CalibrationDlg(), nullptr);
        EXPECT_TRUE(w->CalibrationDlg()->isVisible());
        w->CalibrationDlg()->Action("CloseAction")->trigger();
        EXPECT_TRUE(w->isVisible());
      }

      Pages.clear();
      w->Action("ActionExportGpNames")->trigger();
      ExpectNoMessage("Export Group Names");
      ASSERT_EQ(Pages.size(), 1u);
      for (const std::string& line : Pages[0].second) EXPECT_EQ(line.find("other"), std::string::npos) << line;

      for (const char* command : {"SortTreeByGroup", "ActionRootByOutgroup"})
        if (QAction* a = w->Action(command); a->isEnabled()) {
          a->trigger();
          ExpectNoMessage(command);
        }

      ReadTheViewCommands(*w, kind);

      TTreeViewForm* clone = w->CloneSession();
      ExpectNoMessage("Clone Session");
      ASSERT_NE(clone, nullptr);
      TStringList cloned;
      clone->OriTree->GetOTUNames(cloned);
      for (int32_t i = 0; i < cloned.Count(); ++i) EXPECT_GE(Names.IndexOf(cloned[i]), 0) << cloned[i];
      test::ReleaseOpenTreeViewWindows();
      FreeActiveSeqData();
    }
  }
  // Each command was offered by some kind, so each was read after a data change.
  EXPECT_EQ(Ran,
            (std::set<std::string>{"ActionExportTaxaNames", "ActionExportTreeTabular", "ActionExportCurrentTreeClock",
                                   "ActionExportDivizezoNexus", "CaptionDockInTEAction", "ActionDisplaySpeciesNames",
                                   "ActionActStateExportCurrentSite", "ActionAncStateExportAllSites"}));
}

// Display Subtree in New Window from a neighbor-joining window after another
// file was opened or the data were closed: the new window is titled after the
// old window's own data, keeps that title when shown again, and its Save
// Session proposes a name from that data, not from the other file.
TEST_F(ResultWindowsDataLifetime, ASubtreeOfAnOldWindowIsNamedAfterThatWindowsData) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "data closed" : "another file opened");
    TTreeViewForm* w = ShowOver(WindowKinds()[0]);
    ASSERT_NE(w, nullptr);
    ChangeData(closed);
    TTreeBox& t = *w->Tree();
    for (int32_t node = t.NoOfOTUs() + 1; node < 2 * t.NoOfOTUs(); ++node) {
      t.FocusOnNode(node);
      if (t.FocusedIndex() == node && !t.IsFocusedOnRoot()) break;
    }
    ASSERT_FALSE(t.IsFocusedOnRoot());
    w->Action("ActionDisplaySeparately")->trigger();
    ExpectNoMessage("Display Subtree in New Window");
    TTreeViewForm* sub = nullptr;
    for (QWidget* x : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TTreeViewForm*>(x); f && f != w && f->isVisible()) sub = f;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle().toStdString(), "Z12: Tree Explorer: (own.zov-subtree)");
    sub->hide();
    sub->show();
    EXPECT_EQ(sub->windowTitle().toStdString(), "Z12: Tree Explorer: (own.zov-subtree)");
    std::string proposed;
    sub->AskSaveFile = [&](const std::string&, const std::string&, const std::string& Proposed) {
      proposed = Proposed;
      return std::string();
    };
    sub->Action("ActionSaveSession")->trigger();
    EXPECT_EQ(proposed, "/data/own.ztsx");
    ExpectNoMessage("Save this subtree");
    test::ReleaseOpenTreeViewWindows();
    FreeActiveSeqData();
  }
}

// A time tree of a tree handed over from another window: the time-tree wizard
// wrote that tree into a scratch folder of its own, which goes with the wizard
// when another file is opened. Export Divizezo (Tabular) proposes the user's
// folder, as it did while the wizard lasted, never the removed folder.
TEST_F(ResultWindowsDataLifetime, ATimeTreeOfAHandedOverTreeProposesAFolderThatExists) {
  std::string proposed;
  const TOutputPromptFunc previous = SetOutputPrompt([&](std::string& FileName, bool, TExportType, const TExportTypeSet&) {
    proposed = FileName;
    return EXnone;
  });
  auto wizardFolder = std::make_unique<TPrivateFolder>(std::string(), "zova-wizard-tree-");
  const std::string handed = wizardFolder->File("primates.nwk");
  std::filesystem::copy_file(test::DivtimeFixturePath("ultrametric_8.nwk"), handed);
  const TWindowKind kind{"time tree of a handed-over tree",
                         [&](TStringList&) {
                           auto info = test::BLensRun();
                           info->UserTreeFile = handed;
                           return info;
                         },
                         ShowVelocronBLenResults, false, false, true};
  TTreeViewForm* w = ShowOver(kind);
  ASSERT_NE(w, nullptr);
  const std::string expected = GetHomeDirectory() + "primates-divizezo";
  w->Action("ActionExportCurrentTreeClock")->trigger();
  EXPECT_EQ(proposed, expected);
  wizardFolder.reset();
  ChangeData(false);
  proposed.clear();
  w->Action("ActionExportCurrentTreeClock")->trigger();
  EXPECT_EQ(proposed, expected);
  EXPECT_TRUE(DirExists(ExtractFilePath(proposed))) << proposed;
  ExpectNoMessage("Export Divizezo (Tabular)");
  SetOutputPrompt(previous);
  test::ReleaseOpenTreeViewWindows();
  FreeActiveSeqData();
}

// Answers every file dialog: a save goes to a fresh file of Folder, an open
// and an input box are cancelled.
class TSaveIntoFolder : public IFileDialogs {
 public:
  explicit TSaveIntoFolder(std::string Folder) : FFolder(std::move(Folder)), FPrevious(SetFileDialogs(this)) {}
  ~TSaveIntoFolder() override { SetFileDialogs(FPrevious); }
  TSaveIntoFolder(const TSaveIntoFolder&) = delete;
  TSaveIntoFolder& operator=(const TSaveIntoFolder&) = delete;
  std::string OpenFileName(const TFileDialogOptions&) override { return ""; }
  std::string SaveFileName(const TFileDialogOptions& Options) override {
    return FFolder + "/saved" + std::to_string(++FSaved) + (Options.DefaultExt.empty() ? "" : "." + Options.DefaultExt);
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }

 private:
  std::string FFolder;
  int32_t FSaved = 0;
  IFileDialogs* FPrevious;
};

// Rejects every modal dialog a command opens (its own event loop keeps the
// timer running) and names it.
class TModalRejecter {
 public:
  TModalRejecter() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        Rejected.push_back(m->metaObject()->className());
        if (auto* d = qobject_cast<QDialog*>(m))
          d->reject();
        else
          m->close();
      }
    });
    FTimer.start();
  }
  std::vector<std::string> Rejected;

 private:
  QTimer FTimer;
};

// Every file of Folder that names the other file's taxa (their names, group,
// species or title), read as bytes: exports, images with text, sessions.
std::vector<std::string> FilesNamingOtherTaxa(const std::filesystem::path& Folder) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(Folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = bytes.find("other"); at != std::string::npos; at = bytes.find("other", at + 1))
      if (at + 5 < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[at + 5])) || bytes[at + 5] == '_')) {
        found.push_back(e.path().filename().string() + ": " + bytes.substr(at, 8));
        break;
      }
  }
  return found;
}

// The commands of the window: every action it holds (its menus, tool bar,
// pop-up menu, side panel and keys), enabled and shown, that runs something.
std::vector<std::string> OfferedCommands(TTreeViewForm& W) {
  std::vector<std::string> names;
  for (QAction* a : W.findChildren<QAction*>())
    if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu() && !a->objectName().isEmpty())
      names.push_back(a->objectName().toStdString());
  return names;
}

// Commands left out of the sweep, and why.
const std::map<std::string, std::string>& CommandsNotSwept() {
  static const std::map<std::string, std::string> left = {
      // Printing needs a printer; the offscreen platform has none to choose.
      {"ActionPrint", "the print dialog needs a printer"},
      {"ActionPrintSmall", "the print dialog needs a printer"},
      {"ActionPrinterSetup", "the print dialog needs a printer"},
      {"CaptionPrintAction", "the print dialog needs a printer"},
      // Web pages: this program starts no web engine (the caption's text is
      // read through Dock Caption; the option pages are tried with a web
      // engine in the program of the web windows).
      {"CaptionShowInNewWindowAction", "the caption window is a web page"},
      {"miCaptionExpert", "the caption window is a web page"},
      {"TreeStyleOptionsItem", "an option page is a web page"},
      {"FormatBranchesItem", "an option page is a web page"},
      {"FormatLabelsItem", "an option page is a web page"},
      {"FormatScaleItem", "an option page is a web page"},
      {"ActionSubtreeOption", "an option page is a web page"},
      {"Options1", "an option page is a web page"},
  };
  return left;
}

// Each window kind, after another file is opened and after the data are
// closed, runs every command it offers, as found in the window itself (a
// command added later is swept too). Dialogs are answered: a file to save
// goes to a scratch folder, other questions and modal dialogs are turned
// down. No command fails, and nothing it shows, writes or copies names the
// other file's taxa. Under AddressSanitizer a read of the freed data set is
// reported.
TEST_F(ResultWindowsDataLifetime, EveryCommandTheWindowOffersRunsOnItsOwnTaxaAfterTheDataChange) {
  std::set<std::string> swept;
  for (const TWindowKind& kind : WindowKinds()) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (closed ? ", data closed" : ", another file opened"));
      test::TTempDir folder;
      TSaveIntoFolder files(folder.Path().string());
      test::TRecordingDocumentOpener opener;
      std::vector<std::string> pending;
      // A command that changes the window (another style, a closed window)
      // can take others away: those run in a fresh window, until each ran.
      for (int round = 0; round < 8; ++round) {
        QPointer<TTreeViewForm> w = ShowOver(kind);
        ASSERT_NE(w, nullptr);
        ChangeData(closed);
        if (round == 0)
          for (const std::string& name : OfferedCommands(*w))
            if (!CommandsNotSwept().count(name)) pending.push_back(name);
        std::vector<std::string> left;
        for (const std::string& name : pending) {
          QAction* a = w ? w->findChild<QAction*>(QString::fromStdString(name)) : nullptr;
          if (!a || !a->isEnabled() || !a->isVisible()) {
            left.push_back(name);
            continue;
          }
          SCOPED_TRACE(name);
          QApplication::clipboard()->clear();
          std::vector<QWidget*> before;
          for (QWidget* x : QApplication::topLevelWidgets())
            if (x->isVisible()) before.push_back(x);
          TModalRejecter rejecter;
          a->trigger();
          QTest::qWait(1);
          swept.insert(name);
          for (const TRecordedDialog& d : Dialogs_.Shown()) {
            EXPECT_EQ(d.Msg.find("error has occurred"), std::string::npos) << d.Msg;
            EXPECT_FALSE(NamesOtherTaxa(d.Msg)) << d.Msg;
          }
          Dialogs_.Clear();
          EXPECT_EQ(OtherTaxaInPages(), std::vector<std::string>{});
          EXPECT_FALSE(NamesOtherTaxa(QApplication::clipboard()->text().toStdString()));
          // Windows the command opened, other than Tree Explorers, are closed.
          for (QWidget* x : QApplication::topLevelWidgets())
            if (x->isVisible() && !qobject_cast<TTreeViewForm*>(x) &&
                std::find(before.begin(), before.end(), x) == before.end())
              x->hide();
          if (w && !w->isVisible() && !w->FormIsClosing) w->show();
        }
        EXPECT_EQ(FilesNamingOtherTaxa(folder.Path()), std::vector<std::string>{});
        test::ReleaseOpenTreeViewWindows();
        FreeActiveSeqData();
        if (left.size() == pending.size()) break;  // nothing more could run
        pending = std::move(left);
        if (pending.empty()) break;
      }
      EXPECT_EQ(pending, std::vector<std::string>{}) << "offered at first, never enabled again";
    }
  }
  // The commands read after a data change include those that read the taxa.
  for (const char* command : {"ActionExportTaxaNames", "ActionExportTreeTabular", "ExportPairwiseDistancesAction",
                              "ActionExportGpNames", "ActionLaunchGeneDupsSearch", "ActionRecalibrateDivizezo",
                              "CaptionDockInTEAction", "ActionDisplaySpeciesNames", "OphrixAction"})
    EXPECT_EQ(swept.count(command), 1u) << command;
}

// Another file of another kind: 300 protein sites.
void OpenOtherProteinData(int32_t Count) {
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsAmino(true);
  for (int32_t i = 0; i < Count; ++i) d->AddTaxon("other" + std::to_string(i), std::string(300, 'W'), "other_gp");
  SetActiveSeqData(std::move(d));
}

// An internal node that Ophrix takes: not the root, 3 tips or more, not in the outgroup.
int32_t OphrixTarget(TTreeBox& T) {
  for (int32_t node = T.NoOfOTUs() + 1; node < 2 * T.NoOfOTUs(); ++node) {
    T.FocusOnNode(node);
    if (T.FocusedIndex() == node && !T.IsFocusedOnRoot() && T.GetNode(node) && T.GetNode(node)->Size >= 3 &&
        !T.FocusedOnOutgroup())
      return node;
  }
  return -1;
}

// The (name, characters) records of the FASTA files of a folder, by file name.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> FastaFilesIn(const std::string& Folder) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> files;
  for (const auto& e : std::filesystem::directory_iterator(Folder)) {
    std::ifstream in(e.path());
    auto& records = files[e.path().filename().string()];
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '>')
        records.emplace_back(line.substr(1), "");
      else if (!records.empty())
        records.back().second += line;
  }
  return files;
}

// Launch Ophrix on a clade of each window kind, after a protein file of 300
// sites was opened and after the data were closed: the settings offer the
// window's own alignment (DNA, its sites), and its segment files hold the
// window's own taxa and characters.
TEST_F(ResultWindowsDataLifetime, OphrixOffersTheWindowsOwnAlignment) {
  for (const TWindowKind& kind : WindowKinds()) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (closed ? ", data closed" : ", a protein file opened"));
      TTreeViewForm* w = ShowOver(kind);
      ASSERT_NE(w, nullptr);
      const TStringList own = w->Model().AnalysisInfo()->SequencesToStringList();
      if (closed)
        FreeActiveSeqData();
      else
        OpenOtherProteinData(Names.Count());
      struct TCloseOphrixDlg {
        ~TCloseOphrixDlg() { delete QvlOptionsDlg(); }
      } closeDlg;
      TTreeBox& t = *w->Tree();
      t.IsRooted = true;
      const int32_t node = OphrixTarget(t);
      ASSERT_GT(node, 0);
      w->OphrixActionExecute();
      ExpectNoMessage("Launch Ophrix");
      TQvlOptionsDlg* dlg = QvlOptionsDlg();
      ASSERT_NE(dlg, nullptr);
      const TQvlActiveData& data = dlg->ActiveData();
      ASSERT_TRUE(data.Present);
      EXPECT_FALSE(data.Protein);
      EXPECT_TRUE(dlg->OphDnaCheckBox->isChecked());
      ASSERT_GT(own.Count(), 0);
      const int32_t sites = static_cast<int32_t>(own[0].size());
      EXPECT_EQ(sites, kind.SequencesFromRun ? Seqs[0].size() : 10u);
      EXPECT_EQ(data.Sites, sites);
      ASSERT_TRUE(data.Segments);

      test::TTempDir folder;
      ASSERT_TRUE(data.Segments(4)(folder.Path().string(), {}));
      const auto files = FastaFilesIn(folder.Path().string());
      EXPECT_EQ(files.size(), static_cast<size_t>((sites + 3) / 4));
      std::string rebuilt0;
      for (int32_t first = 1; first <= sites; first += 4) {
        const std::string file =
            "sites_" + std::to_string(first) + "_to_" + std::to_string(std::min(first + 3, sites)) + ".fas";
        ASSERT_EQ(files.count(file), 1u) << file;
        const auto& records = files.at(file);
        ASSERT_EQ(static_cast<int32_t>(records.size()), Names.Count()) << file;
        // The writer pads names to a common width.
        for (size_t i = 0; i < records.size(); ++i)
          EXPECT_EQ(records[i].first.substr(0, records[i].first.find_last_not_of(' ') + 1),
                    Names[static_cast<int32_t>(i)]);
        rebuilt0 += records[0].second;
      }
      EXPECT_EQ(rebuilt0, own[0]);
      test::ReleaseOpenTreeViewWindows();
      FreeActiveSeqData();
    }
  }
}

}  // namespace
}  // namespace zova
