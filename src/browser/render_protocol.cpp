/*
 * Holds the constant tables that tie a request name to its reply name, its kind of visit and the
 * fields to read, along with the accessors for message arguments. A lookup compares names one by
 * one and hands out a pointer into the Requests array; the render process then switches on the
 * kind and walks the field rows, storing each value at the index its row gives. Those indices are
 * argument positions in the reply, so renumbering a row moves its value for whoever reads that
 * reply. The functions share only this constant data and need no set-up call.
 */
#include "browser/render_protocol.h"

#include <array>

namespace zova {

// Gives an argument as text whichever of the two types it holds: a string comes back unchanged,
// and the number 6 comes back as "6". An index past the end or an argument of another type gives
// "" and raises nothing, so a caller cannot tell an absent argument from an empty one by this
// method alone.
std::string TProcessMessage::ArgText(size_t Index) const {
  // Has to come before the indexing below, which does no range check of its own.
  if (Index >= Args.size()) return {};
  const TMessageArg& a = Args[Index];
  // get_if gives a null pointer when the variant holds another type, so the tests can follow one
  // another without a bad_variant_access exception.
  if (const auto* s = std::get_if<std::string>(&a)) return *s;
  if (const auto* i = std::get_if<int32_t>(&a)) return std::to_string(*i);
  return {};
}

// Stores at any index and lengthens the list when needed, so a visit may write out of order or
// leave gaps. SetArg(4, x) on an empty message makes five arguments, of which 0 to 3 stay
// default-constructed until they are written. Writing an index again replaces its value; the
// handler relies on this to put an error text over argument 0.
void TProcessMessage::SetArg(size_t Index, TMessageArg Value) {
  // Equality counts as too short: with four arguments, index 4 is one past the end and the list
  // must grow to five. The list is never shortened here.
  if (Args.size() <= Index) Args.resize(Index + 1);
  Args[Index] = std::move(Value);
}

// Looks at argument 0 alone, where the handler puts the text of a failed visit. The marker may
// stand anywhere in that text, not just at its start. A reply without arguments is searched as an
// empty text.
bool IsRenderProcessError(const TProcessMessage& Reply) {
  return Reply.ArgText(0).find(RenderProcessErrorMarker) != std::string::npos;
}

namespace {

// Shorthand for the rows below. V sends the control's current value as text, unparsed and possibly
// empty; the attribute name in such a row is not used.
constexpr TReadKind V = TReadKind::rkValue;
// A sends the text of the attribute named in the row. If the element exists but lacks the
// attribute, "" is sent; if the element itself is absent, the whole visit fails.
constexpr TReadKind A = TReadKind::rkAttribute;
constexpr TReadKind I = TReadKind::rkIntValue;

// Each row gives the argument index, the element id, the way of reading and the attribute name.
// Arguments 0 to 6 are filled without a gap. The last row is the only integer field in these
// tables, so an empty box or "2.5" there turns the reply into an error, while the text fields
// before it accept any content.
constexpr TReadField DistExportFields[] = {{0, "dist_export_file_format", V, ""}, {1, "dist_export_type", V, ""},
                                           {2, "dist_matrix_layout1", V, ""},     {3, "dist_matrix_layout2", V, ""},
                                           {4, "distances", A, "ischecked"},      {5, "std_errors", A, "ischecked"},
                                           {6, "dist_matrix_precision", I, ""}};

// Fills arguments 0 to 12. The sites_per_line value travels as text, so checking that it is a
// number is left to the receiver. The flags carry the attribute's own text, such as "true", and
// not the T and F letters used for the CDS groups.
constexpr TReadField SeqDataExportFields[] = {
    {0, "seqdata_export_title", V, ""},          {1, "seqdata_export_description", V, ""},
    {2, "seqdata_export_format", V, ""},         {3, "sites_per_line", V, ""},
    {4, "is_interleaved", A, "ischecked"},       {5, "seqdata_export_site_numbers", V, ""},
    {6, "first_position", A, "ischecked"},       {7, "second_position", A, "ischecked"},
    {8, "third_position", A, "ischecked"},       {9, "noncoding_positions", A, "ischecked"},
    {10, "seqdata_export_gap_treatment", V, ""}, {11, "seqdata_export_included_sites", V, ""},
    {12, "full_codons", A, "ischecked"}};

// The one table read with vkCheckedFields: each element's presence is tested before it is read,
// which gives an absent element a different error wording from the other tables. The values sent
// are the same as a vkFields visit would send.
constexpr TReadField ClustalDnaFields[] = {{0, "clustalw_dna_pairwise_gap_opening_penalty", V, ""},
                                           {1, "clustalw_dna_pairwise_gap_extension_penalty", V, ""},
                                           {2, "clustalw_dna_multiple_gap_opening_penalty", V, ""},
                                           {3, "clustalw_dna_multiple_gap_extension_penalty", V, ""},
                                           {4, "select_dna_weight_matrix", V, ""},
                                           {5, "clustalw_dna_transition_weight", V, ""},
                                           {6, "clustalw_dna_use_negative_matrix", V, ""},
                                           {7, "clustalw_dna_divergent_cutoff", V, ""},
                                           {8, "clustalw_dna_predefined_gap", A, "ischecked"},
                                           {9, "clustalw_dna_upload_guide_tree_file", A, "ischecked"}};

// Fills arguments 0 to 12. Indices 0 to 7 line up with the codon table below, but the later ones
// do not: the end gap separation is 12 here and 8 there, and the negative matrix is 8 here and 10
// there. Code that reads both replies cannot share index numbers past 7.
constexpr TReadField ClustalProteinFields[] = {{0, "clustalw_protein_pairwise_gap_opening_penalty", V, ""},
                                               {1, "clustalw_protein_pairwise_gap_extension_penalty", V, ""},
                                               {2, "clustalw_protein_multiple_gap_opening_penalty", V, ""},
                                               {3, "clustalw_protein_multiple_gap_extension_penalty", V, ""},
                                               {4, "clustalw_protein_protein_weight_matrix", V, ""},
                                               {5, "clustalw_protein_residue_specific_pentalties", V, ""},
                                               {6, "clustalw_protein_hydrophilic_penalties", V, ""},
                                               {7, "clustalw_protein_gap_separation", V, ""},
                                               {8, "clustalw_protein_use_negative_matrix", V, ""},
                                               {9, "clustalw_protein_divergent_cutoff", V, ""},
                                               {10, "clustalw_protein_predefined_gap", A, "ischecked"},
                                               {11, "clustalw_protein_upload_guide_tree_file", A, "ischecked"},
                                               {12, "clustalw_protein_end_gap_separation", V, ""}};

// Has 18 rows but yields 19 arguments, because no row has index 14; that argument is created when
// index 15 is stored and stays default-constructed. Closing the gap would shift the four export
// fields after it. The genetic code is taken from the element's codeName attribute, not from its
// value.
constexpr TReadField ClustalCodingFields[] = {{0, "clustalw_codons_pairwise_gap_opening_penalty", V, ""},
                                              {1, "clustalw_codons_pairwise_gap_extension_penalty", V, ""},
                                              {2, "clustalw_codons_multiple_gap_opening_penalty", V, ""},
                                              {3, "clustalw_codons_multiple_gap_extension_penalty", V, ""},
                                              {4, "clustalw_codons_protein_weight_matrix", V, ""},
                                              {5, "clustalw_codons_residue_specific_pentalties", V, ""},
                                              {6, "clustalw_codons_hydrophilic_penalties", V, ""},
                                              {7, "clustalw_codons_gap_separation", V, ""},
                                              {8, "clustalw_codons_end_gap_separation", V, ""},
                                              {9, "select_genetic_code", A, "codeName"},
                                              {10, "clustalw_codons_use_negative_matrix", V, ""},
                                              {11, "clustalw_codons_divergent_cutoff", V, ""},
                                              {12, "clustalw_codons_predefined_gap", A, "ischecked"},
                                              {13, "clustalw_codons_upload_guide_tree_file", A, "ischecked"},
                                              {15, "clustalw_genetic_code_export_table", A, "ischecked"},
                                              {16, "clustalw_genetic_code_export_statistics", A, "ischecked"},
                                              {17, "clustalw_genetic_code_view_export_type", V, ""},
                                              {18, "clustalw_genetic_code_stats_export_type", V, ""}};

// Has 32 rows and yields 33 arguments, since index 25 has no row and stays default-constructed.
// Fonts, colours, the image path and the two names at 30 and 31 are read from the "value"
// attribute. In HTML that attribute does not follow what a user types into an input, whereas V
// reads the live value, so swapping A and V in a row can change what is sent.
constexpr TReadField SubtreeFields[] = {{0, "subtree_options_display_font", A, "value"},
                                        {1, "subtree_options_caption_font", A, "value"},
                                        {2, "subtree_options_name_caption", V, ""},
                                        {3, "subtree_options_node_shape", V, ""},
                                        {4, "subtree_color", A, "value"},
                                        {5, "subtree_options_apply_to_taxon_markers", A, "ischecked"},
                                        {6, "subtree_options_branch_lines", V, ""},
                                        {7, "subtree_color2", A, "value"},
                                        {8, "subtree_options_branch_width", V, ""},
                                        {9, "subtree_options_branch_style", V, ""},
                                        {10, "subtree_options_display_caption", A, "ischecked"},
                                        {11, "subtree_options_align_vertically", A, "ischecked"},
                                        {12, "subtree_options_display_bracket", A, "ischecked"},
                                        {13, "subtree_options_bracket_style", V, ""},
                                        {14, "subtree_color3", A, "value"},
                                        {15, "subtree_options_display_line_width", V, ""},
                                        {16, "subtree_options_display_taxon_name", A, "ischecked"},
                                        {17, "subtree_options_display_node", A, "ischecked"},
                                        {18, "subtree_options_display_taxon_marker", A, "ischecked"},
                                        {19, "subtree_options_compress", A, "ischecked"},
                                        {20, "subtree_drawing_options_vertical_unit", V, ""},
                                        {21, "subtree_options_fill_pattern", V, ""},
                                        {22, "subtree_options_display_image", A, "ischecked"},
                                        {23, "subtree_options_image_options", V, ""},
                                        {24, "subtree_options_overwrite", A, "ischecked"},
                                        {26, "subtree_options_image_path", A, "value"},
                                        {27, "subtree_options_clear_image_button", A, "ischecked"},
                                        {28, "subtree_options_export_image_button", A, "ischecked"},
                                        {29, "subtree_color4", A, "value"},
                                        {30, "group_name", A, "value"},
                                        {31, "node_id", A, "value"},
                                        {32, "subtree_options_defaults", A, "ischecked"}};

// Fills arguments 0 to 8. HTML gives "ischecked" no meaning, so the reply shows whatever text the
// page holds in that attribute, not the browser's own checked state. An element without it sends
// "", which is not the same text as "false".
constexpr TReadField TreeFields[] = {{0, "tree_options_rect_taxon_separation", V, ""},
                                     {1, "tree_options_rect_width", V, ""},
                                     {2, "tree_options_tree_taxon_name_circle", A, "ischecked"},
                                     {3, "tree_options_circle_start_angle", V, ""},
                                     {4, "tree_options_circle_radius", V, ""},
                                     {5, "tree_options_circle_center_hole", V, ""},
                                     {6, "tree_options_tree_taxon_name_rad", A, "ischecked"},
                                     {7, "tree_options_rad_branch_length", V, ""},
                                     {8, "tree_options_rad_start_angle", V, ""}};

// Fills arguments 0 to 19. Indices 10 and 11 are two separate elements with similar ids:
// tree_options_branch_hide_shorter is the flag and tree_options_hide_shorter the value that
// follows it. Ids are looked up exactly as written here, so a row and its page element must be
// renamed together.
constexpr TReadField BranchFields[] = {{0, "tree_options_branch_lines", V, ""},
                                       {1, "tree_options_branch_display_stats", A, "ischecked"},
                                       {2, "tree_options_branch_stat_placement", V, ""},
                                       {3, "tree_options_branch_horizontal", V, ""},
                                       {4, "tree_options_branch_vertical", V, ""},
                                       {5, "tree_options_branch_hide_lower", A, "ischecked"},
                                       {6, "tree_options_branch_hide_values", V, ""},
                                       {7, "tree_options_branch_display_branch", A, "ischecked"},
                                       {8, "tree_options_branch_branch_placement", V, ""},
                                       {9, "tree_options_branch_precision", V, ""},
                                       {10, "tree_options_branch_hide_shorter", A, "ischecked"},
                                       {11, "tree_options_hide_shorter", V, ""},
                                       {12, "tree_options_branch_display_divergence", A, "ischecked"},
                                       {13, "tree_options_branch_time_placement", V, ""},
                                       {14, "tree_options_branch_divergence_precision", V, ""},
                                       {15, "tree_options_branch_distance_horizontal", V, ""},
                                       {16, "tree_options_branch_distance_vertical", V, ""},
                                       {17, "tree_options_branch_statistics_font", A, "value"},
                                       {18, "tree_options_branch_length_font", A, "value"},
                                       {19, "tree_options_branch_divergence_font", A, "value"}};

// Fills arguments 0 to 10. The distance rows and the time rows are both read whatever their flags
// say, so the page must contain all eleven elements even when one of the scales is turned off; a
// single absent one makes the whole reply an error.
constexpr TReadField ScaleFields[] = {{0, "tree_options_scale_lines", V, ""},
                                      {1, "tree_options_scale_distance_scale", A, "ischecked"},
                                      {2, "tree_options_scale_name_caption_distance_scale", V, ""},
                                      {3, "tree_options_distance_scale_length", V, ""},
                                      {4, "tree_options_distance_tick_interval", V, ""},
                                      {5, "tree_options_scale_time_scale", A, "ischecked"},
                                      {6, "tree_options_scale_name_caption_time_scale", V, ""},
                                      {7, "tree_options_scale_major_tick", V, ""},
                                      {8, "tree_options_scale_minor_tick", V, ""},
                                      {9, "tree_options_scale_node_height_err", A, "ischecked"},
                                      {10, "tree_options_scale_font", A, "value"}};

// Index 4 (the taxon-marker list) is built by the visitor between the check
// boxes and the font and colour entries; index 2 is never written.
constexpr TReadField LabelFields[] = {{0, "tree_options_labels_display_taxon_names", A, "ischecked"},
                                      {1, "tree_options_labels_display_taxon_markers", A, "ischecked"},
                                      {3, "tree_options_branch_labels_font", A, "value"},
                                      {5, "tree_options_branch_labels_color", A, "value"}};

// Both cutoffs are sent as the text in their controls, with no test that they are numbers or
// within a range.
constexpr TReadField CutoffFields[] = {{0, "tree_options_cutoff_condensed", V, ""},
                                       {1, "tree_options_cutoff_consensus", V, ""}};

// Fills arguments 0 to 11. The last three rows read "isselected" instead of "ischecked". Each is
// read by itself, so nothing here ensures that exactly one of the three data types is marked as
// selected; the receiver sees all three texts.
constexpr TReadField InputDataFields[] = {{0, "dna_missing_data", V, ""},
                                          {1, "dna_alignment_gap", V, ""},
                                          {2, "dna_identical_symbol", V, ""},
                                          {3, "protein_missing_data", V, ""},
                                          {4, "protein_alignment_gap", V, ""},
                                          {5, "protein_identical_symbol", V, ""},
                                          {6, "pairwise_missing_data", V, ""},
                                          {7, "lower_left_matrix", A, "ischecked"},
                                          {8, "upper_right_matrix", A, "ischecked"},
                                          {9, "nucleotide_sequence_li", A, "isselected"},
                                          {10, "protein_sequence_li", A, "isselected"},
                                          {11, "pairwise_distance_li", A, "isselected"}};

// Holds flags only, one attribute text for each of arguments 0 to 6. Argument 0 doubles as the
// place for an error text, so a reply should be tested with IsRenderProcessError before its first
// flag is used.
constexpr TReadField NewickExportFields[] = {
    {0, "newick_branch_lengths", A, "ischecked"},  {1, "newick_bootstrap_values", A, "ischecked"},
    {2, "newick_node_labels", A, "ischecked"},     {3, "newick_gene_duplications", A, "ischecked"},
    {4, "newick_speciations", A, "ischecked"},     {5, "newick_relative_times", A, "ischecked"},
    {6, "newick_divergence_times", A, "ischecked"}};

// Three independent flags; that only one of them is set is not checked while reading.
constexpr TReadField AlignWelcomeFields[] = {{0, "create_new_alignment", A, "ischecked"},
                                             {1, "open_saved_alignment", A, "ischecked"},
                                             {2, "retrieve_sequence_from_file", A, "ischecked"}};

// Fills arguments 0 to 6. The flag at index 4 sits among text values, so a loop over the reply
// cannot treat all of its entries alike.
constexpr TReadField SeqNameFields[] = {{0, "seqname_first", V, ""},
                                        {1, "seqname_second", V, ""},
                                        {2, "seqname_third", V, ""},
                                        {3, "seqname_fourth", V, ""},
                                        {4, "seqname_use_initial", A, "ischecked"},
                                        {5, "seqname_full_info", V, ""},
                                        {6, "seqname_seq_label", V, ""}};

// The element codeData serves two rows, 0 and 3, with different attributes. ReadPlanFor lists it
// once, and both rows read the same node of the snapshot. The capitals in codeName and codeTable
// do no harm, because attribute names are lower-cased on both sides before they are compared.
constexpr TReadField GeneticCodeFields[] = {{0, "codeData", A, "codeName"},
                                            {1, "genetic_code_view_option", V, ""},
                                            {2, "genetic_code_output_option", V, ""},
                                            {3, "codeData", A, "codeTable"}};

// Indices 2, 3, ... (one flag text per group) are built by the visitor.
constexpr TReadField SelectCdsFields[] = {{0, "import_only_cds", A, "ischecked"},
                                          {1, "import_all_data", A, "ischecked"}};

using K = TVisitKind;
// A row holds the request name, the reply name, the kind of visit and the fields. Names must be
// unique, since a lookup stops at the first match. The size is written out, so another row needs
// 28 here: too many rows do not compile, while too few leave default rows at the end. The kind
// must suit its table: vkTreeLabels expects indices 0 and 1 in the first two rows and also looks
// for 3 and 5. The field spans stay valid because they refer to constant arrays of this file.
constexpr std::array<TRenderRequest, 27> Requests = {{
    {ReqCheckFormValidated, "visitdomproc-check-form-validated-complete", K::vkCheckFormValidated, {}},
    {ReqFetchSeqsFromHtml, ReplyFetchSeqsFromHtml, K::vkPageText, {}},
    {ReqCopyAllToClipboard, "visitdomproc-copyalltoclipboard-complete", K::vkPageText, {}},
    {ReqSaveCaptionToText, "visitdomproc-savecaptiontotext-complete", K::vkPageText, {}},
    {ReqMacSaveCaptionToText, "visitdomproc-macsavecaptiontotext-complete", K::vkEchoFileName, {}},
    {ReqPrintCaption, "visitdomproc-printcaption-complete", K::vkPageText, {}},
    {ReqDomVisitorCallback, "visitdomproc-domvisitorcallback-complete", K::vkPageText, {}},
    {ReqDistMatrixExportOptions, "visitdomproc-fetchdistmatrixexportoptions-complete", K::vkFields, DistExportFields},
    {ReqSeqDataExportOptions, "visitdomproc-seqdataexportoptions-complete", K::vkFields, SeqDataExportFields},
    {ReqClustalDnaOptions, "visitdomproc-clustaldnaoptions-complete", K::vkCheckedFields, ClustalDnaFields},
    {ReqClustalProteinOptions, "visitdomproc-clustalproteinoptions-complete", K::vkFields, ClustalProteinFields},
    {ReqClustalCodingOptions, "visitdomproc-clustalcodingoptions-complete", K::vkFields, ClustalCodingFields},
    {ReqSubtreeDrawingOptions, "visitdomproc-subtreedrawingoptions-complete", K::vkFields, SubtreeFields},
    {ReqTreeOptions, "visitdomproc-treeoptions-complete", K::vkFields, TreeFields},
    {ReqTreeBranchOptions, "visitdomproc-treebranchoptions-complete", K::vkFields, BranchFields},
    {ReqTreeScaleOptions, "visitdomproc-treescaleoptions-complete", K::vkFields, ScaleFields},
    {ReqTreeLabelOptions, "visitdomproc-treelabeloptions-complete", K::vkTreeLabels, LabelFields},
    {ReqTreeCutoffOptions, "visitdomproc-treecutoffoptions-complete", K::vkFields, CutoffFields},
    {ReqInputDataOptions, "visitdomproc-input-data-options-complete", K::vkFields, InputDataFields},
    {ReqNewickExportOptions, "visitdomproc-newick-export-options-complete", K::vkFields, NewickExportFields},
    {ReqAlignEditWelcomeOptions, "visitdomproc-align-edit-welcome-options-complete", K::vkFields, AlignWelcomeFields},
    {ReqSeqNameOptions, "visitdomproc-seqname-options-complete", K::vkFields, SeqNameFields},
    {ReqGeneticCodeTableOptions, "visitdomproc-genetic-code-table-options-complete", K::vkFields, GeneticCodeFields},
    {ReqJsMessageDialog, "visitdomproc-js-message-dialog-complete", K::vkAcknowledge, {}},
    {ReqPlaceholderLoaded, "visitdomproc-placeholderloaded-complete", K::vkAcknowledge, {}},
    {ReqSelectCdsToImport, "visitdomproc-select-cds-to-import-complete", K::vkSelectCds, SelectCdsFields},
    {ReqCratellGetSelections, "visitdomproc_cratell_get_selections_complete", K::vkCratell, {}},
}};

}  // namespace

// The span views the constant array itself, in table order. It copies no rows and stays valid for
// the life of the program.
std::span<const TRenderRequest> RenderRequests() { return Requests; }

// Compares whole names, case included, from the first row on; with 27 rows a plain scan does. The
// pointer refers to a row of the constant table, so it stays valid and must not be deleted.
const TRenderRequest* FindRenderRequest(std::string_view Name) {
  // The loop variable has to be a reference: the address of a copy would point to a variable that
  // is gone after the return.
  for (const TRenderRequest& r : Requests)
    if (r.Name == Name) return &r;
  // An unknown name is an ordinary result, and callers must test for null. ReadPlanFor answers it
  // with an empty plan, the handler with no reply, and ReplyNameOf with an empty string.
  return nullptr;
}

// Looks the reply name up instead of deriving it from the request, as the names do not share one
// pattern: most replies end in "-complete", but the last row's ends in "_complete" and is written
// with underscores throughout. For ReqTreeOptions the result is
// "visitdomproc-treeoptions-complete".
std::string ReplyNameOf(std::string_view Request) {
  const TRenderRequest* r = FindRenderRequest(Request);
  return r ? std::string(r->Reply) : std::string();
}

}  // namespace zova
