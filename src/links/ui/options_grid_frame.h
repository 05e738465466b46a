#pragma once
// The options grid of outside programs: one row per visible option with an
// editor suited to its kind, a check-mark column for optional rows and a
// "Show Advanced Settings " row. The rules (what each cell shows, which
// editor opens, the arguments) are TOptionsGridModel's; this widget draws
// them and writes the editors' values back.

#include <QWidget>
#include <memory>
#include <string>

#include "analysis/analysis_prefs.h"
#include "links/options_grid_model.h"

class QTableView;

namespace zova {

class TOptionsGridItemModel;

class TOptionsGridFrame : public QWidget, public IAppOptionsFrame {
  Q_OBJECT

 public:
  explicit TOptionsGridFrame(QWidget* Parent = nullptr);
  // Shows and edits Shown, which others keep too (a workflow step keeps
  // its aligner's options and the editor only borrows a grid for them).
  explicit TOptionsGridFrame(std::shared_ptr<TOptionsGridModel> Shown, QWidget* Parent = nullptr);
  ~TOptionsGridFrame() override;

  // Loads a definition file; a failure is shown to the user and gives false.
  bool LoadJSON(const std::string& FileName, TSnTokenCode DataType);
  // Shows the model's rows after it was loaded or changed elsewhere.
  void Reload();
  TOptionsGridModel& Model() { return *FModel; }
  const TOptionsGridModel& Model() const { return *FModel; }
  QTableView* Grid() const { return FGrid; }

  // Column widths from the texts; then the value column takes the rest.
  void ResizeColumns();
  void AdjustColWidths();
  int SumColumnWidths() const;
  static int GetHeaderHeight() { return 26; }
  // Rows of the grid, the header included (the model's row count).
  int GridRowCount() const { return FModel->RowCount(); }
  int DefaultRowHeight() const;

  // ---- IAppOptionsFrame ----
  bool ValidateSettings(std::string& Msg) override { return FModel->ValidateSettings(Msg); }
  std::string GetHelpUrl() const override { return FHelpUrl; }
  std::string GetHelpName() const override { return FHelpName; }
  void SetHelpName(const std::string& Value) { FHelpName = Value; }
  void SetHelpUrl(const std::string& Value) { FHelpUrl = Value; }

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CellClicked(int Row, int Col, bool LeftButton);

  std::shared_ptr<TOptionsGridModel> FModel;
  TOptionsGridItemModel* FItems = nullptr;
  QTableView* FGrid = nullptr;
  std::string FHelpName;
  std::string FHelpUrl;
};

}  // namespace zova
