/*
 * Maps the numeric help contexts of the program's windows and commands to pages of the manual, and
 * turns a page into a file path or a browser address. The table is built and sorted once, on first
 * use, and then searched by halving; a context it lacks leads to the default topic. Topics are
 * stored with their folder separators written as %2F. HelpAddress passes that form on unchanged,
 * while HelpTopicToPath decodes it.
 */
#include "browser/help_context.h"

#include <algorithm>

namespace zova {
namespace {

// Folders of the manual that several topics share.
constexpr char AlignMenus[] =
    "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FMenu_Items_In_Alignment_Explorer%2F";
// Ends in an encoded slash, so a page name can be appended directly.
constexpr char EditorFolder[] = "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2F";

// Entries are grouped by window for reading, not by number; the sort at the end puts them in the
// order the search needs. Several contexts may share a page, but each context should appear once.
// With a duplicate, the search would return the alphabetically first topic, not the one added
// first.
std::vector<std::pair<int32_t, std::string>> BuildHelpContextTable() {
  std::vector<std::pair<int32_t, std::string>> t;
  // Topic is taken by value and moved, so a literal or a joined string is not copied a second
  // time.
  const auto add = [&t](int32_t Context, std::string Topic) { t.emplace_back(Context, std::move(Topic)); };
  // Both ends are included: 5000 to 5005 adds six entries with the same page.
  const auto addRange = [&t](int32_t First, int32_t Last, const std::string& Topic) {
    for (int32_t c = First; c <= Last; ++c) t.emplace_back(c, Topic);
  };
  // Copied into strings because two character arrays cannot be joined with +.
  const std::string align = AlignMenus;
  const std::string editor = EditorFolder;

  // The alignment explorer, its tools and web commands.
  add(2000, "Alignment_Explorer.htm");
  // Pages of the menus lie in a subfolder and need the align prefix; topics without a prefix are
  // named by file alone.
  add(2012, align + "Toolbar_in_Alignment_Explorer.htm");
  add(2013, align + "Data_Menu.htm");
  add(2014, align + "Edit_Menu.htm");
  add(2015, align + "Search_Menu.htm");
  add(2016, align + "Alignment_Menu.htm");
  add(2017, align + "Web_Menu.htm");
  add(2018, align + "Sequencer_Menu.htm");
  add(2019, align + "Display_Menu.htm");
  add(2020, "Aligning_Sequences_Using_ClustalW.htm");
  add(2021, "Aligning_Sequences_Using_MUSCLE.htm");
  add(2022, "Obtaining_Sequence_Data_from_Files.htm");
  // This page lies in a folder of its own, so the encoded path is written out here and again for
  // the main-menu contexts 3046 to 3048.
  add(2023, "Part_II_Assembling_Data_For_Analysis%2FWeb_Browser_and_Data_Miner.htm");
  add(2024, "Alignment_Session_Files.htm");
  add(2025, "ClustalW_Options.htm");
  add(2026, "Trace_Data_File_Viewer_Editor.htm");
  add(2027, "Aligning_Coding_Sequences.htm");
  add(2028, "MUSCLE_Options_DNA.htm");
  add(2029, "MUSCLE_Options_Protein.htm");

  // Analysis preferences.
  add(2501, "Analysis_Preferences_Options_Dialog.htm");
  add(2502, "Analysis_Preferences_Distance_Computation.htm");
  add(2503, "Analysis_Preferences_Phylogeny_Reconstruction.htm");
  add(2504, "Analysis_Preferences_Test_of_Phylogeny.htm");
  add(2505, "Analysis_Preferences_Substitution_Model.htm");
  add(2506, "Analysis_Preferences_Rates_Among_Sites.htm");
  add(2507, "Analysis_Preferences_Data_Subset.htm");
  add(2585, "Analysis_Preferences_Likelihood_Analyses.htm");
  // The same page also serves main-menu context 3077; if the page is renamed, both entries must
  // change.
  add(2588, "Estimate_Selection_for_each_Codon_HyPhy.htm");

  // Main-menu commands: each opens the page of the command that carries it.
  add(3002, "Open_a_Data_File.htm");
  add(3003, "Export_Data_(Sequence_Data_Explorer).htm");
  add(3004, "Close_Data.htm");
  add(3006, "Convert_To_ZOVA_Format_Main_File_Menu.htm");
  add(3007, "Printer_Setup.htm");
  add(3008, "Exit_ZOVA.htm");
  add(3009, "Data_Menu_in_Main_Window.htm");
  add(3010, "Explore_Active_Data.htm");
  // Contexts 3011 and 3012 open one shared page, yet each needs its own entry, because the search
  // matches exact numbers only.
  add(3011, "Setup_Select_Taxa_Groups_Dialog.htm");
  add(3012, "Setup_Select_Taxa_Groups_Dialog.htm");
  add(3013, "Setup_Select_Genes_Domains_Dialog.htm");
  add(3014, "Select_Genetic_Code_Table_Dialog.htm");
  add(3021, "Pairwise_Distances.htm");
  add(3022, "Overall_Mean_Distance.htm");
  add(3023, "Within_Group_Mean_Distance.htm");
  add(3024, "Between_Groups_Mean_Distance.htm");
  add(3025, "Net_Between_Groups_Mean_Distance.htm");
  add(3026, "Compute_Sequence_Diversity.htm");
  add(3027, "Pattern_Disparity_and_Composition_Distance.htm");
  add(3030, "UPGMA_Construct_Phylogeny.htm");
  add(3031, "Neighbor_Joining_Construct_Phylogeny.htm");
  add(3032, "Minimum_Evolution_Construct_Phylogeny.htm");
  add(3033, "Maximum_Parsimony_Construct_Phylogeny.htm");
  add(3034, "Open_Tree_Session.htm");
  add(3035, "Interior_Branch_Test.htm");
  add(3038, "Tajima_Relative_Rate_Test.htm");
  add(3040, "Tajima_Test_of_Neutrality.htm");
  add(3041, "Codon_Based_Fisher_Exact_Test.htm");
  add(3042, "Codon_Based_Z_Test.htm");
  // Contexts 3044 to 3049 are main-menu ways to pages that 2000, 2024, 2023 and 2026 also open, so
  // a change of such a page name has to be made in both groups.
  add(3044, "Alignment_Explorer.htm");
  add(3045, "Alignment_Session_Files.htm");
  add(3046, "Part_II_Assembling_Data_For_Analysis%2FWeb_Browser_and_Data_Miner.htm");
  add(3047, "Part_II_Assembling_Data_For_Analysis%2FWeb_Browser_and_Data_Miner.htm");
  add(3048, "Part_II_Assembling_Data_For_Analysis%2FWeb_Browser_and_Data_Miner.htm");
  add(3049, "Trace_Data_File_Viewer_Editor.htm");
  add(3055, "Setup_Select_Genes_Domains_Dialog.htm");
  add(3056, "Select_Genetic_Code_Table_Dialog.htm");
  add(3057, "Code_Table_Editor.htm");
  add(3058, "Input_Data_Options.htm");
  add(3059, "Molecular_Clock_Test_ML.htm");
  add(3060, "MCL_Substitution_Matrix.htm");
  add(3061, "MCL_Transition_Transversion_Bias.htm");
  add(3062, "Analyze_User_Tree_by_Least_Squares.htm");
  add(3063, "Select_Outgroup_Taxa.htm");
  add(3065, "Open_a_Data_File.htm");
  add(3066, "Save_Data_Session.htm");
  add(3067, "Maximum_Likelihood_ML.htm");
  add(3068, "Ancestral_Sequences_ML.htm");
  add(3069, "Ancestral_Sequences_MP.htm");
  add(3070, "Find_Best_DNA_Protein_Models_ML.htm");
  add(3071, "Substitution_Pattern_ML.htm");
  add(3072, "Transition_Transversion_Bias_ML.htm");
  add(3073, "Gamma_Parameter_ML.htm");
  add(3074, "Analyze_User_Tree_by_ML.htm");
  add(3075, "Analyze_User_Tree_by_MP.htm");
  add(3076, "Position_by_Position_Rates_ML.htm");
  add(3077, "Estimate_Selection_for_each_Codon_HyPhy.htm");
  add(3093, "Calibration_Density_Parameters.htm");
  add(3094, "Gene_Duplication_Wizard.htm");
  add(3095, "Calibration_Editor.htm");
  add(3096, "Mutation_Explorer.htm");
  add(3097, "Evolutionary_Probabilities.htm");
  add(3098, "Rate_Correlation_Test.htm");
  add(3099, "Sequence_Data_Explorer.htm");
  // Out of numeric order here, ahead of 3501; the final sort moves it to its place.
  add(3558, "Select_Output_Format.htm");

  // The sequence and distance data explorers. Each context opens the page of
  // the menu or command that carries it.
  add(3501, "Export_Data_(Sequence_Data_Explorer).htm");
  add(3502, "Translate_Untranslate_Sequences.htm");
  add(3503, "Setup_Select_Genes_Domains_(Sequence_Data_Explorer).htm");
  add(3504, "Select_Genetic_Code_(Sequence_Data_Explorer).htm");
  add(3505, "Setup_Select_Taxa_Groups_(Sequence_Data_Explorer).htm");
  add(3506, "Quit_Data_Viewer.htm");
  add(3507, "Show_Only_Selected_Sequences.htm");
  add(3508, "Display_Menu_in_Sequence_Data_Explorer.htm");
  add(3509, "Color_Cells.htm");
  // The four contexts from 3510 to 3513 share one page on sorting, and the next two share the page
  // on restoring the input order.
  add(3510, "Sort_Sequences.htm");
  add(3511, "Sort_Sequences.htm");
  add(3512, "Sort_Sequences.htm");
  add(3513, "Sort_Sequences.htm");
  add(3514, "Restore_Input_Order.htm");
  add(3515, "Restore_Input_Order.htm");
  add(3516, "Display_Menu_in_Sequence_Data_Explorer.htm");
  add(3517, "Display_Menu_in_Sequence_Data_Explorer.htm");
  add(3518, "Display_Menu_in_Sequence_Data_Explorer.htm");
  add(3519, "Highlight_Conserved_Sites.htm");
  add(3520, "Highlight_Variable_Sites.htm");
  add(3521, "Highlight_Parsimony_Informative_Sites.htm");
  add(3522, "Highlight_Singleton_Sites.htm");
  add(3523, "Highlight_Zero_Fold_Degenerate_Sites.htm");
  add(3524, "Highlight_Four_Fold_Degenerate_Sites.htm");
  add(3525, "Highlight_Two_Fold_Degenerate_Sites.htm");
  add(3526, "Nucleotide_Composition_(Sequence_Data_Explorer).htm");
  add(3527, "Nucleotide_Pair_Frequencies_(Sequence_Data_Explorer).htm");
  add(3528, "Codon_Usage_(Sequence_Data_Explorer).htm");
  add(3529, "Amino_Acid_Composition_(Sequence_Data_Explorer).htm");
  add(3530, "Use_All_Selected_Sites.htm");
  add(3531, "Use_Highlighted_Sites.htm");
  add(3532, "Data_Menu_in_Sequence_Data_Explorer.htm");
  add(3533, "Display_Menu_in_Sequence_Data_Explorer.htm");
  add(3534, "Highlight_Menu_in_Sequence_Data_Explorer.htm");
  add(3535, "Statistics_Menu_in_Sequence_Data_Explorer.htm");
  add(3537, "Options_dialog_box.htm");
  add(3538, "Distance_Data_Explorer.htm");
  add(3539, "Export_Distances_(Distance_Data_Explorer).htm");
  add(3540, "Display_Menu_in_Sequence_Data_Explorer.htm");
  add(3541, "Average_Menu_in_Distance_Data_Explorer.htm");
  // Contexts 3542 to 3545 share a single page for the distance matrix explorer.
  add(3542, "Distance_Matrix_Explorer.htm");
  add(3543, "Distance_Matrix_Explorer.htm");
  add(3544, "Distance_Matrix_Explorer.htm");
  add(3545, "Distance_Matrix_Explorer.htm");

  add(4512, "Not_Enough_Groups_Selected.htm");

  // The text editor and its utilities.
  const std::string textEditor = editor + "Text_Editor.htm";
  // The ranges stop short of the contexts that have a page of their own, such as 5006 and 5016.
  // Widening a range across one of them would create a duplicate entry.
  addRange(5000, 5005, textEditor);
  add(5006, "Exit_Editor_in_Text_Editor.htm");
  // Ends at 5014; context 5015 has no entry and so opens the default topic.
  addRange(5007, 5014, textEditor);
  add(5016, "Close_File_in_Text_Editor.htm");
  addRange(5017, 5021, textEditor);
  add(5022, editor + "Convert_to_ZOVA_Format.htm");
  add(5023, editor + "Convert_to_ZOVA_Format.htm");
  add(5024, "Reverse_Complement_in_Text_Editor.htm");
  add(5025, "Find_and_Replace_in_Text_Editor.htm");
  add(5026, textEditor);

  // The Tree Explorer and its options.
  add(5500, "TreeExplorer_HC_files%2FTree_Explorer.htm");
  add(5502, "File_Menu_in_Tree_Explorer.htm");
  add(5503, "Image_Menu_in_Tree_Explorer.htm");
  add(5504, "Subtree_Menu_in_Tree_Explorer.htm");
  add(5505, "View_Menu_in_Tree_Explorer.htm");
  add(5506, "Compute_Menu_in_Tree_Explorer.htm");
  add(5507, "Options_Dialog_in_Tree_Explorer.htm");
  add(5508, "Tree_tab_in_Options_dialog_box.htm");
  add(5509, "Branch_tab_in_Options_dialog_box.htm");
  add(5510, "Labels_tab_in_Options_dialog_box.htm");
  add(5511, "Scale_Bar_tab_in_Options_dialog_box.htm");
  add(5512, "Tree_Information_Box.htm");
  add(5513, "Subtree_Drawing_Options_in_Tree_Explorer.htm");
  add(5515, "Tree_Topology_Editor.htm");
  add(5517, "Calibrate_Divizezo_with_Molecular_Clock.htm");

  // Getting started.
  add(6000, "Introduction.htm");
  add(6010, "Part_I_Getting_Started%2FA_Walk_Through_ZOVA%2FZOVA_Basics.htm");
  add(6017, "Analyze_and_Prototype_Modes.htm");

  // Pairs compare by context first, which is the order that lower_bound in HelpContextTopic relies
  // on.
  std::sort(t.begin(), t.end());
  return t;
}

}  // namespace

const std::vector<std::pair<int32_t, std::string>>& HelpContextTable() {
  // A local static is initialised once, even with several threads calling, and lives until the
  // program ends, so callers may keep the reference.
  static const std::vector<std::pair<int32_t, std::string>> table = BuildHelpContextTable();
  return table;
}

std::string HelpContextTopic(int32_t HelpContext) {
  const auto& t = HelpContextTable();
  const auto it = std::lower_bound(t.begin(), t.end(), HelpContext,
                                   [](const std::pair<int32_t, std::string>& e, int32_t c) { return e.first < c; });
  // lower_bound stops at the first context not below the one asked for, so equality must still be
  // checked: 5015 stops at 5016 and falls through to the default topic. A number above the last
  // entry stops at the end, which must not be dereferenced.
  if (it != t.end() && it->first == HelpContext) return it->second;
  return DefaultHelpTopic;
}

// Drops the section after '#' and decodes only the slashes: "A%2FB.htm#top" becomes "A/B.htm".
// Other percent codes are copied as they are.
std::string HelpTopicToPath(const std::string& Topic) {
  const std::string page = Topic.substr(0, Topic.find('#'));
  std::string path;
  path.reserve(page.size());
  for (size_t i = 0; i < page.size(); ++i) {
    // Near the end of the text compare uses just the characters left, so a trailing "%2" does not
    // match and is copied literally.
    if (page.compare(i, 3, "%2F") == 0 || page.compare(i, 3, "%2f") == 0) {
      path += '/';
      // Together with the loop's own step this passes all three characters of the code.
      i += 2;
    } else {
      path += page[i];
    }
  }
  return path;
}

// With the start page "index.htm", the topic "Tree.htm#top" gives "index.htm#t=Tree.htm&s=top",
// and "Tree.htm" gives "index.htm#t=Tree.htm". The encoded slashes of the topic are left as they
// are.
std::string HelpAddress(const std::string& StartPage, const std::string& Topic) {
  // The address has one fragment: the start page takes the section apart.
  const size_t hash = Topic.find('#');
  if (hash == std::string::npos) return StartPage + "#t=" + Topic;
  // A topic that ends in '#' is still valid input: the section is then empty and the address ends
  // in "&s=".
  return StartPage + "#t=" + Topic.substr(0, hash) + "&s=" + Topic.substr(hash + 1);
}

}  // namespace zova
