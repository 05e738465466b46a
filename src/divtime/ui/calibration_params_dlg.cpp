/*
 * Edits the parameters of one calibration on tab pages, one per kind of constraint, with a density
 * chart that follows the typing. Initialize must come first: it keeps a pointer to the calibration
 * and fills the fields from it. From then on Params() is the one reading of the form, used both by
 * UpdateAreaSeries to draw the chart and by ValidateForm to write the values back on OK. The taxa
 * rows below the pages matter only while their boxes are enabled. AskCalibrationParams runs the
 * whole sequence for a caller.
 */
#include "divtime/ui/calibration_params_dlg.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "common/version.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/help_key.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// One wording, as the dialog opens and after a taxon is chosen.
constexpr char ParamsMrcaCaption[] = "Target Node is MRCA of :";

std::string S(const QLineEdit* E) { return E ? E->text().toStdString() : std::string(); }

// The taxon a box names: one of its items, as chosen or typed; empty when
// the text names none.
std::string ChosenTaxon(const QComboBox* Box) {
  // MatchFixedString ignores case, and the item's own text is returned, so " homo sapiens " typed
  // for the item "Homo sapiens" yields the listed spelling. Text that is only part of a name finds
  // nothing.
  const int i = Box->findText(Box->currentText().trimmed(), Qt::MatchFixedString);
  return i < 0 ? std::string() : Box->itemText(i).toStdString();
}

}  // namespace

// The chart view is made after the pages, yet UpdateAreaSeries uses it without a check. Building
// the rest of the form must therefore not change an edit or the current tab once CreatePages has
// connected their signals.
TCalibrationParamsDlg::TCalibrationParamsDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("TCalibrationParamsDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Calibration Parameters"));
  SetHelpPage(this, 3093);
  auto* v = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("PageControl"));
  v->addWidget(Pages);

  CreatePages();
  v->addLayout(CreateTaxaRows());

  auto* chart = new QChart;
  chart->legend()->hide();
  DistributionChart = new QChartView(chart, this);
  DistributionChart->setObjectName(QStringLiteral("DistributionChart"));
  DistributionChart->setRenderHint(QPainter::Antialiasing);
  DistributionChart->setMinimumHeight(220);
  // The stretch factor gives the chart the spare height when the dialog grows.
  v->addWidget(DistributionChart, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
  v->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // OK closes the dialog only after the values have been taken over; otherwise it stays open with
  // the user's input intact.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (ValidateForm()) accept();
  });
  resize(460, 640);
}

// The order of the AddPage calls is the order of the tabs, and the order of the AddEdit calls that
// of the rows. Signals are connected after the widgets their handlers read have been made.
void TCalibrationParamsDlg::CreatePages() {
  QWidget* p = AddPage(TParamsPage::Normal, "Normal", "Normal Distribution");
  NormalDistMeanEdit = AddEdit(p, "Mean", "NormalDistMeanEdit");
  NormalDistStdDevEdit = AddEdit(p, "Std Deviation", "NormalDistStdDevEdit");
  p = AddPage(TParamsPage::Exponential, "Exponential", "Exponential Distribution");
  ExpDistTimeEdit = AddEdit(p, "Offset (time)", "ExpDistTimeEdit");
  ExpDistRateEdit = AddEdit(p, "Rate (lambda)", "ExpDistRateEdit");
  p = AddPage(TParamsPage::Uniform, "Uniform", "Uniform Distribution", &UniformDistLbl);
  UniformDistMinTimeEdit = AddEdit(p, "Min Time", "UniformDistMinTimeEdit");
  UniformDistMaxTimeEdit = AddEdit(p, "Max Time", "UniformDistMaxTimeEdit");
  p = AddPage(TParamsPage::LogNormal, "Log-normal", "Log-normal Distribution");
  LogNormalOffsetSpinEdit = AddEdit(p, "Offset", "LogNormalOffsetSpinEdit");
  LogNormalMeanSpinEdit = AddEdit(p, "Mean", "LogNormalMeanSpinEdit");
  LogNormalStdDevSpinEdit = AddEdit(p, "Std Deviation", "LogNormalStdDevSpinEdit");
  p = AddPage(TParamsPage::SingleTime, "Single Time", "Min Time", &SingleTimeLabel);
  auto* kinds = new QHBoxLayout;
  MinTimeRadioBtn = new QRadioButton(QStringLiteral("Min Time"), p);
  MaxTimeRadioBtn = new QRadioButton(QStringLiteral("Max Time"), p);
  FixedTimeRadioBtn = new QRadioButton(QStringLiteral("Fixed Time"), p);
  MinTimeRadioBtn->setChecked(true);
  for (QRadioButton* r : {MinTimeRadioBtn, MaxTimeRadioBtn, FixedTimeRadioBtn}) {
    kinds->addWidget(r);
    // A change of choice fires this for the button switched off and for the one switched on. The
    // handler reads the buttons instead of the signal's argument, so running twice does no harm.
    connect(r, &QRadioButton::toggled, this, [this] { SingleTimeKindChanged(); });
  }
  // The cast holds because AddPage gives each page a QFormLayout.
  static_cast<QFormLayout*>(p->layout())->addRow(QStringLiteral("Constraint Type:"), kinds);
  SingleTimeEdit = AddEdit(p, "Constraint Value:", "SingleTimeEdit");
  p = AddPage(TParamsPage::Rate, "Fixed Rate", "Fixed Evolutionary Rate");
  FixedRateEdit = AddEdit(p, "Rate", "FixedRateEdit");
  auto* note =
      new QLabel(QStringLiteral("Note: this option will set a single fixed evolutionary rate (strict molecular "
                                "clock) to be used throughout the tree and all other calibration constraints "
                                "will be ignored."),
                 p);
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: maroon;"));
  static_cast<QFormLayout*>(p->layout())->addRow(note);
  // Each density page ends with its interval.
  for (TParamsPage d : {TParamsPage::Normal, TParamsPage::Exponential, TParamsPage::Uniform, TParamsPage::LogNormal}) {
    // Added after the page's edits so that it becomes the last row. UpdateAreaSeries finds it
    // through IntervalLabels and puts either the interval or the problem with the input there.
    auto* interval = new QLabel(FPages[d]);
    interval->setObjectName(QStringLiteral("IntervalLabel"));
    QFont bold = interval->font();
    bold.setBold(true);
    interval->setFont(bold);
    interval->setStyleSheet(QStringLiteral("color: rgb(199, 65, 54);"));
    static_cast<QFormLayout*>(FPages[d]->layout())->addRow(interval);
    IntervalLabels[d] = interval;
  }
  // A minimum typed above the maximum leaves the maximum alone: the
  // interval label says so and OK refuses (raising the maximum silently
  // gave a zero-width interval the user never asked for).
  for (QLineEdit* e : {NormalDistMeanEdit, NormalDistStdDevEdit, ExpDistRateEdit, ExpDistTimeEdit, UniformDistMinTimeEdit,
                       UniformDistMaxTimeEdit, LogNormalOffsetSpinEdit, LogNormalMeanSpinEdit, LogNormalStdDevSpinEdit})
    connect(e, &QLineEdit::textChanged, this, [this] {
      // Initialize fills all nine of these edits in a row; without the flag the chart would be
      // redrawn each time from a mix of old and new values. SingleTimeEdit and FixedRateEdit are
      // not connected because their pages have no chart.
      if (!FUpdatingUniform) UpdateAreaSeries();
    });
  // Connected only now: adding the first tab already emits currentChanged, at a time when the
  // chart does not exist.
  connect(Pages, &QTabWidget::currentChanged, this, [this] { UpdateAreaSeries(); });
}

QFormLayout* TCalibrationParamsDlg::CreateTaxaRows() {
  auto* names = new QFormLayout;
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  names->addRow(QStringLiteral("Calibration Name"), NameEdit);
  MrcaLabel = new QLabel(QString::fromUtf8(ParamsMrcaCaption), this);
  MrcaLabel->setObjectName(QStringLiteral("MrcaLabel"));
  MrcaLabel->setAlignment(Qt::AlignCenter);
  names->addRow(MrcaLabel);
  TaxonAComboBox = new QComboBox(this);
  TaxonAComboBox->setObjectName(QStringLiteral("TaxonAComboBox"));
  TaxonBComboBox = new QComboBox(this);
  TaxonBComboBox->setObjectName(QStringLiteral("TaxonBComboBox"));
  names->addRow(QStringLiteral("Taxon A"), TaxonAComboBox);
  names->addRow(QStringLiteral("Taxon B"), TaxonBComboBox);
  for (QComboBox* c : {TaxonAComboBox, TaxonBComboBox}) {
    // A name may be typed (a long list is hard to scroll); only the
    // analysis's names are taken.
    c->setEditable(true);
    // By default Enter would add the typed text to the list, and ChosenTaxon would then accept it
    // as a taxon.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Matches are offered in a popup and may lie anywhere in the name: "sap" finds "Homo sapiens".
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    c->completer()->setFilterMode(Qt::MatchContains);
  }
  for (QComboBox* c : {TaxonAComboBox, TaxonBComboBox})
    connect(c, &QComboBox::currentTextChanged, this, [this] {
      // Changing either taxon takes back the red message ValidateForm may have left.
      MrcaLabel->setText(QString::fromUtf8(ParamsMrcaCaption));
      MrcaLabel->setStyleSheet(QString());
    });
  return names;
}

// Registers the page in FPages, through which the other methods go from a TParamsPage to its
// widget and back. TitleLabel, when given, receives the heading so that its text can be changed
// later.
QWidget* TCalibrationParamsDlg::AddPage(TParamsPage Page, const char* Tab, const char* Title, QLabel** TitleLabel) {
  auto* w = new QWidget(Pages);
  auto* f = new QFormLayout(w);
  auto* title = new QLabel(QString::fromUtf8(Title), w);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  f->addRow(title);
  if (TitleLabel) *TitleLabel = title;
  Pages->addTab(w, QString::fromUtf8(Tab));
  FPages[Page] = w;
  return w;
}

QLineEdit* TCalibrationParamsDlg::AddEdit(QWidget* Page, const char* Label, const char* Name) {
  auto* e = new QLineEdit(Page);
  e->setObjectName(QString::fromUtf8(Name));
  static_cast<QFormLayout*>(Page->layout())->addRow(QString::fromUtf8(Label), e);
  return e;
}

// Calibration is kept by address and must outlive the dialog's use. Here it is only read;
// ValidateForm writes it.
void TCalibrationParamsDlg::Initialize(TCalibrationTime& Calibration, TCalibrationCategory Category,
                                       const std::vector<std::string>& Taxa) {
  FTarget = &Calibration;
  const TCalibrationParams p = ParamsOf(Calibration, Category);
  FCategory = p.Category;
  // The taxa are needed when the calibration still has to find its node or has no positive tree
  // index. With NeedsMRCA false and index 12 the boxes are disabled, and ValidateForm then skips
  // its taxon checks.
  const bool askTaxa = Calibration.NeedsMRCA || Calibration.GetTreeViewFormIndex() <= 0;
  for (QComboBox* c : {TaxonAComboBox, TaxonBComboBox}) {
    c->clear();
    for (const std::string& t : Taxa) c->addItem(ToQString(t));
    c->setEnabled(askTaxa);
  }
  // Filling an empty box selects its first item, so -1 is set explicitly to leave an unnamed taxon
  // blank instead of showing the first name. findText also gives -1 for a name not in the list.
  TaxonAComboBox->setCurrentIndex(p.TaxonA.empty() ? -1 : TaxonAComboBox->findText(ToQString(p.TaxonA)));
  TaxonBComboBox->setCurrentIndex(p.TaxonB.empty() ? -1 : TaxonBComboBox->findText(ToQString(p.TaxonB)));
  MrcaLabel->setText(QString::fromUtf8(ParamsMrcaCaption));
  NameEdit->setText(ToQString(p.Name));
  // Holds back the chart until all fields are set; the call at the end draws it once.
  FUpdatingUniform = true;
  // Pages with a like parameter start from the same value: the mean and deviation go to the normal
  // and log-normal pages, the offset to the log-normal and exponential ones.
  NormalDistMeanEdit->setText(ToQString(p.Mean));
  NormalDistStdDevEdit->setText(ToQString(p.StdDev));
  LogNormalMeanSpinEdit->setText(ToQString(p.Mean));
  LogNormalStdDevSpinEdit->setText(ToQString(p.StdDev));
  LogNormalOffsetSpinEdit->setText(ToQString(p.Offset));
  ExpDistRateEdit->setText(ToQString(p.Lambda));
  ExpDistTimeEdit->setText(ToQString(p.Offset));
  UniformDistMinTimeEdit->setText(ToQString(p.MinTime));
  UniformDistMaxTimeEdit->setText(ToQString(p.MaxTime));
  // One edit serves three kinds. Only a maximum comes from MaxTime; a fixed time is read from
  // MinTime, and Params() stores it back the same way.
  SingleTimeEdit->setText(ToQString(FCategory == ccMaxTimeOnly ? p.MaxTime : p.MinTime));
  FixedRateEdit->setText(ToQString(p.Rate));
  FUpdatingUniform = false;
  (FCategory == ccMaxTimeOnly ? MaxTimeRadioBtn
   : FCategory == ccFixedTime ? FixedTimeRadioBtn
                              : MinTimeRadioBtn)
      ->setChecked(true);
  // The uniform page's two edits also serve a pair of minimum and maximum times, which gets its
  // own heading and, in UpdateAreaSeries, no chart.
  UniformDistLbl->setText(FCategory == ccMinMaxTime ? QStringLiteral("Min and Max Times")
                                                    : QStringLiteral("Uniform Distribution"));
  // A fixed rate is offered only to a calibration that is one.
  Pages->setTabVisible(Pages->indexOf(FPages[TParamsPage::Rate]), FCategory == ccFixedRate);
  Pages->setCurrentWidget(FPages[PageOfCategory(FCategory)]);
  // Needed even after the page change: currentChanged is not emitted when the wanted page is
  // already the current one.
  UpdateAreaSeries();
}

// Looks the current widget up in FPages; with no match the normal page is assumed.
TParamsPage TCalibrationParamsDlg::ActivePage() const {
  for (const auto& [page, w] : FPages)
    if (w == Pages->currentWidget()) return page;
  return TParamsPage::Normal;
}

// Reads the name, the taxa and the active page's edits only; the other parameters keep their
// defaults. A mean left on the normal page thus does not reach a calibration confirmed on the
// uniform page.
TCalibrationParams TCalibrationParamsDlg::Params() const {
  TCalibrationParams p;
  const TParamsPage page = ActivePage();
  // The category the dialog was opened with goes into CategoryOfPage along with the page. On the
  // single-time page the radio buttons decide instead, so the user can turn a minimum into a
  // maximum or a fixed time.
  TCalibrationCategory opened = FCategory;
  if (page == TParamsPage::SingleTime)
    opened = MaxTimeRadioBtn->isChecked()     ? ccMaxTimeOnly
             : FixedTimeRadioBtn->isChecked() ? ccFixedTime
                                              : ccMinTimeOnly;
  p.Category = CategoryOfPage(page, opened);
  p.Name = S(NameEdit);
  p.TaxonA = ChosenTaxon(TaxonAComboBox);
  p.TaxonB = ChosenTaxon(TaxonBComboBox);
  switch (page) {
    case TParamsPage::Normal:
      p.Mean = S(NormalDistMeanEdit);
      p.StdDev = S(NormalDistStdDevEdit);
      break;
    case TParamsPage::LogNormal:
      p.Mean = S(LogNormalMeanSpinEdit);
      p.StdDev = S(LogNormalStdDevSpinEdit);
      p.Offset = S(LogNormalOffsetSpinEdit);
      break;
    case TParamsPage::Exponential:
      p.Lambda = S(ExpDistRateEdit);
      p.Offset = S(ExpDistTimeEdit);
      break;
    case TParamsPage::Uniform:
      p.MinTime = S(UniformDistMinTimeEdit);
      p.MaxTime = S(UniformDistMaxTimeEdit);
      break;
    // Mirrors Initialize: a value of 5 goes to MaxTime for a maximum, but to MinTime for a minimum
    // or a fixed time.
    case TParamsPage::SingleTime:
      (p.Category == ccMaxTimeOnly ? p.MaxTime : p.MinTime) = S(SingleTimeEdit);
      break;
    case TParamsPage::Rate:
      p.Rate = S(FixedRateEdit);
      break;
  }
  return p;
}

// Checks the taxa first and reports on the label above them; problems with the numbers come back
// from ApplyCalibrationParams as text and are shown in a message. True means the target has taken
// the values.
bool TCalibrationParamsDlg::ValidateForm() {
  // The boxes' enabled state carries Initialize's decision whether taxa are needed.
  const bool askTaxa = TaxonAComboBox->isEnabled();
  const std::string a = ChosenTaxon(TaxonAComboBox), b = ChosenTaxon(TaxonBComboBox);
  if (askTaxa && (a.empty() || b.empty())) {
    MrcaLabel->setText(QStringLiteral("Please specify 2 taxa whose MRCA is the target node:"));
    MrcaLabel->setStyleSheet(QStringLiteral("color: red;"));
    return false;
  }
  // Both names are list items by now, so the same taxon typed with different case is caught too.
  if (askTaxa && a == b) {
    MrcaLabel->setText(QStringLiteral("Taxon B cannot be the same as Taxon A"));
    MrcaLabel->setStyleSheet(QStringLiteral("color: red;"));
    return false;
  }
  // Before Initialize there is nothing to write to, and OK does not close the dialog.
  if (!FTarget) return false;
  const std::string problem = ApplyCalibrationParams(Params(), *FTarget);
  if (problem.empty()) return true;
  Dialogs().ShowMessage(problem);
  return false;
}

void TCalibrationParamsDlg::SingleTimeKindChanged() {
  SingleTimeLabel->setText(MaxTimeRadioBtn->isChecked()     ? QStringLiteral("Max Time")
                           : FixedTimeRadioBtn->isChecked() ? QStringLiteral("Fixed Time")
                                                            : QStringLiteral("Min Time"));
}

// Rebuilds the chart from nothing on each change of an edit or page, so no series or axis of an
// earlier state remains.
void TCalibrationParamsDlg::UpdateAreaSeries() {
  QChart* chart = DistributionChart->chart();
  chart->removeAllSeries();
  // A removed axis is the caller's to free (the series removed are freed).
  for (QAbstractAxis* a : chart->axes()) {
    chart->removeAxis(a);
    delete a;
  }
  const TParamsPage page = ActivePage();
  // Single times, a fixed rate and a plain pair of minimum and maximum have no density to draw;
  // the chart is hidden for them and the interval label is left as it was.
  const bool density = page != TParamsPage::SingleTime && page != TParamsPage::Rate &&
                       !(page == TParamsPage::Uniform && FCategory == ccMinMaxTime);
  DistributionChart->setVisible(density);
  if (!density) return;
  TCalibrationParams p = Params();
  const TDensityChart c = DensityChartOf(page, p);
  // Set before the early return so that invalid input still gets its explanation under an empty
  // chart.
  if (QLabel* l = IntervalLabels[page]) l->setText(ToQString(c.Valid ? c.IntervalLabel : c.Problem));
  // Past this point Area has at least one point, which front() and back() below rely on.
  if (!c.Valid || c.Area.empty()) return;
  auto* upper = new QLineSeries;
  double top = 0;
  for (size_t i = 0; i < c.Area.size(); ++i) {
    // With Steps, the points (10, 0.2) and (20, 0.5) are drawn as (10, 0.2), (20, 0.2), (20, 0.5);
    // without it a slanted line joins them.
    const TFloatPoint& pt = c.Area[i];
    // Steps: horizontal, then vertical.
    if (c.Steps && i > 0) upper->append(pt.X, c.Area[i - 1].Y);
    upper->append(pt.X, pt.Y);
    top = std::max(top, pt.Y);
  }
  auto* area = new QAreaSeries(upper);
  upper->setParent(area);  // the area series does not own its boundary
  area->setBrush(QColor(192, 192, 192));
  area->setPen(Qt::NoPen);
  // The series and the axes must belong to the chart before attachAxis can join them, hence the
  // order here and for the bars.
  chart->addSeries(area);
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  x->setGridLineVisible(false);
  y->setMin(0);
  // Leaves a tenth of the height free above the curve: a peak of 0.4 gives an axis up to 0.44.
  y->setMax(top * 1.1);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  area->attachAxis(x);
  area->attachAxis(y);
  // Each bar is a vertical line from zero up to its point, tied to the area's axes so that both
  // share one scale.
  for (const TFloatPoint& b : c.Bars) {
    auto* bar = new QLineSeries;
    bar->setPen(QPen(Qt::black, 2));
    bar->append(b.X, 0);
    bar->append(b.X, b.Y);
    chart->addSeries(bar);
    bar->attachAxis(x);
    bar->attachAxis(y);
  }
  // The horizontal range is that of the area alone, so a bar does not widen it. It is taken from
  // the first and last points, which therefore have to be the lowest and highest X.
  x->setRange(c.Area.front().X, c.Area.back().X);
}

// C is written while the dialog is still open, by ValidateForm, so it already holds the new values
// when OK closes the dialog. Cancel goes straight to reject and applies nothing.
bool AskCalibrationParams(QWidget* Parent, TCalibrationTime& C, TCalibrationCategory Category,
                          const std::vector<std::string>& Taxa) {
  TCommandDialog<TCalibrationParamsDlg> dlg(Parent);
  dlg->Initialize(C, Category, Taxa);
  return dlg.Answered();
}

}  // namespace zova
