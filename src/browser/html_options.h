#pragma once
// What the engine asks of the one HTML options dialog, and of the place that
// takes imported sequences, without knowing their windows.
//
// The dialog shows a form page made from a template and a script, has the
// page validate itself on OK and hands the page's reply to the handler that
// its caller registered (render_protocol.h). The Qt dialog implements
// IHtmlOptionsDialog; tests install a recorder. User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "browser/render_protocol.h"

namespace zova {

class TSequenceList;

// The handler of a page's reply; Result tells the dialog that it was handled.
using TProcessMessageReceivedProc = std::function<void(const TProcessMessage& Message, bool& Result)>;

// The templates of the option pages (relative private paths).
inline constexpr char JsMessageDialogTemplate[] = "Private/OptionsDialogs/zova_web_dialogs/js_message_dialog.html";
inline constexpr char SelectCdsTemplate[] = "Private/OptionsDialogs/zova_web_dialogs/select_cds_to_import.html";
inline constexpr char SeqNameOptionTemplate[] = "Private/OptionsDialogs/zova_web_dialogs/seqname_option.html";
inline constexpr char InputDataOptionsTemplate[] = "Private/OptionsDialogs/zova_web_dialogs/input_data_options.html";
// The newest page of the archive marks an unpacked folder as complete: a
// folder unpacked by an older program lacks it and is unpacked again.
inline constexpr char WebDialogsMarkerTemplate[] =
    "Private/OptionsDialogs/zova_web_dialogs/subtree_drawing_options.html";
inline constexpr char WebDialogsArchive[] = "Private/OptionsDialogs/zova_web_dialogs.zip";
// The line of a template where the caller's script belongs.
inline constexpr char JsTemplatePlaceholder[] = "//ZOVA_JS_TEMPLATE_PLACEHOLDER";

class IHtmlOptionsDialog {
 public:
  virtual ~IHtmlOptionsDialog() = default;
  // Calling order: the handler and the request name, then LoadOptionsFile.
  virtual void SetProcessMessageProc(TProcessMessageReceivedProc Proc) = 0;
  // The request the page's values are read with ("visitdomproc-seqname-options").
  virtual void SetDomProcName(const std::string& Name) = 0;
  // Message pages hide the Help command; LoadOptionsFile shows it again.
  virtual void HideHelpAction() = 0;
  // After a FASTA import a wait window is shown until the explorer is up.
  virtual void SetShowWaitAfterImport(bool Value) = 0;
  virtual bool IsVisible() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Writes the template (a relative private path) with Script put in its
  // place and shows it. Raises the missing-template error to the caller;
  // other failures are shown by the dialog itself.
  virtual void LoadOptionsFile(const std::string& Template, const std::string& Script, const std::string& Caption,
                               int32_t Width, int32_t Height, int32_t HelpContext) = 0;
};

// The installed dialog, or null (headless: option pages cannot be shown).
IHtmlOptionsDialog* HtmlOptionsDialog();
IHtmlOptionsDialog* SetHtmlOptionsDialog(IHtmlOptionsDialog* Dialog);

// The text of the missing-template error for a template path as the caller gave it.
std::string MissingOptionsFileMessage(const std::string& Template);
// The template's text with its first placeholder (any letter case) replaced
// by Script; the text unchanged when it holds none.
std::string InsertScriptIntoTemplate(const std::string& TemplateText, const std::string& Script);
// Writes the page of a resolved template: beside it, named after it with
// "-" and the first free number (NextAvailableFileName). Returns the page's
// path. Raises EZovaError when the template cannot be read or the page written.
std::string WriteOptionsPage(const std::string& TemplateFile, const std::string& Script);

// Where the sequences of a web import go: the alignment explorer. Until that
// window exists the application installs a target that opens them as the
// active data.
class ISequenceImportTarget {
 public:
  virtual ~ISequenceImportTarget() = default;
  virtual bool AlignmentInProgress() const = 0;
  // The explorer shows its translated (protein) page.
  virtual bool ShowsTranslatedPage() const = 0;
  virtual void ShowNucleotidePage() = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsDNA() const = 0;
  // Sets the data type of an empty explorer.
  virtual void SetDataType(bool IsDNA) = 0;
  // Appends copies of every sequence, in order.
  virtual void AppendSequences(const TSequenceList& List) = 0;
  // Makes the explorer visible and ready for display.
  virtual void ShowAndInit() = 0;
};

ISequenceImportTarget* SequenceImportTarget();
ISequenceImportTarget* SetSequenceImportTarget(ISequenceImportTarget* Target);

}  // namespace zova
