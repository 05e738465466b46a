#pragma once
// TCalibrationDlg: the calibration editor's window. Left, the tool bar and
// the list of node calibrations (tab "Calibrations") or of tip dates with
// their detail fields (tab "Sample Times"); right, the tree panel into which
// the driver places the tree box it lends; below, Help, Quit and Finished.
// What every command does is TCalibrationEditor's (divtime/
// calibration_editor.h); the window forwards its commands there and shows
// the editor's state again after each change. The tree view commands go to
// the driver through OnTreeCommand.
//
// Every Tree Explorer owns one editor; the window tray knows it by its class
// name. User-interface thread only.

#include <QMainWindow>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/zova_consts.h"
#include "divtime/calibration_editor.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace zova {

class TChronoraCalibrationDlg;
class TChronoraSearchDlg;

class TCalibrationDlg : public QMainWindow {
  Q_OBJECT
 public:
  explicit TCalibrationDlg(QWidget* Parent = nullptr);
  ~TCalibrationDlg() override;

  TCalibrationEditor& Editor() { return FEditor; }
  // Switches the window between node calibrations and tip dates.
  void SetCalibrationType(TCalibrationTarget Target);
  // The caption for the data file (its folder left out).
  void SetFileName(const std::string& FileName);
  // The lent tree box goes into the tree panel; TakeTree hands it back
  // (the caller re-parents it).
  void PlaceTree(QWidget* TreeBox);
  QWidget* TakeTree();
  void ShowWelcomeMsg();
  void HideWelcomeMsg();
  // The page the chat-assistant command opens; empty disables the command.
  void SetAssistantAddress(const std::string& Address);
  // Shows the editor's state again.
  void UpdateView();
  QAction* Action(const std::string& Name) const;
  // The tree view commands ("Pointer", "Swap", "Flip", "Find", "Topology",
  // "NodeIds", "Resize", "Info", "Copy", "AutoSize", "AutoSizeHorizontally",
  // "AutoSizeVertically") for the driver.
  std::function<void(const std::string& Command)> OnTreeCommand;
  // The calibration-file lines of tip dates found in the taxon names, none
  // when the user cancelled; by default the tip-date parse dialog over the
  // editor's taxon names.
  std::function<std::optional<std::vector<std::string>>()> ParseTipDates;
  // The tree's context menu at the global point At, enabled for the focus:
  // creating (the seven kinds, or a tip date), editing and deleting the
  // focused node's calibration, the divergence-time service items (node
  // calibrations only) and the tree view commands.
  void ShowTreeContextMenu(const QPoint& At);
  // Called with the context menu just before it opens (tests drive it).
  std::function<void(QMenu& Menu)> OnTreeMenu;
  // The service windows; null until first shown.
  TChronoraSearchDlg* ChronoraSearchDlg() const { return FChronoraSearchDlg; }
  TChronoraCalibrationDlg* ChronoraCalibrationDlg() const { return FChronoraCalibrationDlg; }
  // Opens a page in the default web browser (tests record it).
  std::function<void(const std::string& Url)> OpenUrl;

  QTabWidget* Tabs = nullptr;
  QListWidget* NodeList = nullptr;
  QListWidget* TipList = nullptr;
  QComboBox* TaxonBox = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* SampleTimeEdit = nullptr;
  QLabel* SampleTimeError = nullptr;
  QLabel* WelcomeLabel = nullptr;
  QWidget* TreePanel = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  QAction* AddAction(const std::string& Name, const char* Caption, std::function<void()> Handler,
                     const char* Hint = "", const QKeySequence& Shortcut = {});
  QMenu* KindMenu(const char* Title, bool Mrca, QWidget* Parent);
  void CreateActions();
  void CreateMenus();
  // The service commands, their menu and the editor's window requests.
  void CreateChronoraTools();
  void UpdateChronoraMenu();
  QWidget* CreateEditorPanel();
  QWidget* CreateTreePanel();
  QWidget* CreateBottomBar();
  void ImportFile();
  void WireDetailFields();
  std::string FileCaption() const;

  TCalibrationEditor FEditor;
  std::map<std::string, QAction*> FActions;
  QToolButton* FMrcaButton = nullptr;
  QToolButton* FSelectedNodeButton = nullptr;
  // The tip dates' plain buttons in place of the two drop-downs.
  QAction* FMrcaButtonAction = nullptr;
  QAction* FSelectedNodeButtonAction = nullptr;
  QAction* FTipMrcaAction = nullptr;
  QAction* FTipSelectedAction = nullptr;
  QVBoxLayout* FTreeLayout = nullptr;
  QWidget* FTreeBox = nullptr;
  QMenu* FMrcaSubmenu = nullptr;
  QMenu* FSelectedSubmenu = nullptr;
  std::string FFileName;
  std::string FAssistantAddress;
  bool FShowing = false;
  QMenu* FChronoraMenu = nullptr;
  TChronoraSearchDlg* FChronoraSearchDlg = nullptr;
  TChronoraCalibrationDlg* FChronoraCalibrationDlg = nullptr;
};

}  // namespace zova
