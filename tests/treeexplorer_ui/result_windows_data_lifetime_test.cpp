// Tree Explorer windows of every analysis kind keep the taxa they came from.
// A window is shown over taxa set up from an open data set as the launchers
// do it; then another data file is opened, or the data are closed, and each
// command that reads the window's taxa runs: it shows the window's own names,
// groups and species, and no message. Under AddressSanitizer a read of the
// freed data set is reported.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstring>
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
#include "links/iqtree_link.h"
#include "links/iqtree_wizard_rules.h"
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
    IQTreeAppLinksList().Clear();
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
        // The search's result says which method inferred the gene tree.
        const std::map<std::string, std::string> methods = {{"neighbor-joining tree", "Neighbor-Joining"},
                                                            {"bootstrap tree", "Neighbor-Joining"},
                                                            {"parsimony tree", "Maximum Parsimony"},
                                                            {"likelihood tree", "Maximum Likelihood"}};
        if (const auto m = methods.find(kind.Name); m != methods.end()) {
          ASSERT_NE(GeneDupsInfo->GetGeneDupsInfo(), nullptr);
          EXPECT_EQ(GeneDupsInfo->GetGeneDupsInfo()->GeneTreeMethod, m->second);
        }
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

// Answers what a command opens while it runs, from its own event loop (the
// timer keeps running there): a file to save goes into Folder, a file or
// folder to open is turned down, and any other modal dialog is accepted with
// its defaults, by its OK button. A list the command pops up (the IQ-TREE
// results) is read into Listed; the item named Choice is picked, as a click
// picks it, else the list is closed. Each answer is posted, so that what it
// opens in turn is answered too.
class TModalAnswerer {
 public:
  explicit TModalAnswerer(std::string Folder) : FFolder(std::move(Folder)) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
    FTimer.start();
  }
  std::string Choice;
  std::vector<std::string> Listed;
  bool Chosen = false;

 private:
  void Answer() {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) return Pick(*menu);
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == FAnswered) return;
    FAnswered = m;
    if (auto* files = qobject_cast<QFileDialog*>(m)) {
      if (files->acceptMode() != QFileDialog::AcceptSave) return void(QTimer::singleShot(0, files, &QDialog::reject));
      // A name of its own for each file saved in the process.
      static int32_t saved = 0;
      const QString path = QString::fromStdString(FFolder + "/chosen" + std::to_string(++saved)) + SuffixOf(*files);
      // The name typed as the user types it, once the dialog has shown its
      // proposal; then the dialog's own accept, as a click on Save.
      QTimer::singleShot(0, files, [files, path] {
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
          name->setText(path);
        else
          files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
      });
    } else if (auto* d = qobject_cast<QDialog*>(m)) {
      QAbstractButton* ok = OkButtonOf(*d);
      if (ok)
        QTimer::singleShot(0, ok, &QAbstractButton::click);
      else
        QTimer::singleShot(0, d, &QDialog::accept);
    } else {
      QTimer::singleShot(0, m, &QWidget::close);
    }
  }
  void Pick(QMenu& Menu) {
    if (&Menu == FAnswered) return;
    FAnswered = &Menu;
    QAction* picked = nullptr;
    for (QAction* a : Menu.actions()) {
      // A named item is a command of the window, swept by its name.
      if (a->isSeparator() || !a->isEnabled() || !a->objectName().isEmpty()) continue;
      const std::string caption = a->text().remove('&').toStdString();
      Listed.push_back(caption);
      if (caption == Choice) picked = a;
    }
    QPointer<QMenu> menu(&Menu);
    if (!picked) return void(QTimer::singleShot(0, &Menu, &QMenu::close));
    Chosen = true;
    QTimer::singleShot(0, &Menu, [menu, picked] {
      if (menu) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(picked).center());
    });
  }
  static QString SuffixOf(const QFileDialog& Files) {
    if (!Files.defaultSuffix().isEmpty()) return "." + Files.defaultSuffix();
    // "Images (*.png)": the first pattern's extension.
    const QString filter = Files.selectedNameFilter();
    const qsizetype star = filter.indexOf("*.");
    if (star < 0) return {};
    qsizetype end = star + 2;
    while (end < filter.size() && filter[end].isLetterOrNumber()) ++end;
    return filter.mid(star + 1, end - star - 1);
  }
  static QAbstractButton* OkButtonOf(QDialog& D) {
    for (auto* box : D.findChildren<QDialogButtonBox*>())
      for (QAbstractButton* b : box->buttons())
        if ((box->buttonRole(b) == QDialogButtonBox::AcceptRole || box->buttonRole(b) == QDialogButtonBox::YesRole) &&
            b->isEnabled())
          return b;
    for (auto* b : D.findChildren<QPushButton*>())
      if (b->isDefault() && b->isEnabled() && b->isVisible()) return b;
    for (auto* b : D.findChildren<QAbstractButton*>()) {
      const QString text = b->text().remove('&').trimmed().toLower();
      if ((text == "ok" || text == "save") && b->isEnabled() && b->isVisible()) return b;
    }
    return nullptr;
  }
  std::string FFolder;
  QPointer<QWidget> FAnswered;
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

std::string CaptionOf(const QAction* A) { return A->text().remove('&').toStdString(); }

// The commands a user can reach in the window, shown and enabled, each by a
// name that finds it again in another window: its object name, else the
// menus that lead to it and its caption ("Subtree > Draw Options > own_a").
// Every menu is opened first (as the user opens it), so that those built as
// they open are filled; a menu that is greyed or hidden leads nowhere. The
// actions with a name are reached by the tool bars, side panel and keys too.
std::map<std::string, QPointer<QAction>> ReachableCommands(TTreeViewForm& W) {
  std::map<std::string, QPointer<QAction>> found;
  std::set<QMenu*> submenus;
  for (QMenu* m : W.findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->menu()) submenus.insert(a->menu());
  std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* Menu, const std::string& Path) {
    emit Menu->aboutToShow();
    for (QAction* a : Menu->actions()) {
      if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
      const std::string path = Path + " > " + CaptionOf(a);
      if (a->menu())
        walk(a->menu(), path);
      else
        found.emplace(a->objectName().isEmpty() ? path : a->objectName().toStdString(), a);
    }
  };
  for (QAction* m : W.menuBar()->actions()) {
    if (m->menu()) submenus.insert(m->menu());
    if (m->menu() && m->isVisible() && m->isEnabled()) walk(m->menu(), CaptionOf(m));
  }
  // The pop-up menus of the tree and the side panel (those without a name
  // are the bars' own overflow lists, of commands found above).
  for (QMenu* m : W.findChildren<QMenu*>())
    if (!submenus.count(m) && !m->objectName().isEmpty()) walk(m, m->objectName().toStdString());
  for (QAction* a : W.findChildren<QAction*>())
    if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu() && !a->objectName().isEmpty())
      found.emplace(a->objectName().toStdString(), a);
  return found;
}

// An item of a list that a command pops up, as a command of its own:
// "IQTreeResultsAction: Analysis Summary".
constexpr char ListItemMark[] = ": ";

// Commands left out of the sweep, and why.
std::string WhyNotSwept(const std::string& Command) {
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
  if (const auto it = left.find(Command); it != left.end()) return it->second;
  // A group's or a subtree's entry of Draw Options opens its option page.
  if (Command.rfind("Subtree > Draw Options > ", 0) == 0) return "an option page is a web page";
  return {};
}

// The window brought to the state the user sees once it has caught up: what
// the command posted has run, a menu it left open is closed, parsimony
// branch lengths are computed, and the command states are brought up to date
// as the window's half-second timer brings them.
void CatchUp(const QPointer<TTreeViewForm>& W) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // A menu the command popped up and left open is closed, as the user's
  // next click closes it.
  for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !W || W->FormIsClosing || !W->IsComputingMPBLens(); }, 60000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (W && !W->FormIsClosing) W->TreeActionListUpdate(true);
}

// An IQ-TREE run as its launcher leaves it: the result files in the run's
// folder (its taxa named T1, T2, ... as IQ-TREE names them), the run among
// those offered, and its tree window found through the descriptor.
void ShowIQTreeRun(std::unique_ptr<TAnalysisInfo> Info) {
  auto link = std::make_unique<TIQTreeLink>(std::filesystem::temp_directory_path().string());
  const int32_t n = Info->MyOtuNames.Count();
  std::string tree = "(T1,T2";
  for (int32_t i = 3; i <= n; ++i) tree = "(" + tree + "),T" + std::to_string(i);
  tree += ");";
  const std::pair<std::string, std::string> files[] = {
      {link->PrefixPath() + ".treefile", tree},
      {link->ConsensusTreeFile(), tree},
      {link->BranchLikelihoodsFile(), "2\nT1 0 0.1\nT2 0.1 0\n"},
      {link->SplitsFile(), "#NEXUS\n"},
      {link->RunLogFile(), "IQ-TREE multicore version 2\n"},
      {link->ReportFile(), "Log-likelihood of the tree: -1234.5678 (s.e. 12.3)\n"},
  };
  for (const auto& [file, text] : files) std::ofstream(file) << text << "\n";
  link->FIsTreeSearch = true;
  link->TaxonNames = Info->MyOtuNames;
  link->SetHasTreeViewer(true);
  RememberIQTreeResultInfo(Info.get(), link->Id());
  IQTreeAppLinksList().Add(std::move(link));
  ShowIQTreeResult(std::move(Info));
}

// The window kinds of the sweep: those above and an IQ-TREE run's window,
// whose IQ-TREE menu lists the run's results.
const std::vector<TWindowKind>& SweptWindowKinds() {
  static const std::vector<TWindowKind> kinds = [] {
    std::vector<TWindowKind> all = WindowKinds();
    all.push_back({"IQ-TREE tree", [](TStringList& Seqs) { return test::MLResult(Seqs); }, ShowIQTreeRun, true});
    return all;
  }();
  return kinds;
}

// Each window kind, after another file is opened and after the data are
// closed, runs every command the user can reach in it, as found in the
// window itself (a command added later is swept too), also the items of the
// lists that commands pop up. What a command opens is answered: a file to
// save goes to a scratch folder, a file to open is turned down, an options
// dialog is accepted as it stands. No command fails, and nothing it shows,
// writes or copies names the other file's taxa. Under AddressSanitizer a
// read of the freed data set is reported.
TEST_F(ResultWindowsDataLifetime, EveryCommandTheWindowOffersRunsOnItsOwnTaxaAfterTheDataChange) {
  // The commands run, the titles of the pages they showed and the kinds of
  // the files they saved.
  std::set<std::string> swept, shown, saved;
  for (const TWindowKind& kind : SweptWindowKinds()) {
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
        CatchUp(w);
        if (round == 0)
          for (const auto& [name, action] : ReachableCommands(*w))
            if (WhyNotSwept(name).empty()) pending.push_back(name);
        std::vector<std::string> left;
        for (size_t next = 0; next < pending.size(); ++next) {
          const std::string name = pending[next];
          const size_t mark = name.find(ListItemMark);
          const std::string command = name.substr(0, mark);
          QPointer<QAction> a;
          if (w && !w->FormIsClosing) {
            const auto reachable = ReachableCommands(*w);
            if (const auto it = reachable.find(command); it != reachable.end()) a = it->second;
          }
          if (!a) {
            left.push_back(name);
            continue;
          }
          SCOPED_TRACE(name);
          QApplication::clipboard()->clear();
          std::vector<QWidget*> before;
          for (QWidget* x : QApplication::topLevelWidgets())
            if (x->isVisible()) before.push_back(x);
          TModalAnswerer answerer(folder.Path().string());
          if (mark != std::string::npos) answerer.Choice = name.substr(mark + std::strlen(ListItemMark));
          a->trigger();
          CatchUp(w);
          if (mark != std::string::npos && !answerer.Chosen) {
            left.push_back(name);
            continue;
          }
          swept.insert(name);
          // The items a list offered are swept as commands of their own.
          if (mark == std::string::npos)
            for (const std::string& item : answerer.Listed)
              if (const std::string listed = command + ListItemMark + item;
                  WhyNotSwept(listed).empty() && std::find(pending.begin(), pending.end(), listed) == pending.end())
                pending.push_back(listed);
          for (const TRecordedDialog& d : Dialogs_.Shown()) {
            EXPECT_EQ(d.Msg.find("error has occurred"), std::string::npos) << d.Msg;
            EXPECT_FALSE(NamesOtherTaxa(d.Msg)) << d.Msg;
          }
          Dialogs_.Clear();
          for (const auto& [title, lines] : Pages) shown.insert(title);
          EXPECT_EQ(OtherTaxaInPages(), std::vector<std::string>{});
          EXPECT_FALSE(NamesOtherTaxa(QApplication::clipboard()->text().toStdString()));
          // Windows the command opened, other than Tree Explorers, are closed.
          for (QWidget* x : QApplication::topLevelWidgets())
            if (x->isVisible() && !qobject_cast<TTreeViewForm*>(x) &&
                std::find(before.begin(), before.end(), x) == before.end())
              x->hide();
          if (w && !w->isVisible() && !w->FormIsClosing) w->show();
          CatchUp(w);
        }
        EXPECT_EQ(FilesNamingOtherTaxa(folder.Path()), std::vector<std::string>{});
        for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
          saved.insert(e.path().extension().string());
        test::ReleaseOpenTreeViewWindows();
        FreeActiveSeqData();
        if (left.size() == pending.size()) break;  // nothing more could run
        pending = std::move(left);
        if (pending.empty()) break;
      }
      EXPECT_EQ(pending, std::vector<std::string>{}) << "offered at first, never enabled again";
    }
  }
  // The commands read after a data change include those that read the taxa,
  // those built as their menu opens, those behind an options dialog and the
  // items of the IQ-TREE results list.
  for (const char* command :
       {"ActionExportTaxaNames", "ActionExportTreeTabular", "ExportPairwiseDistancesAction", "ActionExportGpNames",
        "ActionLaunchGeneDupsSearch", "ActionRecalibrateDivizezo", "CaptionDockInTEAction", "ActionDisplaySpeciesNames",
        "OphrixAction", "ClearAllSubtreeOptionSubmenuItem", "ActionExportCurrentTree", "ActionCondensed",
        "ActionTaxonFont", "ActionSaveSession", "IQTreeResultsAction: Analysis Summary",
        "IQTreeResultsAction: Bootstrap Consensus Tree", "IQTreeResultsAction: Save Results to File System..."})
    EXPECT_EQ(swept.count(command), 1u) << command;
  // The commands behind a dialog ran on: the export options accepted gave
  // the Newick text, the files chosen were written.
  EXPECT_EQ(shown.count("Newick Export.nwk"), 1u);
  for (const char* kind : {".ztsx", ".png", ".svg", ".pdf", ".txt"}) EXPECT_EQ(saved.count(kind), 1u) << kind;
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
