#pragma once
// The link between a Tree Explorer window and the gene duplication wizard it
// opened: the wizard shows the species the user maps, hides the window
// while a rooting window is up, draws a rooted result into it, and gives it
// back when it ends. The window may close meanwhile: the link then does
// nothing. User-interface thread only.

#include <QPointer>
#include <memory>

#include "genedups/gene_dup_wizard.h"

namespace zova {

class TTreeViewForm;

class TTreeExplorerGeneDupsLink : public IGeneDupsExplorer {
 public:
  explicit TTreeExplorerGeneDupsLink(TTreeViewForm& Window);
  void SetSpeciesNames(const std::vector<std::string>& MapLines) override;
  void SetHidden(bool Hidden) override;
  void SetGeneDuplications(const TTreeList& Result, const TGDWizardFacts& Searched) override;
  void WizardEnded() override;
  bool IsOpen() const override;

 private:
  QPointer<TTreeViewForm> FWindow;
};

// Lets every Tree Explorer open the wizard on its tree (Find Gene Duplications).
void InstallGeneDupsWizard();

}  // namespace zova
