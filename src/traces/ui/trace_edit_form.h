#pragma once
// TTraceEditForm: the sequencer trace viewer's window. One chromatogram
// control (TTraceEdit), its commands as actions in a menu and a tool bar,
// two track bars for the scales, and a status bar. It opens ABIF and SCF
// files (several at once, one window each), saves SCF, exports FASTA,
// copies text or a picture, searches, masks, reverse-complements, hands the
// read to the Alignment Explorer and starts a BLAST search.
//
// The command rules (enabling, track bars, scroll targets, proposed names)
// are plain functions in traces/trace_window_rules.h. Windows delete
// themselves when closed; a window exists only while it shows a read.
// Dialog folders and the control's display settings are kept between runs.
// User-interface thread only.

#include <QMainWindow>
#include <map>
#include <string>

#include "platform_qt/quit_asked_window.h"
#include "platform_qt/zova_window_info.h"
#include "traces/trace_window_rules.h"

class QAction;
class QPrinter;
class QSlider;

namespace zova {

class TTraceEdit;

class TTraceEditForm : public QMainWindow, public ITrayWindow, public IQuitAskedWindow {
  Q_OBJECT
 public:
  explicit TTraceEditForm(QWidget* Parent = nullptr);
  ~TTraceEditForm() override;

  TTraceEdit* TraceEdit() const { return FTraceEdit; }
  QAction* Action(TTraceAction A) const { return FActions.at(A); }
  int32_t GetNoOfBases() const;
  // The file of the read shown; empty without one.
  std::string ShownFile() const;
  TTrayWindowFacts TrayFacts() const override;
  bool AskForQuit() override;
  void CloseAfterQuitAnswers() override;
  // Loads Path into this window's control; false (and the message shown)
  // when it is no trace; raises on input/output errors.
  bool LoadFile(const std::string& Path);
  void SetCaption();
  void ScrollToCursor();
  void UpdateActions();
  std::string FindString() const { return FFindString; }
  void SetFindString(const std::string& S) { FFindString = S; }

  // The commands.
  void OpenFiles();
  void Save();
  void ExportFasta();
  void Find();
  void FindNext();
  void FindPrev();
  void NextN();
  void FindInFile();
  void SendToAlignmentExplorer();
  void Blast();
  void CopyBitmapToClipboard();
  void PrintTo(QPrinter& Printer);
  void Print();
  void OnHorzTrackBar(int Position);
  void OnVertTrackBar(int Position);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBarAndScales();
  void RestoreProperties();
  void StoreProperties();
  void ShowNotFound() const;
  // Asks about unsaved edits (Yes saves); false keeps the window.
  bool AskToClose();

  TTraceEdit* FTraceEdit = nullptr;
  QSlider* FHorzTrackBar = nullptr;
  QSlider* FVertTrackBar = nullptr;
  std::map<TTraceAction, QAction*> FActions;
  std::string FFindString;
  // A quit has asked already: closing asks nothing more.
  bool FQuitAnswered = false;
  std::string FOpenFolder, FSaveFolder, FExportFolder;
};

// Opens File in a new window (not shown); null, with the message shown, when
// it is no trace. Without a name or for a missing file: the open dialog.
TTraceEditForm* OpenFileInNewTraceEditorWindow(const std::string& File);
// A new window through the open dialog; null when nothing was loaded.
TTraceEditForm* CreateNewTraceEditorWindow();

}  // namespace zova
