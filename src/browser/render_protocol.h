#pragma once
// The message protocol between a window and the document of a page it shows.
// A window that needs something from a page (the values of an options form,
// the text of a result page, the sequences on a web page) sends a request
// whose name begins "visitdomproc"; the page side reads the elements the
// request names and answers with exactly one reply, named after the request
// with "-complete" appended (two replies are named otherwise), whose
// argument list carries the values by index.
//
// This header holds the message record and the request table: for every
// request, its reply name, how it is read and which elements at which
// indices. The reading itself is render_process.h. Names are compared
// exactly (case-sensitive, whole name).
//
// Replies report a failure in argument 0 as "RENDER_PROCESS_ERROR: " and the
// message; the entries written before the failure stay. Every request
// carries a token that its reply carries back, so a receiver can tell the
// reply of its latest request from a late one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zova {

// One argument: empty (an index never written), text, or an integer.
using TMessageArg = std::variant<std::monostate, std::string, int32_t>;

struct TProcessMessage {
  std::string Name;
  std::vector<TMessageArg> Args;
  uint64_t Token = 0;

  // Argument Index as text: "" when absent or empty, an integer in decimal.
  std::string ArgText(size_t Index) const;
  // Writes Args[Index], growing the list with empty entries.
  void SetArg(size_t Index, TMessageArg Value);
};

inline constexpr char RenderProcessErrorPrefix[] = "RENDER_PROCESS_ERROR: ";
inline constexpr char RenderProcessErrorMarker[] = "RENDER_PROCESS_ERROR";
// Argument 0 holds the error marker.
bool IsRenderProcessError(const TProcessMessage& Reply);

// ---- Request names ----
inline constexpr char ReqCheckFormValidated[] = "visitdomproc-check-form-validated";
inline constexpr char ReqFetchSeqsFromHtml[] = "visitdomproc-fetchseqsfromhtml";
inline constexpr char ReqCopyAllToClipboard[] = "visitdomproc-copyalltoclipboard";
inline constexpr char ReqSaveCaptionToText[] = "visitdomproc-savecaptiontotext";
inline constexpr char ReqMacSaveCaptionToText[] = "visitdomproc-macsavecaptiontotext";
inline constexpr char ReqPrintCaption[] = "visitdomproc-printcaption";
inline constexpr char ReqDomVisitorCallback[] = "visitdomproc-domvisitorcallback";
inline constexpr char ReqDistMatrixExportOptions[] = "visitdomproc-fetchdistmatrixexportoptions";
inline constexpr char ReqSeqDataExportOptions[] = "visitdomproc-seqdataexportoptions";
inline constexpr char ReqClustalDnaOptions[] = "visitdomproc-clustaldnaoptions";
inline constexpr char ReqClustalProteinOptions[] = "visitdomproc-clustalproteinoptions";
inline constexpr char ReqClustalCodingOptions[] = "visitdomproc-clustalcodingoptions";
inline constexpr char ReqSubtreeDrawingOptions[] = "visitdomproc-subtreedrawingoptions";
inline constexpr char ReqTreeOptions[] = "visitdomproc-treeoptions";
inline constexpr char ReqTreeBranchOptions[] = "visitdomproc-treebranchoptions";
inline constexpr char ReqTreeScaleOptions[] = "visitdomproc-treescaleoptions";
inline constexpr char ReqTreeLabelOptions[] = "visitdomproc-treelabeloptions";
inline constexpr char ReqTreeCutoffOptions[] = "visitdomproc-treecutoffoptions";
inline constexpr char ReqInputDataOptions[] = "visitdomproc-input-data-options";
inline constexpr char ReqNewickExportOptions[] = "visitdomproc-newick-export-options";
inline constexpr char ReqAlignEditWelcomeOptions[] = "visitdomproc-align-edit-welcome-options";
inline constexpr char ReqSeqNameOptions[] = "visitdomproc-seqname-options";
inline constexpr char ReqGeneticCodeTableOptions[] = "visitdomproc-genetic-code-table-options";
inline constexpr char ReqJsMessageDialog[] = "visitdomproc-js-message-dialog";
inline constexpr char ReqPlaceholderLoaded[] = "visitdomproc-placeholderloaded";
inline constexpr char ReqSelectCdsToImport[] = "visitdomproc-select-cds-to-import";
inline constexpr char ReqCratellGetSelections[] = "visitdomproc_cratell_get_selections";

// The reply named otherwise than request + "-complete".
inline constexpr char ReplyFetchSeqsFromHtml[] = "visitdomproc-fetchseqsfromhtml-export";

// ---- The request table ----

// How an element's text is taken.
enum class TReadKind : uint8_t {
  rkValue,      // its current value as a form control
  rkAttribute,  // the text of an attribute ("" when absent)
  rkIntValue    // its value converted to a 32-bit integer, written as an integer
};

struct TReadField {
  int32_t Index;
  std::string_view Id;
  TReadKind Kind;
  std::string_view Attribute;  // rkAttribute only
};

// How a request is served.
enum class TVisitKind : uint8_t {
  vkFields,              // the table's fields, a missing element failing the visit
  vkCheckedFields,       // the same, each element checked first ("missing <id>value")
  vkCheckFormValidated,  // attribute "value" of is_validated; "false" without it
  vkPageText,            // the inner text of the body
  vkEchoFileName,        // argument 0 of the request, unchanged
  vkAcknowledge,         // no arguments
  vkTreeLabels,          // fields plus the taxon-marker list at index 4
  vkSelectCds,           // fields plus one flag text per group of check boxes
  vkCratell              // the chosen applications; never an error marker
};

struct TRenderRequest {
  std::string_view Name;
  std::string_view Reply;
  TVisitKind Kind;
  std::span<const TReadField> Fields;
};

// Every request, in the order the page side compares names.
std::span<const TRenderRequest> RenderRequests();
// The request of that exact name; nullptr when none.
const TRenderRequest* FindRenderRequest(std::string_view Name);
// The reply name of a request ("" for a name not in the table).
std::string ReplyNameOf(std::string_view Request);

}  // namespace zova
