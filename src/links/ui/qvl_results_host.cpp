/*
 * Turns what a results command asks for into windows: editor pages for text, one browser window
 * per run for the grid image, a folder chooser and message boxes. The grid windows are kept in one
 * process-wide map under the link's Id. Showing a grid fills the entry, and closing it removes the
 * entry, whether the user or the program closes the window. The answers of both questions pass
 * through one mapping, so callers see only yes, no or cancel.
 */
#include "links/ui/qvl_results_host.h"

#include <fmt/format.h>

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <map>

#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "common/string_list.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/inner_form.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"
#include "results/captions/ophrix_caption.h"

namespace zova {

namespace {

// The QPointer turns null when its window is destroyed by other means, so an entry can exist
// without a window.
std::map<uint64_t, QPointer<TZovaBrowserFrm>>& QvlGridViewers() {
  static std::map<uint64_t, QPointer<TZovaBrowserFrm>> viewers;
  return viewers;
}

// Any code other than mrYes and mrNo reads as Cancel, hence never as a consent to discard or
// overwrite.
IQvlResultsHost::TAnswer QvlAnswerOf(TModalResult R) {
  if (R == mrYes) return IQvlResultsHost::TAnswer::Yes;
  if (R == mrNo) return IQvlResultsHost::TAnswer::No;
  return IQvlResultsHost::TAnswer::Cancel;
}

}  // namespace

// Uses find and not operator[], so asking about an unknown run adds no empty entry.
QWidget* QvlGridViewerOf(uint64_t LinkId) {
  auto it = QvlGridViewers().find(LinkId);
  return it == QvlGridViewers().end() ? nullptr : it->second.data();
}

void TQvlResultsHost::ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) {
  TStringList list;
  for (const std::string& l : Lines) list.Add(l);
  // The page shows a result the run keeps (and asks to save when cleared),
  // so an unchanged page closes without a question of its own.
  if (TEditorForm* form = OpenStringList(&list, Title, true))
    if (TInnerForm* page = form->GetActiveInnerForm()) page->SetModified(false);
}

void TQvlResultsHost::CloseTextPage(const std::string& Title) {
  if (EditorForm && StringListIsOpen(Title)) CloseStringListTab(Title);
  // Runs even when no page had this title, so an editor that is already empty is hidden too.
  if (EditorForm && EditorForm->GetNumOpenFiles() == 0) EditorForm->hide();
}

void TQvlResultsHost::ShowGridImage(TQvlLinker& Link, const std::string& Title) {
  try {
    // operator[] makes a null entry for a new run. The reference stays valid while other runs come
    // and go, because std::map does not move its elements.
    QPointer<TZovaBrowserFrm>& slot = QvlGridViewers()[Link.Id()];
    if (slot) {
      if (slot->isMinimized()) slot->showNormal();
      slot->raise();
      slot->activateWindow();
      return;
    }
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmCaption, nullptr, true);
    w->DocumentTitle = fmt::format("Ophrix analysis of {} groups", Link.NumFiles());
    w->LoadHtmlFromString(GenerateOphrixCaption(Link.CaptionFacts()));
    w->DisplayImage(Link.GetGridImageFile());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Leaves 100 pixels of the work area free: 768 available pixels give 668, 1040 give the upper
    // limit of 800.
    const int32_t workHeight = screen ? screen->availableGeometry().height() : 900;
    w->SetTargetDimensions(900, std::min(800, workHeight - 100));
    w->setWindowTitle(ToQString(Title));
    const uint64_t id = Link.Id();
    // Captures the Id and not the link, so closing does not depend on the link still being alive.
    w->OnWindowClosed = [w, id](QObject*) {
      QvlGridViewers().erase(id);
      w->deleteLater();
    };
    // Stored only once the window is set up: when a step above throws, the entry stays null and
    // the next request builds a new window.
    slot = w;
    w->show();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when displaying PNG image: ") + UserErrorText(e));
  }
}

void TQvlResultsHost::CloseGridImage(TQvlLinker& Link) {
  auto it = QvlGridViewers().find(Link.Id());
  if (it == QvlGridViewers().end()) return;
  QPointer<TZovaBrowserFrm> w = it->second;
  QvlGridViewers().erase(it);
  if (w) {
    // Detached before hiding, because the handler erases by Id and could otherwise drop the entry
    // of a newer window of the same run.
    w->OnWindowClosed = nullptr;
    w->hide();
    w->deleteLater();
  }
}

std::string TQvlResultsHost::ChooseFolder() {
  return GuardedExistingDirectory(nullptr, QStringLiteral("Select a folder for the Ophrix results"),
                                  QDir::currentPath())
      .toStdString();
}

IQvlResultsHost::TAnswer TQvlResultsHost::AskSaveBeforeClear() {
  // No means here that the results may be discarded; only Cancel leaves them as they are.
  return QvlAnswerOf(Dialogs().QuestionDlg(
      "Save Ophrix Results Files?",
      "Ophrix analysis results have not been saved. Save results files to store information for the future?",
      TMsgDlgType::mtCustom,
      {{"Save Ophrix results files?", mrYes}, {"Discard Results", mrNo}, {"Cancel", mrCancel}}, 0));
}

IQvlResultsHost::TAnswer TQvlResultsHost::AskOverwrite() {
  return QvlAnswerOf(Dialogs().MessageDlg(
      "One or more of the files already exist in the target directory. Overwrite file(s)?", TMsgDlgType::mtWarning,
      {mbYes, mbNo, mbCancel}, 0, "Overwrite Existing File(s)?"));
}

void TQvlResultsHost::ShowError(const std::string& Message) { Dialogs().ShowMessage(Message); }

}  // namespace zova
