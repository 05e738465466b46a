/*
 * Keeps one shared pointer to the wizard factory in use, which starts at a built-in factory that
 * makes no wizards and is never null.
 */
#include "analysis/divizezo_wizard.h"

namespace zova {

namespace {

class TNullDiviZezoWizardFactory final : public IDiviZezoWizardFactory {
 public:
  std::unique_ptr<IDiviZezoWizard> CreateWizard(TDistTreeDlgOption) override { return nullptr; }
};

TNullDiviZezoWizardFactory NullFactory;
IDiviZezoWizardFactory* Installed = &NullFactory;

}  // namespace

IDiviZezoWizardFactory& DiviZezoWizardFactory() { return *Installed; }

IDiviZezoWizardFactory* SetDiviZezoWizardFactory(IDiviZezoWizardFactory* Factory) {
  // The built-in factory is reported as null, so passing the result back later restores the
  // earlier state.
  IDiviZezoWizardFactory* previous = Installed == &NullFactory ? nullptr : Installed;
  Installed = Factory ? Factory : &NullFactory;
  return previous;
}

}  // namespace zova
