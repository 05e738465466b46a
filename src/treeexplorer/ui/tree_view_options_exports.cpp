// TTreeViewOptions: the exports of ancestral states.

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "results/tables/output_choice.h"
#include "results/ui/write_output_dlg.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ancestral_state_changes.h"
#include "treeexplorer/ancestral_state_exports.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/anc_states_export_header.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Turns the ancestral states of the shown tree into text windows, text files or sheets. Most
// handlers build a default file name from the data file, let AskOutputKind pick the output kind
// and possibly change that name, and stop on EXnone before computing anything. The changes list
// tries the likelihood analyzer first and the parsimony computer second, while the all-sites
// export reads parsimony states alone. Errors thrown during an export end in a message box, and
// scope objects take down the wait window and restore shared settings on the way out.
std::string DataFileName(const TTreeViewForm& F) {
  const TAnalysisInfo* info = const_cast<TTreeViewForm&>(F).Model().AnalysisInfo();
  std::string name = info ? ExtractFileName(info->DataFilename) : std::string();
  // Only the last extension is cut: "cox1.aligned.fas" gives "cox1.aligned". A name without a dot
  // stays whole. Without analysis info the result is empty, and a default name is then just its
  // suffix, such as "-changes-list".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The last line gets a newline like the others; an empty list hands an empty text to
// SaveFileReplacing.
void SaveLines(const TStringList& Lines, const std::string& FileName) {
  std::string text;
  for (const std::string& l : Lines) text += l + '\n';
  SaveFileReplacing(FileName, text);
}

// findChild gives null for a name that no child carries. The parsimony exports call isChecked on
// the result without a test, so "ActionAncStateExtended" must exist on the form before they run.
QAction* ExportAction(TTreeViewForm& F, const char* Name) { return F.findChild<QAction*>(Name); }

// A please-wait window for the time of an export that can run long (every
// site of every node); gone however the export ends.
class TExportWait {
 public:
  // CreatePleaseWait may give no window; the object is then inert and the export runs without one.
  // The window has no cancel button and runs in marquee mode, as the exports report no progress to
  // it.
  explicit TExportWait(const std::string& Action) : FWait(CreatePleaseWait(false)) {
    if (!FWait) return;
    FWait->SetCaption("Please Wait");
    FWait->SetShowCancel(false);
    FWait->SetToMarqueeMode();
    FWait->Show();
    FWait->SetAction(Action);
  }
  // Runs on a normal return and while an exception unwinds, so the window is already hidden when a
  // handler's catch block shows its message.
  ~TExportWait() {
    if (FWait) FWait->Hide();
  }
  TExportWait(const TExportWait&) = delete;
  TExportWait& operator=(const TExportWait&) = delete;

 private:
  // Owns the window, which is why the class forbids copying: one object hides and frees one
  // window.
  std::unique_ptr<IPleaseWait> FWait;
};

}  // namespace

// The object names given here are what findChild and Action look up, so renaming one breaks its
// lookups without a compile error. The ampersand in a caption marks the Qt mnemonic: "A&ll"
// answers to the letter l.
void TTreeViewOptions::CreateExportActions() {
  NewAction("ActionActStateExportCurrentSite", "Export Current &Site Ancestors",
            [this] { ActionActStateExportCurrentSiteExecute(); });
  NewAction("ActionAncStateExportTextExport", "Export &Detailed Text ",
            [this] { ActionAncStateExportTextExportExecute(); });
  NewAction("ActionActStateExportMostProbableSequence", "Export Most &Probable Sequences",
            [this] { ActionActStateExportMostProbableSequenceExecute(); });
  NewAction("ActionAncStateExportPredictLivingSequence", "Predict Living Sequence",
            [this] { ActionAncStateExportPredictLivingSequenceExecute(); });
  NewAction("ActionActStateExportChangesList", "Export &Changes List",
            [this] { ActionActStateExportChangesListExecute(); });
  QAction* all = NewAction("ActionAncStateExportAllSites", "Export A&ll Site Ancestors",
                           [this] { ActionAncStateExportAllSitesExecute(); });
  all->setToolTip("Export ancestral states for all sites");
  all->setStatusTip(all->toolTip());
}

// The shown tree's copy that the parsimony exporters read, loaded into the
// parsimony computer.
void TTreeViewOptions::LoadParsimonyExportTree(TTreeData& Tree) {
  // The tree must be filled before it is handed on. AncStateData is used without a null test, so
  // both callers check it first.
  FForm.OriTree->GetTreeData(Tree, false);
  FForm.Model().AncStateData()->SetTreeData(Tree);
}

void TTreeViewOptions::ActionActStateExportChangesListExecute() {
  TTreeViewModel& m = FForm.Model();
  std::string file = DataFileName(FForm) + "-changes-list";
  // The name goes in by reference, so the exporters below use whatever the prompt left in it and
  // not the default.
  const TExportType kind = AskOutputKind(file, false);
  if (kind == EXnone) return;
  try {
    const TAnalysisInfo* info = m.AnalysisInfo();
    // An empty list stands for "no site numbers known" when there is no analysis info; the
    // exporters get it in place of a null pointer.
    const std::vector<int32_t> sites = info ? info->SiteNumbers : std::vector<int32_t>{};
    bool ok = false;
    if (TMLTreeAnalyzer* a = m.MLAnalyzer()) {
      TTreeBox* t = FForm.OriTree;
      TAncTreeShape shape;
      // Nodes are numbered from 1, so the arrays have one slot more than there are nodes and slot
      // 0 stays unused. A tree of 5 tips and 9 nodes gets 10 slots, each starting at -1 until the
      // loop fills in its ancestor.
      shape.Parent.assign(static_cast<size_t>(t->GetNoOfNodes()) + 1, -1);
      shape.Names.resize(shape.Parent.size());
      for (int32_t i = 1; i <= t->GetNoOfNodes(); ++i) {
        shape.Parent[static_cast<size_t>(i)] = t->GetAncestorNodeNumber(i);
        // Numbers up to NoOfOTUs are tips and take the taxon name; higher ones are internal nodes
        // and take their label. With 5 tips, node 5 is a tip and node 6 is internal.
        shape.Names[static_cast<size_t>(i)] = i <= t->NoOfOTUs() ? t->GetOTUName(i) : t->GetInternalNodeLabel(i);
      }
      shape.MaxSiteIndex = t->GetMaxSiteIndex();
      ok = ExportMLChangesList(*a, shape, CurAncStateCaption(), kind, file, sites);
    } else if (m.AncStateData() && info && info->MyOriTreeList) {
      TAncStatesExportHeader header = FForm.OriTree->GetAncStatesExportHeader();
      TTreeData tree(FForm.OriTree->NoOfOTUs(), false, false, false);
      LoadParsimonyExportTree(tree);
      // The likelihood exporter shows its own.
      const TExportWait wait("Exporting the changes list...");
      ok = ExportParsimonyChangesList(header, *m.AncStateData(), *info->MyOriTreeList, tree, FForm.OriTree->NoOfOTUs(),
                                      FForm.OriTree->GetNoOfNodes(),
                                      ExportAction(FForm, "ActionAncStateExtended")->isChecked(), DataFileName(FForm),
                                      kind, file, sites);
    } else {
      // Reached when there is neither an analyzer nor a complete set of parsimony data (states,
      // info and original tree list). The catch below turns it into the user's message.
      throw EZovaError("no ancestral states to export");
    }
    // An exporter can fail in two ways: a false result gives this message, an exception gives the
    // one in the catch block.
    if (!ok) Dialogs().ShowMessage("Applicaton Error! The ancestral changes export may not have completed correctly");
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(e));
  }
}

void TTreeViewOptions::ActionAncStateExportAllSitesExecute() {
  TTreeViewModel& m = FForm.Model();
  std::string file = DataFileName(FForm) + "_ancestral_states";
  const TExportType kind = AskOutputKind(file, true);
  if (kind == EXnone) return;
  try {
    // Thrown inside the try block so that missing parsimony data is reported like any other export
    // error. The check has to come before LoadParsimonyExportTree, which uses the pointer
    // untested.
    if (!m.AncStateData()) throw EZovaError("no parsimony states to export");
    const TAnalysisInfo* info = m.AnalysisInfo();
    const std::vector<int32_t> sites = info ? info->SiteNumbers : std::vector<int32_t>{};
    TAncStatesExportHeader header = FForm.OriTree->GetAncStatesExportHeader();
    TTreeData tree(FForm.OriTree->NoOfOTUs(), false, false, false);
    LoadParsimonyExportTree(tree);
    const TExportWait wait("Exporting ancestral states...");
    if (!ExportParsimonyAllSites(header, *m.AncStateData(), FForm.OriTree->NoOfOTUs(), FForm.OriTree->GetNoOfNodes(),
                                 ExportAction(FForm, "ActionAncStateExtended")->isChecked(), DataFileName(FForm), kind,
                                 file, sites))
      Dialogs().ShowMessage("Unknown application error. The ancestral states export may not have completed correctly");
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An application error occurred when exporting ancestral states: ") +
                          UserErrorText(e));
  }
}

// A set AskOutput callback replaces the dialog altogether, and the dialog's list of kinds is then
// left alone. Otherwise FASTA is offered for this one question only.
TExportType TTreeViewOptions::AskOutputKind(std::string& FileName, bool AllowFasta) {
  if (AskOutput) return AskOutput(FileName, AllowFasta);
  if (AllowFasta) WriteOutputDlg().Allow(EXfasta);
  // The dialog's allowed kinds outlive this call, so FASTA is withdrawn by a destructor. It runs
  // after the prompt has returned its answer, and also if the prompt throws; without it the next
  // export that passes false would still offer FASTA.
  struct TRestore {
    bool Fasta;
    ~TRestore() {
      if (Fasta) WriteOutputDlg().Disallow(EXfasta);
    }
  } restore{AllowFasta};
  return PromptUserWriteOutput(FileName, true, EXnone);
}

std::string TTreeViewOptions::CurrentNodeText(int32_t Node) {
  // The extended-character text is used only when its action is checked and its callback is set;
  // otherwise the plain callback serves. If that one is unset too, the node's text is empty.
  const TAncStateProc& proc =
      FForm.findChild<QAction*>("ActionAncStateExtended")->isChecked() && ShowExtCharAncStateProc
          ? ShowExtCharAncStateProc
          : ShowAllAncStateProc;
  return proc ? FForm.OriTree->GetAncState(proc, Node, -1) : std::string();
}

void TTreeViewOptions::ActionActStateExportCurrentSiteExecute() {
  TTreeBox* t = Tree();
  TMLTreeAnalyzer* a = FForm.Model().MLAnalyzer();
  // Two numbers for the site go on from here: the result of SiteNumberOf, which also names the
  // file, and the zero-based site index plus one. They can differ, so they must not be merged.
  const int32_t number = SiteNumberOf(t->GetSiteIndex());
  std::string file = DataFileName(FForm) + "-site(" + std::to_string(number) + ")-ancestral-states";
  const TExportType kind = AskOutputKind(file, false);
  if (kind == EXnone) return;
  try {
    auto text = [this](int32_t n) { return CurrentNodeText(n); };
    // Kinds of the text family split again: EXtext opens a window, the others write the same lines
    // to the file. Everything else goes on to the sheet writer.
    if (ExportIsTextEditorDisplay(kind)) {
      const TStringList lines = CurrentSiteAncestorsText(*t, a, number, t->GetSiteIndex() + 1, text);
      if (kind == EXtext)
        FForm.ShowText("site-" + std::to_string(number) + "-ancestral-states.txt", lines.ToVector());
      else
        SaveLines(lines, file);
      return;
    }
    SaveCurrentSiteAncestorsSheet(CurrentSiteAncestorsTable(*t, a, number, t->GetSiteIndex() + 1, text), file, kind);
    // The workbook is saved under the name with its type's extension: that is the file to open.
    if (ExportIsWorkbookDisplay(kind)) RunAProgram(SavedSheetFileName(file, kind));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
  }
}

void TTreeViewOptions::ActionAncStateExportTextExportExecute() {
  TMLTreeAnalyzer* a = FForm.Model().MLAnalyzer();
  if (!a) {
    Dialogs().ShowMessage("not implemented for Maximum Parsimony");
    return;
  }
  try {
    std::vector<int32_t> numbers;
    if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo()) numbers = info->SiteNumbers;
    // Declared outside the inner block so that the wait window is gone before the question dialog
    // opens, while the lines stay available.
    TStringList lines;
    {
      const TExportWait wait("Preparing the detailed text...");
      lines = DetailedAncestralText(*FForm.OriTree, *a, numbers);
    }
    const TModalResult answer =
        Dialogs().QuestionDlg("Save or view file?", "Would you like to view the results or save to a file?",
                              TMsgDlgType::mtConfirmation, {{"View Result", 1001}, {"Save to File", 1002}}, 0);
    // 1001 is the value given to the "View Result" button above. Any other answer, not just 1002,
    // goes on to the file prompt.
    if (answer == 1001) {
      FForm.ShowText("Ancestral-states-details.txt", lines.ToVector());
      return;
    }
    // A set AskSaveFile callback takes the place of the platform's save dialog. An empty name from
    // either one means nothing is written.
    const std::string file = FForm.AskSaveFile ? FForm.AskSaveFile("Save", "Text files (.txt)|*.txt|All files|*.*",
                                                                   "Ancestral-states-details.txt")
                                               : AskUserForFileSaveLocation("Ancestral-states-details.txt", nullptr);
    if (!file.empty()) SaveLines(lines, file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
  }
}

void TTreeViewOptions::ActionActStateExportMostProbableSequenceExecute() {
  TMLTreeAnalyzer* a = FForm.Model().MLAnalyzer();
  if (!a) return;
  // A blank name after the prompt counts as a cancel in this handler, just like EXnone.
  std::string file = DataFileName(FForm) + "-most-probable-seqs";
  // A workbook holds one cell per node and site: past 2^34 the Excel kinds are not offered.
  if (static_cast<int64_t>(FForm.OriTree->GetNoOfNodes()) * FForm.OriTree->GetMaxSiteIndex() > (int64_t{1} << 34)) {
    WriteOutputDlg().Disallow(EXexcelDisp);
    WriteOutputDlg().Disallow(EXexcelSave);
  }
  const TExportType kind = AskOutputKind(file, true);
  if (kind == EXnone || Trim(file).empty()) return;
  // Text and sheet kinds are finished inside this block and return. Only the two FASTA kinds go on
  // to the probability cut-off below.
  if (kind != EXfasta && kind != EXFastaSave) {
    try {
      const TExportWait wait("Exporting most probable sequences...");
      if (ExportIsTextEditorDisplay(kind)) {
        const TStringList lines = MostProbableSequencesText(MostProbableRows(*FForm.OriTree, *a));
        if (kind == EXtext)
          FForm.ShowText("Most Probable Sequences.txt", lines.ToVector());
        else
          SaveLines(lines, file);
        return;
      }
      std::vector<int32_t> numbers;
      if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo()) numbers = info->SiteNumbers;
      SaveMostProbableSequencesSheet(MostProbableRows(*FForm.OriTree, *a), numbers, file, kind);
      if (ExportIsWorkbookDisplay(kind)) RunAProgram(SavedSheetFileName(file, kind));
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
    }
    return;
  }
  // States at or below the cut-off become missing data, and no probability is as low as -1, so
  // this start value keeps them all. It is also what remains when the user cancels.
  double cutoff = -1;
  if (AskCutoff) {
    cutoff = AskCutoff();
  } else {
    QString answer;
    std::string prompt =
        "States with probability \u2264 than the cutoff will be written as missing data (enter \"0\" or click "
        "\"Cancel\" to keep all states).";
    while (true) {
      bool ok = false;
      answer = GuardedText(&FForm, "Ancestral State Probability Cutoff", QString::fromStdString(prompt),
                           QLineEdit::Normal, {}, &ok);
      if (!ok) break;
      double v = 0;
      // The tolerance of 1e-12 lets rounding noise at 0 and 1 through. "0.95" is taken, while "95"
      // or "abc" replaces the prompt with the one naming the range and asks again.
      if (TryStrToFloat(Trim(answer.toStdString()), v) && !(v < -1e-12) && !(v > 1 + 1e-12)) {
        cutoff = v;
        break;
      }
      prompt =
          "Please provide a number between 0.0 and 1.0 or click \"Cancel\" to include all states regardless of "
          "probability.";
    }
  }
  // The shared cut-off is this export's only: it is back at -1 afterwards.
  AncestralStatesProbabilityCutoff = cutoff;
  // A destructor does the reset so that it happens on the error path as well. A cut-off of 0.9
  // left behind would apply to later readers of this shared value.
  struct TReset {
    ~TReset() { AncestralStatesProbabilityCutoff = -1.0; }
  } reset;
  try {
    const TExportWait wait("Exporting most probable sequences...");
    const TStringList lines = MostProbableSequencesFasta(*FForm.OriTree, *a, cutoff);
    if (kind == EXfasta)
      FForm.ShowText("Most Probable Sequences.fas", lines.ToVector());
    else
      SaveLines(lines, file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An error occurred when exporting most probable ancestral sequences: ") +
                          UserErrorText(e));
  }
}

void TTreeViewOptions::ActionAncStateExportPredictLivingSequenceExecute() {
  TTreeBox* t = Tree();
  // A focused tip is the one predicted. With 10 tips, a focus on internal node 14, or no focus,
  // falls back to taxon 1.
  const int32_t taxon = t->FocusedIndex() >= 1 && t->FocusedIndex() <= t->NoOfOTUs() ? t->FocusedIndex() : 1;
  std::string file = DataFileName(FForm) + "-living-seqs";
  const TExportType kind = AskOutputKind(file, false);
  if (kind == EXnone) return;
  try {
    TMLTreeAnalyzer* a = FForm.Model().MLAnalyzer();
    // The highest site index is zero-based: 499 means 500 sites. The callback gets sites from 1
    // and subtracts one again, so site 1 reads index 0.
    const int32_t sites = t->GetMaxSiteIndex() + 1;
    // Captures by reference, so it may only be used while this handler runs. Without the callback
    // set, each site gets an empty state.
    auto state = [&](int32_t Site) {
      return ShowAllAncStateProc ? FForm.OriTree->GetAncState(ShowAllAncStateProc, taxon, Site - 1) : std::string();
    };
    if (!ExportIsTextEditorDisplay(kind)) {
      SavePredictedLivingSequenceSheet(PredictedLivingSequenceTable(*t, a, taxon, sites, state), file, kind);
      if (ExportIsWorkbookDisplay(kind)) RunAProgram(SavedSheetFileName(file, kind));
      return;
    }
    const TStringList lines = PredictedLivingSequenceText(*t, a, taxon, sites, state);
    if (kind == EXtext)
      FForm.ShowText("Living Sequence for " + t->GetOTUName(taxon), lines.ToVector());
    else
      SaveLines(lines, file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
  }
}

}  // namespace zova
