#include "mutation/ui/mutation_detail_view.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "common/errors.h"
#include "common/private_files.h"
#include "mutation/mutation_service.h"
#include "mutation/predictions_table.h"
#include "platform_qt/qt_text.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

TMutationAlignmentHooks& Hooks() {
  static TMutationAlignmentHooks h;
  return h;
}


}  // namespace

void SetMutationAlignmentHooks(TMutationAlignmentHooks H) { Hooks() = std::move(H); }
const TMutationAlignmentHooks& MutationAlignmentHooks() { return Hooks(); }

TMutationDetailViewForm::TMutationDetailViewForm(QWidget* Owner) : QWidget(Owner, Qt::Window) {
  setObjectName("MutationDetailViewForm");
  setWindowTitle("Detail View");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar;
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FGetAlignmentAction = new QAction("&Explore Alignment", this);
  FGetAlignmentAction->setObjectName("GetAlignmentAction");
  FGetAlignmentAction->setToolTip("View 46 species sequence alignment for the selected gene");
  connect(FGetAlignmentAction, &QAction::triggered, this, [this] {
    try {
      ActivateAlignment(true);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("ZOVA error when retrieving the species alignment: ") + e.what());
    }
  });
  bar->addAction(FGetAlignmentAction);
  bar->addSeparator();
  FAncMLAction = new QAction("Infer Ancestral Seqs (ML)", this);
  FAncMLAction->setObjectName("AncMLAction");
  FAncParsimonyAction = new QAction("Infer Ancestral Seqs (MP)", this);
  FAncParsimonyAction->setObjectName("AncParsimonyAction");
  connect(FAncMLAction, &QAction::triggered, this, [this] { InferAncestors(true); });
  connect(FAncParsimonyAction, &QAction::triggered, this, [this] { InferAncestors(false); });
  auto* menu = new QMenu(this);
  menu->addAction(FAncParsimonyAction);
  menu->addAction(FAncMLAction);
  FAncestorsButton = new QToolButton;
  FAncestorsButton->setText("Explore &Ancestors");
  FAncestorsButton->setMenu(menu);
  FAncestorsButton->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(FAncestorsButton);
  layout->addWidget(bar);
  FGrid = new QTableWidget(DetailRowCount, 3);
  FGrid->setObjectName("DetailsDrawGrid");
  FGrid->setHorizontalHeaderLabels({"", "Property", "Value"});
  FGrid->verticalHeader()->hide();
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setShowGrid(false);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(FGrid);
  RefreshView();
  FGrid->resizeColumnsToContents();
  FGrid->setColumnWidth(2, 160);
  resize(328, 443 + 42);
}

void TMutationDetailViewForm::UpdateDetailView(const TMutationDiagnosis* Diagnosis) {
  FAlignmentNeedsUpdate = true;
  FHasDiagnosis = Diagnosis != nullptr;
  if (Diagnosis) FDiagnosis = *Diagnosis;
  RefreshView();
}

void TMutationDetailViewForm::SetPrecision(int32_t Value) {
  FPrecision = Value;
  RefreshView();
}

void TMutationDetailViewForm::SetActionsEnabled(bool Value) {
  FGetAlignmentAction->setEnabled(Value);
  FAncestorsButton->setEnabled(Value);
  FAncMLAction->setEnabled(Value);
}

std::string TMutationDetailViewForm::CellText(int Row, int Column) const {
  const QTableWidgetItem* item = FGrid->item(Row, Column);
  return item ? item->text().toStdString() : std::string();
}

void TMutationDetailViewForm::RefreshView() {
  const QColor grid(233, 233, 233), header(160, 199, 210);
  for (int32_t r = 1; r <= DetailRowCount; ++r) {
    const bool section = IsDetailSectionRow(r);
    const std::string value = FHasDiagnosis && !section ? DetailValue(FDiagnosis, r, FPrecision) + "  " : "";
    const std::string texts[3] = {"", DetailLabel(r), value};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(ToQString(texts[c]));
      item->setBackground(c == 0 ? palette().button().color() : section ? header : grid);
      if (section && c == 1) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      FGrid->setItem(r - 1, c, item);
    }
  }
}

std::string TMutationDetailViewForm::DownloadAlignment(const std::string& Nmid) {
  const TMutationServiceSettings settings = MutationServiceSettings();
  const std::string url = AlignmentUrl(CheckedBaseUrl(settings), Nmid);
  // A private folder of this download: two views or runs never share a name.
  char pattern[] = "zova-md-XXXXXX";
  const std::string base = GetTemp() + pattern;
  std::string folder = base;
  if (!mkdtemp(folder.data())) throw EFileError("Cannot make a temporary folder in " + GetTemp());
  const std::string file = folder + "/" + Nmid + ".zov";
  try {
    ServiceGetToFile(settings, url, file, UploadTimeoutSeconds);
  } catch (const std::exception& e) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    throw EZovaError("Alignment download failed. nmid=" + Nmid + " (" + e.what() + ")");
  }
  return file;
}

bool TMutationDetailViewForm::ActivateAlignment(bool Show) {
  if (!FHasDiagnosis) throw EZovaError("No variant is selected");
  if (!FAlignmentNeedsUpdate && FOpenPeptideId == FDiagnosis.PeptideID && FHasAlignment) return false;
  // The transcript as the service names it: the first gene its search finds.
  const TMutationServiceSettings settings = MutationServiceSettings();
  TSearchRequest search;
  search.Key = "nmid=";
  search.Value = FDiagnosis.MRNAID;
  TTarselSearchResult found;
  try {
    found.ParseXmlText(ServiceGet(settings, GeneSearchUrl(CheckedBaseUrl(settings), search), GeneSearchTimeoutSeconds));
  } catch (const std::exception&) {
    // Reported below as no alignment.
  }
  if (found.GetNumResults() == 0) {
    FAlignmentNeedsUpdate = false;
    Dialogs().ShowMessage("Oh no! Failed to download the alignment file. Are you connected to the internet?");
    return true;
  }
  // DownloadAlignment checks the accession before it names a file or an address.
  const std::string nmid = found.GetResult(0)->NMID;
  const std::string file = DownloadAlignment(nmid);
  bool opened = false;
  if (Hooks().OpenAlignment) opened = Hooks().OpenAlignment(file, nmid, FDiagnosis.PeptideID,
                                                            static_cast<int32_t>(FDiagnosis.AAPos));
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
  if (!opened) throw EZovaError("The species alignment of " + nmid + " could not be opened");
  (void)Show;
  FHasAlignment = true;
  FOpenPeptideId = FDiagnosis.PeptideID;
  FAlignmentNeedsUpdate = false;
  return true;
}

bool TMutationDetailViewForm::ActivateAlignment(const std::string& Nmid, const std::string& PeptideId) {
  const std::string file = DownloadAlignment(Nmid);
  bool opened = false;
  if (Hooks().OpenAlignment) opened = Hooks().OpenAlignment(file, Nmid, PeptideId, 1);
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
  if (!opened) throw EZovaError("The species alignment of " + Nmid + " could not be opened");
  FHasAlignment = true;
  FOpenPeptideId = PeptideId;
  FAlignmentNeedsUpdate = false;
  return true;
}

void TMutationDetailViewForm::InferAncestors(bool Ml) {
  try {
    ActivateAlignment(false);
    FAncMLAction->setEnabled(false);
    FAncParsimonyAction->setEnabled(false);
    if (!Hooks().InferAncestors) throw EZovaError("Ancestral inference is not available here");
    Hooks().InferAncestors(Ml, static_cast<int32_t>(FDiagnosis.AAPos));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(Ml ? "ZOVA error occurred when inferring ancestral sequences: "
                                         : "An error occurred when inferring ancestral sequences: ") +
                          e.what());
  }
  FAncMLAction->setEnabled(true);
  FAncParsimonyAction->setEnabled(true);
}

}  // namespace zova
