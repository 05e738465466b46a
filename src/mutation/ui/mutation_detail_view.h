#pragma once
// TMutationDetailViewForm: every property of one variant as a
// property/value grid, and the variant's transcript: its species alignment
// (downloaded from the service and opened as the active data) and the
// ancestral sequences inferred on it. Opening data and starting the
// ancestral analyses belong to the main window, which installs the hooks.

#include <QWidget>
#include <functional>
#include <string>

#include "mutation/mutation_records.h"

class QAction;
class QTableWidget;
class QToolButton;

namespace zova {

// Opens File (a downloaded species alignment) as the active data, names it
// for Nmid and PeptideId and marks Site in the Sequence Data Explorer; false
// when it was not opened. Ml chooses the likelihood or the parsimony
// ancestral inference on the active data.
struct TMutationAlignmentHooks {
  std::function<bool(const std::string& File, const std::string& Nmid, const std::string& PeptideId, int32_t Site)>
      OpenAlignment;
  std::function<void(bool Ml, int32_t Site)> InferAncestors;
  // Whether a data set is active in the main window.
  std::function<bool()> HasActiveData;
};
void SetMutationAlignmentHooks(TMutationAlignmentHooks Hooks);
const TMutationAlignmentHooks& MutationAlignmentHooks();

class TMutationDetailViewForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMutationDetailViewForm(QWidget* Owner);
  void UpdateDetailView(const TMutationDiagnosis* Diagnosis);
  void SetPrecision(int32_t Value);
  void SetActionsEnabled(bool Value);
  // The variant's alignment: downloaded again when the variant changed.
  bool ActivateAlignment(bool Show);
  // A gene chosen in the explorer's gene list; site 1 is marked.
  bool ActivateAlignment(const std::string& Nmid, const std::string& PeptideId);
  bool HasAlignment() const { return FHasAlignment; }
  std::string CellText(int Row, int Column) const;
  QAction* GetAlignmentAction() const { return FGetAlignmentAction; }
  QAction* AncMLAction() const { return FAncMLAction; }
  QAction* AncParsimonyAction() const { return FAncParsimonyAction; }

 private:
  void RefreshView();
  // Downloads the species alignment of Nmid into the run folder; raises with the reason.
  std::string DownloadAlignment(const std::string& Nmid);
  void InferAncestors(bool Ml);

  QTableWidget* FGrid = nullptr;
  QAction* FGetAlignmentAction = nullptr;
  QAction* FAncMLAction = nullptr;
  QAction* FAncParsimonyAction = nullptr;
  QToolButton* FAncestorsButton = nullptr;
  TMutationDiagnosis FDiagnosis;
  bool FHasDiagnosis = false;
  int32_t FPrecision = 0;
  bool FAlignmentNeedsUpdate = true;
  bool FHasAlignment = false;
  std::string FOpenPeptideId;
};

}  // namespace zova
