#pragma once
// The browser window's side of a web import: what it does with the page
// text of an "Add To Alignment" request, and the two option pages it asks on
// (the coding regions to take from GenBank records, then the labels of the
// sequences). Parsing and the hand-over are TBrowserImportController's; the
// pages are shown in the HTML options dialog (html_options.h).
//
// Every import gets a new controller. A page's reply works on the controller
// of the import that showed the page, and a window accepts the page-text
// reply of its latest request only (by token), so a late reply never
// replaces an import under way. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser_import.h"

namespace zova {

inline constexpr char NoSequenceDataBlastMessage[] =
    "Unable to find sequence data in the web document. Please make sure that you display the sequence data in "
    "FASTA/GenBank format. If you are using NCBI Blast, check the sequences you want to download first.";
inline constexpr char NoSequenceDataNcbiMessage[] =
    "Unable to find sequence data in the web document. Please make sure that you display the sequence data in "
    "FASTA(default) or GenBank format. If you are using NCBI, try \"Send to Text\" before fetching data.";

// The coding-region page's script: one group of check boxes (id "gp" + n,
// numbered from 0) per record that has regions. GroupRecords receives the
// record index of each group.
std::string CdsPageScript(const TCdsArrayArray& CDSs, std::vector<int32_t>& GroupRecords);
// The sequence-label page's script for the first sequence of the import.
std::string SeqNamePageScript(const TSequence& Seq);

class TWebSequenceImport {
 public:
  // The reply to "visitdomproc-fetchseqsfromhtml" that the window waits for.
  void ExpectFetchReply(uint64_t Token) { FFetchToken = Token; }
  // The page-text reply: imports its lines, or shows the NCBI Blast message.
  // A reply whose token is not the one expected is dropped (false).
  bool HandleFetchSeqsReply(const TProcessMessage& Reply);
  // Imports Lines; shows the NCBI message when they hold no sequence data.
  bool LoadSequencesFromHtml(TStringList& Lines);
  // The import steps: false when the lines are neither FASTA nor GenBank.
  bool ImportLines(TStringList& Lines);

  void PromptForCDSsToUse();
  void PromptForSeqNameOptions(const TSequence& Seq);
  void ShowJSMessageDialog(const std::string& Text);

  TBrowserImportController* ImportController() const { return FImportController.get(); }

 private:
  using TController = std::shared_ptr<TBrowserImportController>;
  void ProcessCDSsOptionsMessage(const TController& Controller, const std::vector<int32_t>& GroupRecords,
                                 const TProcessMessage& Message, bool& Result);
  void ProcessSeqNameOptionsMessage(const TController& Controller, const TProcessMessage& Message, bool& Result);
  void PromptForSeqNameOptions(const TController& Controller, const TSequence& Seq);

  TController FImportController;
  uint64_t FFetchToken = 0;
};

}  // namespace zova
