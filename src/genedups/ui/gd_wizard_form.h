#pragma once
// TGDWizardForm: the small step-by-step window of the gene duplication
// analysis. Six blocks, one per step (load the gene tree, map genes to
// species, load a species tree or skip, root the gene tree or skip, root the
// species tree or skip, launch); only the current step's block is active.
// The work of each step is the wizard's (gene_dup_wizard.h); the window
// lends it the gene-to-species window and the rooting-only Tree Explorer.
//
// Life: made by the main window (starting at loading a gene tree) or by a
// Tree Explorer (SetProcessStep, InitFromTreeExplorer); hidden while the
// search runs; Cancel closes and frees it. User-interface thread only.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "genedups/gene_dup_wizard.h"

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace zova {

class TGDWizardForm : public QWidget, public IGeneDupWizardHost {
  Q_OBJECT

 public:
  explicit TGDWizardForm(QWidget* Owner = nullptr);
  ~TGDWizardForm() override;

  void SetProcessStep(TGDProcessStep Step);
  TGDProcessStep ProcessStep() const { return FStep; }
  void InitFromTreeExplorer(std::unique_ptr<TAnalysisInfo> Info, std::shared_ptr<IGeneDupsExplorer> Explorer);
  TGeneDuplicationsWizard& Wizard() { return *FWizard; }
  // Called with the window when the user cancels, before it closes.
  std::function<void(TGDWizardForm*)> OnCancel;

  // The step handlers (the actions and picture buttons call them).
  void LoadGeneTreeActionExecute();
  void MapSpeciesActionExecute();
  void LoadSpeciesTreeActionExecute();
  void RootGeneTreeActionExecute();
  void RootSpeciesTreeActionExecute();
  void InferGeneDupsActionExecute();
  void SkipSpTreeBtnClick();
  void SkipRootGeneTreeBtnClick();
  void SkipRootSpTreeBtnClick();
  void CancelActionExecute();

  // ---- IGeneDupWizardHost ----
  bool MapSpecies(const std::vector<std::string>& Taxa, std::vector<std::string>& MapLines) override;
  bool RootTree(TTreeList& List) override;
  void HideWizard() override { hide(); }

  QAction* LoadGeneTreeAction = nullptr;
  QAction* LoadSpeciesTreeAction = nullptr;
  QAction* MapSpeciesAction = nullptr;
  QAction* InferGeneDupsAction = nullptr;
  QAction* RootGeneTreeAction = nullptr;
  QAction* RootSpeciesTreeAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* HelpAction = nullptr;

 private:
  void BuildActions();
  void BuildBlocks();
  // A step's block: its label, help picture (opening the step's Section of
  // the wizard's page), button and skip button (when SkipName is given) in a
  // row of the window's layout.
  struct TStepHelp {
    const char* Name;
    const char* Section;
    const char* Hint;
  };
  QLabel* AddStep(const char* LabelName, const char* Caption, const char* ButtonName, QAction* Action,
                  const TStepHelp& Help, const char* SkipName, QPushButton** Skip);
  void UnhighlightAllPanels();
  void AdvanceToStep();
  // The common frame of the step handlers: Work answers the wizard's result.
  void RunStep(QAction* Action, const std::function<bool()>& Work, const std::function<TGDProcessStep()>& Next);

  std::unique_ptr<TGeneDuplicationsWizard> FWizard;
  TGDProcessStep FStep = gdpsLoadGeneTree;
  // In the order of the steps' labels: load gene tree, map species, load
  // species tree, root gene tree, root species tree.
  std::array<QLabel*, 5> FStepLabels{};
  QPushButton* SkipSpTreeBtn = nullptr;
  QPushButton* SkipRootGeneTreeBtn = nullptr;
  QPushButton* SkipRootSpTreeBtn = nullptr;
};

}  // namespace zova
