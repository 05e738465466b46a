/*
 * Turns text taken from a web page into sequences, asking the user for options on the way.
 * ImportLines checks the lines with a new controller and exports FASTA at once. Other data is
 * stored in the controller and leads to the feature dialog if it has CDSs, then to the sequence
 * name dialog. The dialogs answer later through callbacks that hold the controller they were
 * opened for, so a newer import replacing FImportController does not disturb them. The sequence
 * list is built only when the name options come back.
 */
#include "browser/web_sequence_import.h"

#include <fmt/format.h>

#include "browser/html_text.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {

constexpr char CdsRequest[] = "visitdomproc-select-cds-to-import";
constexpr char SeqNameRequest[] = "visitdomproc-seqname-options";
constexpr int32_t WebImportHelpContext = 2014;

// Throws instead of returning null, so callers can use the reference directly. They call it inside
// try blocks that turn the exception into a message page.
IHtmlOptionsDialog& ImportDialog() {
  IHtmlOptionsDialog* d = HtmlOptionsDialog();
  if (!d) throw EZovaError("The HTML options dialog is not available");
  return *d;
}

}  // namespace

// GroupRecords maps the page's group numbers back to record indexes, because records without CDSs
// get no group. With 2, 0 and 1 CDSs in three records, the page has groups gp0 and gp1 and
// GroupRecords is {0, 2}. ProcessCDSsOptionsMessage relies on this order to read the answer.
std::string CdsPageScript(const TCdsArrayArray& CDSs, std::vector<int32_t>& GroupRecords) {
  GroupRecords.clear();
  std::string script;
  for (size_t i = 0; i < CDSs.size(); ++i) {
    const TCdsArray& regions = CDSs[i];
    if (regions.empty()) continue;
    const std::string name = regions.front().Accession;
    // The size of GroupRecords before the push below is the number of this group, which keeps the
    // numbers free of gaps.
    std::string h =
        fmt::format("<div id='gp{}'><h4 style='font-weight:bold;'>{}</h4>", GroupRecords.size(), EscapeHtml(name));
    for (const TCds& r : regions) {
      const std::string id = EscapeHtml(name + "_" + r.Gene);
      // A region without ranges is shown as 0..0; front() on an empty list would be undefined.
      const int32_t first = r.Ranges.empty() ? 0 : r.Ranges.front().Start;
      const int32_t last = r.Ranges.empty() ? 0 : r.Ranges.front().End;
      h += fmt::format("<input type='checkbox' name='{0}' value='{0}' id='{0}' ischecked='true' checked />", id);
      h += fmt::format(
          "<label for='{}' class='font_weight_normal'> {} <span style='font-size:80%'>sites ({}..{})</span></label>"
          "<br><br>",
          id, EscapeHtml(r.Gene), first, last);
    }
    h += "</div>";
    // Two layers of escaping are needed: the names were escaped for HTML above, and the whole
    // markup is now escaped again because it sits inside a double-quoted JavaScript string.
    script += "$(\"#cds_fieldset\").append(\"" + EscapeJsString(h) + "\");\n";
    GroupRecords.push_back(static_cast<int32_t>(i));
  }
  return script;
}

std::string SeqNamePageScript(const TSequence& Seq) {
  const auto q = [](const std::string& s) { return EscapeJsString(s); };
  std::string script;
  // The four boxes get the same choices, with the values of this sequence as visible texts.
  // Doubled braces are fmt's way to write a literal brace; a single one would be read as a
  // placeholder.
  for (const char* box : {"seqname_first", "seqname_second", "seqname_third", "seqname_fourth"})
    script += fmt::format(
        "$(\"#{}\").select2({{minimumResultsForSearch: Infinity, width: 340, data: [{{id:\"empty\",text:\"\"}}, "
        "{{id:\"species\",text:\"{}\"}}, {{id:\"subspecies\",text:\"{}\"}}, {{id:\"strain\",text:\"{}\"}}, "
        "{{id:\"host\",text:\"{}\"}}, {{id:\"senotype\",text:\"{}\"}}, {{id:\"gene\",text:\"{}\"}}, "
        "{{id:\"allele\",text:\"{}\"}}, {{id:\"uids\",text:\"{}\"}}]}});\n",
        box, q(Seq.Organism), q(Seq.SubSpecies), q(Seq.Strain), q(Seq.Host), q(Seq.Serotype), q(Seq.Gene),
        q(Seq.Allele), q(Seq.Accession));
  script += "$(\"#seqname_use_initial\").prop(\"checked\", false);\n";
  // The ischecked attribute is kept in step with the checked property, as the checkboxes of
  // CdsPageScript also carry both.
  script += "$(\"#seqname_use_initial\").attr(\"ischecked\", \"false\");\n";
  script += fmt::format("$(\"#seqname_full_info\").val(\"{}\");\n", q(Seq.SeqName));
  script += fmt::format("$(\"#seqname_seq_label\").val(\"{}\");\n", q(Seq.SeqName));
  script += fmt::format("$(\"#full_name\").val(\"{}\");\n", q(Seq.Organism));
  script += fmt::format("$(\"#abbreviated_name\").val(\"{}\");\n", q(AbbreviatedSpecies(Seq.Organism)));
  // Pointers avoid copying the strings and stay valid because Seq outlives the loop.
  const std::pair<const char*, const std::string*> values[] = {
      {"subspecies", &Seq.SubSpecies}, {"strain", &Seq.Strain}, {"host", &Seq.Host},
      {"senotype", &Seq.Serotype},     {"gene", &Seq.Gene},     {"allele", &Seq.Allele},
      {"uids", &Seq.Accession}};
  for (const auto& [id, value] : values) script += fmt::format("$(\"#{}\").val(\"{}\")\n", id, q(*value));
  return script;
}

// False means only that the reply belongs to another request. A matching reply gives true even
// when it held no usable data, in which case the user gets a message.
bool TWebSequenceImport::HandleFetchSeqsReply(const TProcessMessage& Reply) {
  if (Reply.Token != FFetchToken) return false;
  TStringList lines;
  lines.SetText(Trim(Reply.ArgText(0)));
  if (!ImportLines(lines)) ShowJSMessageDialog(NoSequenceDataBlastMessage);
  return true;
}

bool TWebSequenceImport::LoadSequencesFromHtml(TStringList& Lines) {
  const bool accepted = ImportLines(Lines);
  if (!accepted) ShowJSMessageDialog(NoSequenceDataNcbiMessage);
  return accepted;
}

// Returns false only when validation rejects the lines; the callers then show their own message.
// Later errors are reported here and still give true, so the user does not see two messages. True
// can also come back while a dialog is still waiting for its answer, so it does not mean the
// import is finished.
bool TWebSequenceImport::ImportLines(TStringList& Lines) {
  FImportController = std::make_shared<TBrowserImportController>();
  // This copy shares ownership, so the controller stays alive here even if FImportController is
  // replaced.
  const TController controller = FImportController;
  if (!controller->ValidateData(Lines)) return false;
  try {
    if (controller->GetWebDataFormat() == wsdfFasta) {
      controller->ExportFastaToAlignEditor(Lines);
      return true;
    }
    controller->SetRawSequenceData(Lines);
    // Tested after SetRawSequenceData, which hands the controller the data. Without CDSs there is
    // nothing to choose, so the name dialog comes directly.
    if (controller->HasCDSs()) {
      PromptForCDSsToUse();
    } else {
      const std::unique_ptr<TSequence> first = controller->GetFirstGenbankSequence();
      PromptForSeqNameOptions(controller, *first);
    }
  } catch (const std::exception& e) {
    ShowJSMessageDialog(UserErrorText(e));
  }
  return true;
}

void TWebSequenceImport::PromptForCDSsToUse() {
  try {
    const TController controller = FImportController;
    if (!controller) throw EZovaError("No import is under way");
    std::vector<int32_t> groups;
    const std::string script = CdsPageScript(controller->GetCDSs(), groups);
    IHtmlOptionsDialog& d = ImportDialog();
    d.Show();
    // The controller and the group map are captured by value because the answer arrives after this
    // method has returned. The captured this is a plain pointer, so the import object must outlive
    // the callback. Both the callback and the request name are set before the page is loaded.
    d.SetProcessMessageProc([this, controller, groups](const TProcessMessage& M, bool& R) {
      ProcessCDSsOptionsMessage(controller, groups, M, R);
    });
    d.SetDomProcName(CdsRequest);
    d.LoadOptionsFile(SelectCdsTemplate, script, "Features to Import", 400, 500, WebImportHelpContext);
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when setting CDSs options: ") + UserErrorText(e));
  }
}

void TWebSequenceImport::ProcessCDSsOptionsMessage(const TController& Controller,
                                                   const std::vector<int32_t>& GroupRecords,
                                                   const TProcessMessage& Message, bool& Result) {
  try {
    // Hidden before anything can throw, so the dialog does not stay open on an error. The name
    // prompt below shows the same dialog again with a new page.
    ImportDialog().Hide();
    if (IsRenderProcessError(Message)) throw EZovaError(Message.ArgText(0));
    const int32_t n = Controller->NumValidGenbankResults();
    // One row for each valid record. Rows of records that had no group on the page stay empty.
    TBoolArrayArray table(static_cast<size_t>(n));
    if (Message.ArgText(0) == "true") {
      Controller->UseChosenCDSs = true;
      for (size_t g = 0; g < GroupRecords.size(); ++g) {
        const int32_t record = GroupRecords[g];
        if (record < 0 || record >= n) continue;
        // The flags start at argument 2, one string for each group, with one letter for each CDS.
        // With GroupRecords {0, 2}, argument 2 belongs to record 0 and argument 3 to record 2;
        // "TF" selects the first CDS and leaves out the second.
        const std::string flags = Message.ArgText(g + 2);
        auto& row = table[static_cast<size_t>(record)];
        row.assign(static_cast<size_t>(Controller->NumCDSs(record)), false);
        // Stops at the shorter of the two: CDSs without a flag stay unselected, and surplus flags
        // are ignored.
        for (size_t k = 0; k < row.size() && k < flags.size(); ++k) row[k] = flags[k] == 'T';
      }
      Controller->UpdateIncludedCDSs(table);
    } else {
      Controller->UseChosenCDSs = false;
    }
    // Fetched after the choice has been passed to the controller. Both answers, using chosen CDSs
    // or not, continue with the name dialog.
    const std::unique_ptr<TSequence> first = Controller->GetFirstGenbankSequence();
    PromptForSeqNameOptions(Controller, *first);
    // Reached only if nothing threw; on an error Result keeps the value the caller gave it.
    Result = true;
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when processing CDSs options: ") + UserErrorText(e));
  }
}

void TWebSequenceImport::PromptForSeqNameOptions(const TSequence& Seq) {
  PromptForSeqNameOptions(FImportController, Seq);
}

void TWebSequenceImport::PromptForSeqNameOptions(const TController& Controller, const TSequence& Seq) {
  try {
    if (!Controller) throw EZovaError("No import is under way");
    IHtmlOptionsDialog& d = ImportDialog();
    d.Show();
    // The new callback replaces the one for CDSs on the shared dialog, so it must be set before
    // the name page is loaded. It holds the controller given by the caller, which may be older
    // than FImportController.
    d.SetProcessMessageProc(
        [this, Controller](const TProcessMessage& M, bool& R) { ProcessSeqNameOptionsMessage(Controller, M, R); });
    d.SetDomProcName(SeqNameRequest);
    d.LoadOptionsFile(SeqNameOptionTemplate, SeqNamePageScript(Seq), "Input Sequence Label", 380, 500,
                      WebImportHelpContext);
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when processing sequence name options: ") + UserErrorText(e));
  }
}

void TWebSequenceImport::ProcessSeqNameOptionsMessage(const TController& Controller, const TProcessMessage& Message,
                                                      bool& Result) {
  try {
    // Building the list waits until here so that it follows any CDS choice. If it throws, the name
    // options are not processed and Result is left unchanged.
    Controller->BuildSequenceListFromGenbank();
    Controller->ProcessSeqNameOptionsMessage(Message, Result);
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when processing sequence name options: ") + UserErrorText(e));
  }
}

void TWebSequenceImport::ShowJSMessageDialog(const std::string& Text) { ShowJsMessagePage(Text); }

}  // namespace zova
