#pragma once
// The workflow editor window ("ZOVA Skeinry") and the application catalogue
// window ("ZOVA Cratell"). The editor paints the node graph of its
// TWorkflowEditor on the node panel, forwards the panel's mouse to the node
// list, shows the selected step's options grid in its settings panel and a
// message log, and runs the control-strip actions (choosing files, the
// folder, the output file). Everything it decides is in TWorkflowEditor and
// the node list; the window computes nothing.
//
// One editor window for the whole run of the program (GetWorkflowForm).
// Closing it only hides it: its steps, their settings and its log stay,
// and the workflow mode shows them again.

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "workflow/workflow_editor.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QTableView;
class QToolButton;
class QWebEngineView;

namespace zova {

class TAnalysisPrefDlg;
class TCratellForm;
class TOptionsGridFrame;

// The node panel: the legend, the nodes, their pins, wires and the hover box.
class TWorkflowNodePanel : public QWidget {
  Q_OBJECT
 public:
  TWorkflowNodePanel(TGuiNodeList& ANodes, QWidget* Parent);
  // Height of the header strip above the legend.
  int32_t HeaderHeight = 26;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  TGuiNodeList& FNodes;
};

class TWorkflowForm : public QWidget, public IWorkflowEditorHost {
  Q_OBJECT
 public:
  explicit TWorkflowForm(QWidget* Parent = nullptr);
  ~TWorkflowForm() override;

  TWorkflowEditor& Editor() { return *FEditor; }
  void SetSequenceDataType(TSnTokenCode DataType, bool IsCoding) { FEditor->SetSequenceDataType(DataType, IsCoding); }
  bool AddAppStoreSelections(const TStringList& Selections);
  // Opens (making it on first use) and raises the catalogue, a window of
  // its own (no child of the editor) that goes with the editor.
  TCratellForm* ShowCratell();
  // The catalogue once made (shown or not), else null.
  TCratellForm* Cratell() const { return FCratell; }
  // The program is quitting: true when the steps may go (asked when there
  // are some, for a workflow cannot be saved).
  bool ConfirmQuit();

  // IWorkflowEditorHost
  void ShowMessage(const std::string& Text) override;
  void AddLogLine(const std::string& Text) override;
  void SetGuiRunMode() override;
  void WorkflowFinished() override;

  // The main window's switch back to its normal mode (set by the main window).
  std::function<void()> OnSetGuiRunMode;
  // Asked when the editor is closed: the main window ends its workflow
  // mode. False keeps the editor open.
  std::function<bool()> OnClosing;

  QComboBox* NodeSettingsComboBox = nullptr;
  QPlainTextEdit* MessagesMemo = nullptr;
  TWorkflowNodePanel* NodePanel = nullptr;
  // The node panel's place: it scrolls when the graph is larger than the view.
  QScrollArea* NodeScroll = nullptr;
  QWidget* SettingsPanel = nullptr;
  QToolButton* LaunchButton = nullptr;
  QToolButton* StopButton = nullptr;

  void LaunchWorkflowActionExecute();
  void StopWorkflowActionExecute();
  // Stop is enabled while a run is under way and not yet stopping.
  void UpdateRunButtons();
  void NodesClicked();
  void UpdateNodeSettingsComboBox();
  // Lays out the options grid of every step for the settings panel, and
  // widens the panel so that the shown grid's option names are whole: the
  // window grows within its screen, else the node graph gives up to two
  // fifths of the window.
  void ResizeSettingsGrids();
  // Sizes the node panel to its nodes (with their plugs), never smaller
  // than its view.
  void FitNodePanel();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  // Closing hides the editor with its steps: refused while a run goes on
  // (the mode's end would take its data), then the main window's OnClosing.
  void closeEvent(QCloseEvent* Event) override;

 private:
  void BuildLayout();
  void ControlAction(TGuiControlNode& Node);
  TAnalysisPrefDlg* SettingsDialogOf(TGuiWorkflowNode* Node) const;
  // The grid of an aligner step's options, made on first use; null for a
  // step without options.
  TOptionsGridFrame* AlignmentGridOf(TGuiWorkflowNode* Node);
  QWidget* SettingsControlOf(TGuiWorkflowNode* Node);
  // Frees the grids of aligner steps that are gone.
  void DropGoneAlignmentGrids();
  // An edit still open in the shown grid is written to its options.
  void CommitSettingsEdit();
  QSplitter* FSplit = nullptr;
  std::unique_ptr<TWorkflowEditor> FEditor;
  QPointer<QWidget> FSettingsControl;
  std::map<const TGuiWorkflowNode*, QPointer<TOptionsGridFrame>> FAlignmentGrids;
  QPointer<TCratellForm> FCratell;
  QLabel* FNoSelection = nullptr;
};

// The catalogue: our page in an embedded browser; Ok reads the marked
// applications from the page and adds them to the editor.
class TCratellForm : public QWidget {
  Q_OBJECT
 public:
  TCratellForm(TWorkflowForm& AEditor, QWidget* Parent = nullptr);
  // Reads the page's marked applications and hands them to the editor.
  void OkButtonClick();
  QWebEngineView* Chromium1 = nullptr;

 private:
  TWorkflowForm& FEditor;
};

// The single editor window, made on first use (owned by Parent), and shown.
TWorkflowForm* GetWorkflowForm(QWidget* Parent);
// The editor window when one was made (and still exists), else null; shows nothing.
TWorkflowForm* FindWorkflowForm();

}  // namespace zova
