#pragma once
// TAlleleFreqDispForm: the allele-frequency explorer window. It draws the
// engine's TAlleleFreqExplorerState in a grid (loci and alleles across,
// populations down, a box per population that ticks it in or out), switches
// between frequencies and p-values, and runs the three analyses: each asks
// for its options in a modal dialog, builds the report in the engine and
// shows it in a TAlleleFreqResultsForm owned by this window.
//
// The creator hands the data to State() (SetData, SetSourceFileName) and
// shows the window; the first activation initialises the state. Modal
// dialogs run through ModalRunner, which tests replace. User-interface
// thread only.
//
// OpenAlleleFreqFile reads an allele-frequency file and opens a window over
// it (the tumour clone window's entry; a developer switch opens it too).

#include <QMainWindow>
#include <functional>
#include <memory>

#include "data/otu_info.h"
#include "explorers/allelefreq/allele_freq_explorer.h"

class QAction;
class QDialog;
class QLabel;
class QTableView;

#include "tumour/clone_frequencies.h"

namespace zova {

class TAlleleFreqGridModel;

class TAlleleFreqDispForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TAlleleFreqDispForm(QWidget* Owner = nullptr);
  ~TAlleleFreqDispForm() override;

  TAlleleFreqExplorerState& State() { return *FState; }
  const TAlleleFreqExplorerState& State() const { return *FState; }
  void SetSourceFileName(const std::string& Name);
  // Keeps population records that no one else owns (a file opened here).
  void AdoptPopulations(std::vector<std::unique_ptr<TOtuInfo>> Pops) { FOwnedPops = std::move(Pops); }

  // The first activation's work (also run by showEvent); later calls do nothing.
  void InitializeView();
  // The grid's font: row heights and column widths follow it.
  void SetGridFont(const QFont& Font);
  // A click at a point of the grid's viewport (the population boxes react).
  void GridClick(const QPoint& Pos);
  // Applies the enabling rules to the actions.
  void UpdateEnabling();

  void OneLocusOnePopActionExecute();
  void OneLocusMultiPopActionExecute();
  void MultiLocusMultiPopActionExecute();

  // Runs a modal dialog and returns its result (exec by default).
  static std::function<int(QDialog&)> ModalRunner;

  QTableView* Grid = nullptr;
  QLabel* FileNamePanel = nullptr;
  QAction* ShowSelectedPopsAction = nullptr;
  QAction* EditFontAction = nullptr;
  QAction* DisplayFreqsAction = nullptr;
  QAction* DisplayPValuesAction = nullptr;
  QAction* OneLocusOnePopAction = nullptr;
  QAction* OneLocusMultiPopAction = nullptr;
  QAction* MultiLocusMultiPopAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateActions();
  void ResetGrid();
  void ShowReport(const std::string& Caption, const std::vector<std::string>& Lines);

  std::vector<std::unique_ptr<TOtuInfo>> FOwnedPops;
  std::unique_ptr<TAlleleFreqExplorerState> FState;
  TAlleleFreqGridModel* FModel = nullptr;
  QFont FGridFont;
};

// Reads FileName (allele or genotype frequencies) and shows a new explorer
// owned by Owner; a file that cannot be read is reported and opens nothing.
TAlleleFreqDispForm* OpenAlleleFreqFile(const std::string& FileName, QWidget* Owner = nullptr);
// Opens a window over the clone frequencies of the tumour window (tumours as
// populations, clones as the alleles of one locus); the window keeps the
// records. Raises the explorer's message when the table does not fit.
TAlleleFreqDispForm* OpenCloneCompositionView(TCloneAlleleFreqData Data, const std::string& SourceFile,
                                              QWidget* Owner = nullptr);

}  // namespace zova
