/*
 * Holds the explorer's action table and answers lookups on it. TSeqActionStates copies the start
 * values of each row into a map keyed by action name, and later changes go to that map alone, so
 * the table keeps the first caption and shortcut for code that must restore them. The name is the
 * link between everything here: the key lists and the help contexts repeat it as plain text, with
 * no check at build time that a row of that name exists. A renamed or added action therefore has
 * to be carried into these lists by hand.
 */
#include "explorers/sequence/seq_explorer_actions.h"

#include <algorithm>

#include "common/errors.h"

namespace zova {

namespace {

// clang-format off
const std::vector<TSeqActionDef> ActionTable = {
    // Data
    {"ActionSaveSession", "Data", "&Save Session", "Ctrl+S", "Save the current data to a ZOVA session file"},
    {"ActionExportData", "Data", "&Export Data...", "Ctrl+Alt+S", "Export the current data to a preferred format"},
    {"ActionExportSearchResults", "Data", "E&xport Search Results", "", "Export search results", false, false, true},
    {"ActionTranslate", "Data", "&Translate Sequences", "T", "Translate Sequences", true},
    {"ActionSelectCodeTable", "Data", "Se&lect Code Table...", "", "Select the genetic code table to use for translation"},
    {"ActionEditGenesDomains", "Data", "Select && Edit Genes/&Domains...", "", "Edit/Select genes and domains"},
    {"ActionEditGroups", "Data", "Select && Edit Taxa/&Groups...", "", "Edit/Select taxa groups"},
    {"ActionAddLabelsBySiteNumber", "Data", "Add Labels By Site Number", "", "Add site labels for a comma separated list of sites"},
    {"ActionAutoLabelSites", "Data", "Auto-label Sites", "", "Automatically label sites based on site attributes"},
    {"ActionUseUnlabeledSites", "Data", "Use Unlabeled Sites", "", "Toggle the selection of unlabeled sites", true, true},
    {"ActionClearSiteLabels", "Data", "Clear Site Labels", "", "Remove all site labels"},
    {"ActionQuit", "Data", "&Quit Data Explorer", "Alt+F4", "Close the Sequence Data Explorer"},
    // Display
    {"ActionShowOnlySelected", "Display", "&Show Only Selected Sequences", "", "Display on the selected sequences", true},
    {"ActionUseIdenticalSymbol", "Display", "Use &Identical Symbol", "Ctrl+I", "Use Identical Symbol", true},
    {"ActionColorCells", "Display", "&Color Cells", "", "Use base-specific background colors", true},
    {"ActionSelectHighlightColor", "Display", "S&elect Highlight Color...", "", "Specify the color to use for highlighting selections"},
    {"DispSortBySeqNameItem", "Display/S&ort Sequences", "By Sequence Names", "", "Sort sequences by names", true},
    {"DispSortByGpItem", "Display/S&ort Sequences", "By Group Names", "", "Sort sequences by names", true},
    {"ByGpAndSeqNamesItem", "Display/S&ort Sequences", "By Group and Sequence Names", "", "Sort sequences by names", true},
    {"AsperTaxaGroupOrganizerItem", "Display/S&ort Sequences", "&Restore Input Order", "", "Sort sequences by their original input order", true},
    {"ActionRestoreInputOrder", "Display", "&Restore Input Order", "", "Sort sequences by their original input order"},
    {"ActionDispTaxaNames", "Display", "Show Sequence &Names", "", "Toggle the display of taxa names", true, true},
    {"ActionDispGroupNames", "Display", "Show &Group Names", "", "Toggle the display of group names", true},
    {"ActionShowGroupSize", "Display", "Show Group Size", "", "Toggle the display of group size in group names", true, true},
    {"ActionShowSummaryView", "Display", "Show Summary &View", "", "Toggle the display of the bird's eye view", true},
    {"ActionShowGeneDomainBoundaries", "Display", "Show Gene/Domain Boundaries", "", "Display gene and domain boundaries in the grid display", true, true},
    {"ActionChangeFont", "Display", "&Change Font", "", "Customize grid font properties"},
    // Search
    {"ActionFindSeqName", "Search", "Find &Sequence Name", "", "Find sequence by name"},
    {"ActionFindNextSeq", "Search", "Find &Next Name", "", "Find the next sequence"},
    {"ActionFindPrevSeq", "Search", "Find &Previous Name", "", "Find previous sequence"},
    {"ActionFindMotif", "Search", "Find &Motif", "", "Search for a motif"},
    {"ActionFindNextMotif", "Search", "Find Next M&otif", "", "Find next motif"},
    {"ActionFindPrevMotif", "Search", "Find Previous Mo&tif", "", "Find the next motif"},
    {"ActionHideMotifSearchResults", "Search", "&Hide Motif Search Results", "", "Hide the motif search results", true},
    {"ActionNextHighlight", "Search", "Next Highlighted Site", "Ctrl+G", "Move to the next highlighted site"},
    {"ActionPreviousHighlight", "Search", "Previous Highlighted Site", "Ctrl+Shift+G", "Move to the previous highlighted site"},
    // Groups
    {"ActionAddGroup", "Groups", "Add/Edit Group Name", "", "Add a new group name"},
    {"GroupItem", "Groups/Set Group Tag", "Group", "", "", true, true},
    {"SpeciesItem", "Groups/Set Group Tag", "Species", "", "", true},
    {"PopulationItem", "Groups/Set Group Tag", "Population", "", "", true},
    {"ContinentItem", "Groups/Set Group Tag", "Continent", "", "", true},
    {"CountryItem", "Groups/Set Group Tag", "Country", "", "", true},
    {"CityItem", "Groups/Set Group Tag", "City", "", "", true},
    {"YearItem", "Groups/Set Group Tag", "Year", "", "", true},
    {"MonthItem", "Groups/Set Group Tag", "Month", "", "", true},
    {"DayItem", "Groups/Set Group Tag", "Day", "", "", true},
    {"TimeItem", "Groups/Set Group Tag", "Time", "", "", true},
    {"ActionGroupSeqsByIdentity", "Groups", "Group Sequences By Identity", "", "Group sequences by similarity where only sites with minimum minor allele frequency are used for comparisons", false, false, true},
    {"ActionSelectOneFromEachGroup", "Groups", "Unselect All But First of Group", "", "Deselect all sequences in each defined group except for the first sequence"},
    {"ActionUnselectUngrouped", "Groups", "Unselect Un-grouped Sequences", "", "Unselect all sequences that do not belong to a group"},
    {"ActionUnselectSmallGroups", "Groups", "Unselect Small Groups...", "", "Unselect all sequences belonging to groups smaller than a specified size"},
    {"ActionSelectLargestGroups", "Groups", "Select n Largest Groups", "", "Un-select sequences that are not in the n largest groups"},
    {"ActionSelectEarliestDatedSeqInEachGroup", "Groups", "Select Earliest in Each Group", "", "In each group of sequences, select only those that have the earliest timestamp"},
    {"ActionLabelSitesUsedForGrouping", "Groups", "Label Sites Used For Auto-Grouping", "", "Label all sites that were used for grouping sequences according to identity", false, false, true},
    {"ActionAddDomainsForGroupIdentitySites", "Groups", "Add Domains for Group Identity Comparison Sites", "", "For each site used in the group identity comparisons, add a single site domain", false, false, true},
    {"ActionToggleIndependentSites", "Groups", "Toggle Independent Sites", "", "Disable all sites that do not belong to a gene or domain", false, false, true},
    // Highlight
    {"ActionHighlightConserved", "Highlight", "&Conserved Sites", "C", "Highlight conserved sites", true},
    {"ActionHighlightVariableSites", "Highlight", "&Variable Sites", "V", "Highlight variable sites", true},
    {"ActionHighlightParsimInfoSites", "Highlight", "&Parsim-Info Sites", "P", "Highlight parsimony informative sites", true},
    {"ActionHighlightSingletonSites", "Highlight", "&Singleton Sites", "S", "Highlight singleton sites", true},
    {"ActionHighlightLabelledSites", "Highlight", "Labelled Sites", "L", "Highlight all sites that have a user-defined label", true},
    {"ActionHighlight0FoldDegenSites", "Highlight", "&0-fold Degenerate Sites", "0", "Highlight 0-fold degenerate sites", true},
    {"ActionHighlight2FoldDegenSites", "Highlight", "&2-fold Degenerate Sites", "2", "Highlight 2-fold degenerate sites", true},
    {"ActionHighlight4FoldDegenSites", "Highlight", "4-fold Degenerate Sites", "4", "Highlight 4-fold degenerate sites", true},
    {"ActionCoverage", "Highlight", "&Coverage...", "", "Highlight sites with a given coverage", true},
    {"ActionCpG", "Highlight", "&Percent Conservation...", "", "Highlight sites based on percent conservation", true},
    // Statistics
    {"ActionPercentHomology", "Statistics", "Percent &Homology", "", "Calculate percentage of homology", false, false, false, true},
    {"ActionNucleotideComposition", "Statistics", "&Nucleotide Composition", "", "Calculate nucleotide composition"},
    {"ActionPairFreqsDirectional", "Statistics/Nucleotide &Pair Frequencies", "&Directional (16 Pairs)...", "", "Calculate nucleotide pair frequencies (directional)"},
    {"ActionPairFreqsUndirectional", "Statistics/Nucleotide &Pair Frequencies", "&Undirectional (10 pairs)...", "", "Calculate nucleotide pair frequencies (unidirectional)"},
    {"ActionCodonUsage", "Statistics", "&Codon Usage", "", "Calculate codon usage"},
    {"ActionAminoAcidComposition", "Statistics", "&Amino Acid Composition", "", "CalculateAminoAcidComposition"},
    {"ActionMismatchDistribution", "Statistics", "&Mismatch Distribution", "", "Calculate mismatch distribution", false, false, false, true},
    {"ActionAllSelectedSites", "Statistics", "&Use All Selected Sites", "", "Use all selected sites for statistics calculations", true, true},
    {"ActionHighlightedSites", "Statistics", "Use Only &Highlighted Sites", "", "Use only highlighted sites for statistics calculations", true},
    {"ActionStatDispInXls", "Statistics", "Display Results in Spreadsheet (.&xlsx 2007+)", "", "Display exported results in the MS Excel (2007+) format", true},
    {"ActionStatDispInXl", "Statistics", "Display Results in Spreadsheet (.x&ls all versions)", "", "Display calculated statistics in the default spreadsheet application", true},
    {"ActionStatDispInOds", "Statistics", "Display Results in Spreadsheet (.ods Libre/Open Office)", "", "Display results in the Open Document format", true},
    {"ActionStatDispInCsv", "Statistics", "Display Results as &CSV (comma separated values)", "", "Display calculated statistics as a CSV file", true},
    {"ActionStatDispInText", "Statistics", "Display Results in &Text Editor", "", "Display calculated statistics in the text editor", true, true},
    // Help
    {"ActionHelpContents", "Help", "&Contents", "Ctrl+H", ""},
    {"ActionAskAssistant", "Help", "Ask &ZOVA Assistant", "", ""},
    // Developer
    {"ActionExportTaxaNames", "Developer", "Export Taxa Names", "", "", false, false, true},
    {"ActionDeveloper", "Developer", "Developer Action", "", "", false, false, true, true},
    {"ActionDomainInfoSummary", "Developer", "Domain Info Summary", "", "", false, false, true},
    // No menu: the search panel, the context menus and the tool bar.
    {"ActionShowFind", "", "ActionShowFind", "Ctrl+F", ""},
    {"ActionFindNext", "", "Find &Next", "", ""},
    {"ActionFindPrevious", "", "Find &Previous", "", ""},
    {"ActionHideFind", "", "ActionHideFind", "", ""},
    {"ActionFindSeq", "", "ActionFindSeq", "", ""},
    {"ActionFindPrevGrp", "", "ActionFindPrevGrp", "", ""},
    {"ActionFindNextGrp", "", "ActionFindNextGrp", "", ""},
    {"ActionFindNextSingleMotif", "", "ActionFindNextSingleMotif", "", ""},
    {"ActionFindPrevSingleMotif", "", "ActionFindPrevSingleMotif", "", ""},
    {"ActionAddPopulation", "", "Add New Population", "", ""},
    {"ActionAddSpecies", "", "Add New Species", "", ""},
    {"ActionSortSequences", "", "S&ort Sequences", "", "Sort sequences by names"},
    {"MoveToTopItem", "", "Move to Top", "", ""},
    {"MoveToBottomItem", "", "Move to Bottom", "", ""},
    {"ActionSortBySimilarityToFirstSequence", "", "No. of Differences to First Sequence", "", ""},
    {"ActionSortByNameAsc", "", "Sequence Name (Asc)", "", ""},
    {"ActionSortByNameDesc", "", "Sequence Name (Desc)", "", ""},
    {"ActionSortByTaxaGpsDlg", "", "As Per Taxa/Groups Organizer", "", "Sort sequences in the same order as they appear in the Taxa/Groups dialog"},
    {"ActionAddGeneInfo", "", "&Add Gene Info", "", "Define a new gene and coordinates"},
    {"ActionDeleteGeneInfo", "", "&Delete Gene Info", "", "Delete the selected gene information"},
    {"ActionEditDomainInfo", "", "Edit D&omain Info", "", "Edit the information for the currently selected domain"},
    {"ActionAddDomainInfo", "", "Add Do&main Info", "", "Define a new domain and coordinates"},
    {"ActionDeleteDomainInfo", "", "De&lete Domain Info", "", "Delete the information for the selected domain"},
};
// clang-format on

const std::map<std::string, int32_t>& HelpContexts() {
  // Built on the first call and shared by every later one. Keys are mostly action names, or a menu
  // path behind "menu:", and a path must be spelled as in the table's Menu field, ampersands
  // included: "menu:Statistics/Nucleotide &Pair Frequencies" is found, the same text without the
  // ampersand is not. Numbers may repeat, as 3527 does for that submenu and its two commands, so a
  // number cannot be turned back into one name. GroupSourceButton has an entry here but no row in
  // the action table.
  static const std::map<std::string, int32_t> contexts = {
      {"menu:Data", 3532},
      {"ActionExportData", 3501},
      {"ActionTranslate", 3502},
      {"ActionEditGenesDomains", 3503},
      {"ActionSelectCodeTable", 3504},
      {"ActionEditGroups", 3505},
      {"ActionQuit", 3506},
      {"ActionShowOnlySelected", 3507},
      {"ActionUseIdenticalSymbol", 3508},
      {"ActionColorCells", 3509},
      {"ActionSortSequences", 3510},
      {"DispSortBySeqNameItem", 3511},
      {"DispSortByGpItem", 3512},
      {"ByGpAndSeqNamesItem", 3513},
      {"AsperTaxaGroupOrganizerItem", 3514},
      {"ActionRestoreInputOrder", 3515},
      {"ActionDispTaxaNames", 3516},
      {"ActionDispGroupNames", 3517},
      {"ActionChangeFont", 3518},
      {"menu:Display", 3533},
      {"menu:Highlight", 3534},
      {"ActionHighlightConserved", 3519},
      {"ActionHighlightVariableSites", 3520},
      {"ActionHighlightParsimInfoSites", 3521},
      {"ActionHighlightSingletonSites", 3522},
      {"ActionHighlight0FoldDegenSites", 3523},
      {"ActionHighlight2FoldDegenSites", 3525},
      {"ActionHighlight4FoldDegenSites", 3524},
      {"menu:Statistics", 3535},
      {"ActionNucleotideComposition", 3526},
      {"menu:Statistics/Nucleotide &Pair Frequencies", 3527},
      {"ActionPairFreqsDirectional", 3527},
      {"ActionPairFreqsUndirectional", 3527},
      {"ActionCodonUsage", 3528},
      {"ActionAminoAcidComposition", 3529},
      {"ActionMismatchDistribution", -1},
      {"ActionAllSelectedSites", 3530},
      {"ActionHighlightedSites", 3531},
      {"GroupSourceButton", 3099},
      {"menu:Groups/Set Group Tag", 3099},
  };
  return contexts;
}

}  // namespace

// Hands out the table itself, not a copy, so pointers and references to its rows hold for the
// whole run. The table is a namespace-scope vector filled during start-up, and the order of such
// work between source files is not fixed; a static object elsewhere must not read it from its own
// initialiser.
const std::vector<TSeqActionDef>& SeqExplorerActionDefs() { return ActionTable; }

// Walks the table from the top and returns the first row whose name is exactly equal, letter case
// included. An unknown name gives null instead of the exception that TSeqActionStates raises, so
// callers must test the result: "ActionQuit" gives its row, "GroupSourceButton" gives null.
const TSeqActionDef* FindSeqActionDef(const std::string& Name) {
  auto it =
      std::find_if(ActionTable.begin(), ActionTable.end(), [&](const TSeqActionDef& S) { return Name == S.Name; });
  return it == ActionTable.end() ? nullptr : &*it;
}

// Makes one state per table row, and this is the only place where entries are added, so the set of
// valid names is fixed from here on. Enabled is not in the table: every action starts enabled, and
// the owner of the states has to switch off what does not apply. Checkable, Menu and Hint are not
// copied and have to be read from the definition.
TSeqActionStates::TSeqActionStates(bool Developer) {
  for (const TSeqActionDef& action : ActionTable) {
    TSeqActionState state;
    // Copied row by row with no grouping: SetChecked on one action never clears another. Text
    // output starts checked, for instance, so a switch to CSV output has to clear
    // ActionStatDispInText as well as set ActionStatDispInCsv.
    state.Checked = action.Checked;
    // Hidden wins over developer mode. ActionDeveloper carries both flags and starts invisible in
    // either mode, ActionExportTaxaNames carries only Developer and shows when the argument is
    // true, and ActionPercentHomology carries only Hidden and never starts visible. An action
    // without either flag starts visible even when its Menu is empty.
    state.Visible = !action.Hidden && (!action.Developer || Developer);
    // The table's const char* texts become strings owned by the state, so a caption or shortcut
    // can be changed or emptied here while FindSeqActionDef still returns the first one.
    state.Caption = action.Caption;
    state.Shortcut = action.Shortcut;
    // emplace leaves an existing entry alone, so if two rows had one name the first would count,
    // the same row that FindSeqActionDef finds.
    FStates.emplace(action.Name, state);
  }
}

// Unlike operator[] of std::map this never inserts. A misspelled name would otherwise create a
// default state that belongs to no action, and the rule that set it would have no effect and give
// no sign. SetEnabled and SetChecked come through here, so they raise in the same way. The
// returned reference can be kept while the object lives, since no method removes entries.
TSeqActionState& TSeqActionStates::operator[](const std::string& Name) {
  auto it = FStates.find(Name);
  if (it == FStates.end()) throw EZovaError("Developer error: no explorer action " + Name);
  return it->second;
}

// The read-only twin, needed because operator[] is not const. Enabled and Checked use it, so a
// question about an unknown action raises instead of answering false.
const TSeqActionState& TSeqActionStates::Get(const std::string& Name) const {
  auto it = FStates.find(Name);
  if (it == FStates.end()) throw EZovaError("Developer error: no explorer action " + Name);
  return it->second;
}

// The nine actions whose shortcut in the table is one character: T, C, V, P, S, L, 0, 2 and 4. It
// is the sum of DigitKeyActions, LetterKeyHighlightActions and ActionTranslate, written out by
// hand. A new one-character shortcut in the table must be added here too, or it would not be
// lifted with the others while the search panel is open.
const std::vector<std::string>& SingleKeyActions() {
  static const std::vector<std::string> names = {"ActionTranslate",
                                                 "ActionHighlightConserved",
                                                 "ActionHighlightVariableSites",
                                                 "ActionHighlightParsimInfoSites",
                                                 "ActionHighlightSingletonSites",
                                                 "ActionHighlightLabelledSites",
                                                 "ActionHighlight0FoldDegenSites",
                                                 "ActionHighlight2FoldDegenSites",
                                                 "ActionHighlight4FoldDegenSites"};
  return names;
}

// A subset of SingleKeyActions with the shortcuts 0, 2 and 4. The site box takes a number, so
// typing 204 there with these shortcuts active could start highlight commands instead of entering
// digits.
const std::vector<std::string>& DigitKeyActions() {
  static const std::vector<std::string> names = {"ActionHighlight0FoldDegenSites", "ActionHighlight2FoldDegenSites",
                                                 "ActionHighlight4FoldDegenSites"};
  return names;
}

// The letter part of the highlight commands in SingleKeyActions, with C, V, P, S and L.
// ActionTranslate also has a letter, T, but is only in SingleKeyActions, so code that lifts this
// list leaves T as it is. Together with DigitKeyActions it covers the eight single-key highlight
// commands, with no name in both.
const std::vector<std::string>& LetterKeyHighlightActions() {
  static const std::vector<std::string> names = {"ActionHighlightConserved", "ActionHighlightVariableSites",
                                                 "ActionHighlightParsimInfoSites", "ActionHighlightSingletonSites",
                                                 "ActionHighlightLabelledSites"};
  return names;
}

// Zero means that no entry exists, as for ActionSaveSession. An entry may itself hold a negative
// number: ActionMismatchDistribution gives -1, so a test for nonzero and a test for a positive
// number differ. Names are matched exactly, and an unknown action is not an error here, unlike in
// TSeqActionStates.
int32_t SeqExplorerHelpContextOf(const std::string& Name) {
  auto it = HelpContexts().find(Name);
  return it == HelpContexts().end() ? 0 : it->second;
}

// The map is already sorted, so no sort is needed. The order is by character code: capitals come
// before small letters, which puts ActionAllSelectedSites first and the "menu:" names last. The
// list includes a name whose context is -1 and names that are not actions, so not every result can
// be passed to TSeqActionStates without raising.
std::vector<std::string> SeqExplorerHelpContextNames() {
  std::vector<std::string> names;
  for (const auto& [name, context] : HelpContexts()) names.push_back(name);
  return names;
}

}  // namespace zova
