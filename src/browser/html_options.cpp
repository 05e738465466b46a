/*
 * Keeps the two process-wide pointers through which the engine reaches the options dialog and the
 * import target, and builds option pages. WriteOptionsPage reads a template, lets
 * InsertScriptIntoTemplate put the script in, and writes the result as a new file, so the template
 * stays reusable.
 */
#include "browser/html_options.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"

namespace zova {
namespace {

// Neither pointer is owned or deleted here: whoever installs an object must install another or
// null before destroying it.
IHtmlOptionsDialog* gHtmlOptionsDialog = nullptr;
ISequenceImportTarget* gSequenceImportTarget = nullptr;

}  // namespace

IHtmlOptionsDialog* HtmlOptionsDialog() { return gHtmlOptionsDialog; }

// Returns the previous dialog so that a temporary one can be swapped out again.
IHtmlOptionsDialog* SetHtmlOptionsDialog(IHtmlOptionsDialog* Dialog) {
  IHtmlOptionsDialog* previous = gHtmlOptionsDialog;
  gHtmlOptionsDialog = Dialog;
  return previous;
}

ISequenceImportTarget* SequenceImportTarget() { return gSequenceImportTarget; }

ISequenceImportTarget* SetSequenceImportTarget(ISequenceImportTarget* Target) {
  ISequenceImportTarget* previous = gSequenceImportTarget;
  gSequenceImportTarget = Target;
  return previous;
}

std::string MissingOptionsFileMessage(const std::string& Template) {
  return fmt::format(
      "Oh no! An options settings file ({}) is missing from your computer. Please restart ZOVA to try and resolve "
      "this issue",
      Template);
}

std::string InsertScriptIntoTemplate(const std::string& TemplateText, const std::string& Script) {
  const std::string lower = LowerCase(TemplateText);
  // The lowered copy serves for the search alone; its offsets are applied to the original text, so
  // LowerCase must keep the length. Script goes in verbatim, and any escaping is up to the caller.
  const size_t at = lower.find(LowerCase(JsTemplatePlaceholder));
  if (at == std::string::npos) return TemplateText;
  return TemplateText.substr(0, at) + Script +
         TemplateText.substr(at + std::char_traits<char>::length(JsTemplatePlaceholder));
}

std::string WriteOptionsPage(const std::string& TemplateFile, const std::string& Script) {
  std::ifstream in(TemplateFile, std::ios::binary);
  if (!in) throw EZovaError("Unable to read the options template " + TemplateFile);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string page = NextAvailableFileName(TemplateFile);
  std::ofstream out(page, std::ios::binary | std::ios::trunc);
  out << InsertScriptIntoTemplate(text.str(), Script);
  // Closing flushes the buffer, so a late write error shows in the test below.
  out.close();
  if (!out) throw EZovaError("Unable to write the options page " + page);
  return page;
}

}  // namespace zova
