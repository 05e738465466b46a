// TAnalysisInfo: the tree the user gives an analysis. The file is checked
// against the taxa of the analysis, tree taxa the data lack are pruned, and
// a tree that cannot be used as it is goes to the user: infer a tree instead,
// repair it in the topology editor, or cancel.

#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "analysis/analysis_info.h"
#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/tree_input_editor.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/private_folder.h"
#include "data/data_services.h"
#include "platform/dialogs.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The three answers are kept apart from standard dialog results such as mrCancel, because
// AskTreeResolution compares the two kinds.
constexpr TModalResult AutomaticTreeAnswer = 1000;
constexpr TModalResult TopologyEditorAnswer = 1001;
constexpr TModalResult CancelAnalysisAnswer = 1002;

// Guards the factory that EditorFactory() returns; code that reads or replaces it must hold this
// lock.
std::mutex EditorFactoryLock;

// The factory is a static inside the function, so it is built on first use and can be set during
// the start-up of other source files, whatever their initialization order.
TTreeInputEditorFactory& EditorFactory() {
  static TTreeInputEditorFactory Factory;
  return Factory;
}

// Asks how to resolve a tree file that cannot be used as it is; the
// progress window stays out of the way while the user decides.
TModalResult AskTreeResolution(const std::string& Caption, const std::string& Msg, bool NoAutomaticTree,
                               IRuntimeProgress* Progress) {
  std::vector<TQuestionButton> Buttons;
  // The automatic tree is offered only where the caller can go on without a user tree; the other
  // two answers are always there.
  if (!NoAutomaticTree) Buttons.push_back({"Automatic Tree", AutomaticTreeAnswer});
  Buttons.push_back({"Use Topology Editor", TopologyEditorAnswer});
  Buttons.push_back({"Cancel Analysis", CancelAnalysisAnswer});
  if (Progress) Progress->Hide();
  const TModalResult Answer = Dialogs().QuestionDlg(Caption, Msg, TMsgDlgType::mtCustom, Buttons, 0);
  if (Progress) Progress->Show();
  // Closing the question counts as cancelling the analysis.
  return Answer == mrCancel ? CancelAnalysisAnswer : Answer;
}

// What does not fit between the data and the tree, each kind on a line of
// its own.
std::string MismatchLines(const TStringList& Missing, const TStringList& Extra, const TStringList& Repeated) {
  std::string text;
  for (const std::string& line : TaxaMismatchLines(Missing, Extra, Repeated)) text += line + "\n";
  return text;
}

// A new empty file for the pruned tree, made by the system's safe call (its
// name has nothing of the user's file name in it).
std::string MakePrunedTreeFile() {
  std::error_code ec;
  const std::filesystem::path Folder = std::filesystem::temp_directory_path(ec);
  if (ec) throw EFileError("failed to save temp Newick file");
  std::string Template = (Folder / "zova_user_tree_XXXXXX.nwk").string();
  // The 4 is the length of the suffix ".nwk", which mkstemps must step over to find the six X it
  // replaces. The call creates the file as well, so the name cannot be taken by another process in
  // between.
  const int Fd = ::mkstemps(Template.data(), 4);
  if (Fd < 0) throw EFileError("failed to save temp Newick file");
  ::close(Fd);
  // The pruned copy is the program's: results named after it go to the user's folder.
  NoteScratchPlace(Template);
  return Template;
}

}  // namespace

// Copies the factory under the lock and calls it after the lock is released. The mutex is not
// recursive, so a factory that itself used these functions would otherwise block.
std::unique_ptr<ITreeInputEditor> CreateTreeInputEditor() {
  TTreeInputEditorFactory Factory;
  {
    std::lock_guard Guard(EditorFactoryLock);
    Factory = EditorFactory();
  }
  if (!Factory) throw EZovaError(MsgTreeInputEditorNotInstalled);
  return Factory();
}

// Installs a new factory and returns the one it replaces, so a caller can put the earlier one back
// later.
TTreeInputEditorFactory SetTreeInputEditorFactory(TTreeInputEditorFactory Factory) {
  std::lock_guard Guard(EditorFactoryLock);
  std::swap(EditorFactory(), Factory);
  return Factory;
}

// Settles which tree the analysis uses. A usable file is taken, pruned if need be; a missing file
// leads to the topology editor, and an unusable one to a question. True means the analysis can go
// on, either with a user tree or with the Replacement type in the tree pack. Cancelling the
// question or leaving the editor gives false. Errors are shown here and not passed to the caller.
bool TAnalysisInfo::GetUserTreeInput(TDistTreeDlgOption /*Operation*/, const std::string& TreeFile,
                                     IRuntimeProgress* Progress, TStringList* Names, TTreeType Replacement,
                                     bool NoAutomaticTree) {
  bool Result = false;
  TStringList DataNames;
  for (const TOtuInfo* Info : MyUsedOtuInfos) DataNames.Add(Info->GetName());
  // The caller gets the names as they are before the editor can drop taxa, so this list can be
  // longer than MyUsedOtuInfos afterwards.
  if (Names) *Names = DataNames;
  if (!MyTreePack) MyTreePack = std::make_unique<TTreePack>();
  std::string File = TreeFile;
  // In a workflow the tree file of the process pack takes precedence over the TreeFile argument.
  if (MyProcessPack && MyProcessPack->IsWorkflowPack && !MyProcessPack->TreeFileName.empty())
    File = MyProcessPack->TreeFileName;

  try {
    TTreeList Trees;
    TStringList Missing;
    TStringList Extra;
    // mrNone stands for no question asked. It passes the test for the automatic and cancel answers
    // below, so the file is then used directly or the editor opens.
    TModalResult Answer = mrNone;
    bool UseEditor = false;
    bool Pruned = false;
    if (RegularFileExists(File)) {
      if (IsPerfectTreeFile(File)) {
        if (!Trees.ImportFromNewickFile(File))
          throw EZovaError("error when importing the Newick file: " + ExtractFileName(File));
        // Extra receives the tree taxa the data lack, which pruning can remove. Missing names
        // cannot be cured by pruning, so they lead to the question.
        Trees.ValidateActiveDataNames(DataNames, Missing, Extra);
        // A taxon twice in the tree cannot be pruned away: the user decides.
        const TStringList Repeated = Trees.RepeatedOTUNames();
        if (Missing.IsEmpty() && Repeated.IsEmpty()) {
          // Taken before the first removal, so all removals follow the same choice even if pruning
          // changes the outgroup of the tree.
          const bool KeepOutgroup = Trees.NoOfTrees() > 0 && Trees.NumOutgroupMembers(0) > 0;
          for (int32_t i = 0; i < Extra.Count(); ++i) {
            std::string Msgs;
            Trees.RemoveOTU(Extra[i], KeepOutgroup, Msgs);
            AnalysisSummary->AddMessage(fmt::format(
                "Warning: tree taxon name not found in active data was pruned from the input tree: {}", Extra[i]));
            Pruned = true;
          }
        } else {
          Answer =
              AskTreeResolution("Taxa Name Mismatch",
                                "The contents of this tree file need to be edited.\n\r" +
                                    MismatchLines(Missing, Extra, Repeated) + "How would you like to resolve this?",
                                NoAutomaticTree, Progress);
        }
      } else {
        Answer = AskTreeResolution("Non standard newick file",
                                   "The contents of this tree file don't conform to the Newick Format standard.\nHow "
                                   "would you like to resolve this?",
                                   NoAutomaticTree, Progress);
      }
    } else {
      // Without a readable file there is nothing to ask about, so the editor opens directly.
      UseEditor = true;
    }

    // Both answers give up the user tree, so its file and Newick text are cleared everywhere they
    // are stored. Only the automatic answer also exchanges the tree type and lets the analysis go
    // on.
    if (Answer == AutomaticTreeAnswer || Answer == CancelAnalysisAnswer) {
      if (Answer == AutomaticTreeAnswer) MyTreePack->ReplaceType(ttUserTree, Replacement);
      UserTreeFile.clear();
      MyUserNewickTree.clear();
      MyTreePack->TreeFile.clear();
      Result = Answer == AutomaticTreeAnswer;
    } else {
      UseEditor = UseEditor || Answer == TopologyEditorAnswer;
      std::unique_ptr<ITreeInputEditor> Editor;
      if (UseEditor) {
        if (Progress) Progress->Hide();
        Editor = CreateTreeInputEditor();
        Editor->SetActiveDataNames(DataNames);
        // The placeholder for no file must not be opened as a path; the editor then gets only the
        // data names.
        if (File != NotApplicableStr) {
          Editor->SetTreeFromFile(File);
          Editor->InitializeActiveDataAndTreeNameMatches();
          Editor->TreeToOpenTreeOnShow(File);
        }
        // If the user leaves the editor without accepting, Result stays false and the stored tree
        // settings are not touched.
        if (Editor->ShowModal()) {
          if (Progress) Progress->Show();
          Editor->RebuildTreeNames();
          UserTreeFile = Editor->GetTreeFile();
          MyTreePack->TreeFile = UserTreeFile;
          MyUserNewickTree = Editor->GetNewickTree();
          UserTreeIsRooted = Editor->IsRooted();
          UserTreeFromEditor = true;
          Result = true;
        }
      } else {
        // Only the first tree goes into the Newick text, while a pruned file written below holds
        // all trees of the list.
        MyUserNewickTree = Trees.OutputNewickTree(0, Trees.isBLen(), Trees.isStats(), 0.0);
        std::string Used = File;
        // After pruning, the file on disk no longer matches the tree in memory, so the analysis is
        // pointed to a temporary copy and the user's file stays unchanged. Without pruning the
        // user's own file is used.
        if (Pruned) {
          Used = MakePrunedTreeFile();
          if (!Trees.ExportToNewickFile(Used, Trees.isBLen(), Trees.isStats(), 0.0, Trees.NoOfTrees()))
            throw EFileError("failed to save temp Newick file");
          FPrunedTreeFile = Used;
        }
        MyTreePack->TreeFile = Used;
        UserTreeFile = Used;
        UserTreeIsRooted = Trees.isRooted();
        Result = true;
      }
      if (Result && Editor) {
        // Sequences left out in the editor have to leave the analysis too. Each unused name is
        // taken out of MyUsedOtuInfos and MyOtuNames, which keeps the two lists parallel.
        if (Editor->HasUnusedSequenceData()) {
          const TStringList Unused = Editor->UnusedSequenceNames();
          for (int32_t u = 0; u < Unused.Count(); ++u) {
            // The search runs from the end and stops at the first hit, so one unused name removes
            // one record, the last of that name.
            for (int32_t i = static_cast<int32_t>(MyUsedOtuInfos.size()) - 1; i >= 0; --i) {
              if (MyUsedOtuInfos[static_cast<size_t>(i)]->GetName() != Unused[u]) continue;
              DeleteUsedOtuInfo(i);
              break;
            }
            for (int32_t i = MyOtuNames.Count() - 1; i >= 0; --i) {
              if (MyOtuNames[i] != Unused[u]) continue;
              MyOtuNames.Delete(i);
              break;
            }
          }
        }
        TaxaDroppedByUserTree = Editor->HasUnusedSequenceData() || Editor->TaxaRemoved();
      }
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
  }
  if (Progress && Progress->GetIsVisible()) Progress->Hide();
  return Result;
}

// Stricter than GetUserTreeInput: it offers no repair and changes no tree. Data names missing from
// the tree or repeated tree names end in an error message and false, while tree taxa the data lack
// are accepted. The stored tree is changed only after all checks have passed.
bool TAnalysisInfo::GetVelocronUserTreeInput(const std::string& TreeFile, const TOtuInfoList& OtuInfos) {
  try {
    TStringList Names;
    for (const TOtuInfo* Info : OtuInfos) Names.Add(Info->GetName());
    if (!RegularFileExists(TreeFile))
      throw EZovaError("The Newick tree file could not be found. Please provide a valid Newick tree file.");
    if (!IsPerfectTreeFileWithInternalLabels(TreeFile))
      throw EZovaError(
          "The contents of the provided tree file do not conform to the Newick Format standard. Please provide a "
          "valid Newick tree.");
    TTreeList Trees;
    TStringList Missing;
    TStringList Extra;
    // The order matters: the names are validated only after a successful import, and the comma
    // operator fills Missing before it is tested.
    if (!Trees.ImportFromNewickFile(TreeFile) ||
        (Trees.ValidateActiveDataNames(Names, Missing, Extra), !Missing.IsEmpty()) ||
        !Trees.RepeatedOTUNames().IsEmpty())
      throw EZovaError(
          "The taxa names in the provided Newick file do not match the expected taxa names. Please resolve the "
          "mismatches before executing this analysis.");
    UserTreeFile = TreeFile;
    // The text of the file is kept as it stands, not written out again from the imported trees as
    // GetUserTreeInput does.
    MyUserNewickTree = FileToString(TreeFile);
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
    return false;
  }
}

// Sets only the Newick text to the built-in tree. UserTreeFile keeps its value, and the names are
// not checked against the taxa here.
bool TAnalysisInfo::GetUCSC_46_SpeciesTree() {
  MyUserNewickTree = UCSC46SpeciesTree;
  return true;
}

}  // namespace zova
