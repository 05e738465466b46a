/*
 * Turns an IQ-TREE analysis and a data kind into an ordered list of option rows, and that list
 * into a JSON document on disk. RowOrder gives the row names; AddRow passes a name down a chain
 * (AddSearchRows, AddModelRows, AddGeneralRows, AddInputRows) until one of them knows it. A row
 * name is therefore a key, and its spelling must agree between RowOrder, the chain and the name
 * tests in AdjustIQTreeRows. In a pick row the captions, flags and long commands are separate
 * comma lists that correspond by position, so an item is added, moved or removed in all of them
 * together.
 */
#include "links/iqtree_option_defs.h"

#include <fstream>
#include <stdexcept>

#include "common/errors.h"
#include "common/string_utils.h"
#include "links/option_rows_builder.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

using namespace option_rows;

// Joins Prefix + item (up to its first blank when UpToBlank) for each item.
std::string Entries(const std::string& Prefix, const std::string& Items, bool UpToBlank = false) {
  TStringList list;
  // Splits at every comma, so the explanation inside an item must not contain one: it would
  // produce an extra entry and shift those after it against the captions.
  SplitOnSingleCharFaster(Items, ',', list, false);
  std::string out;
  for (int32_t i = 0; i < list.Count(); ++i) {
    std::string item = list.Get(i);
    // For an item without a blank, find returns npos and substr keeps the whole text: "TEST
    // (Standard + Tree Reconstruction)" becomes "TEST", while "JC69" stays as it is.
    if (UpToBlank) item = item.substr(0, item.find(' '));
    out += (i ? ", " : "") + Prefix + item;
  }
  return out;
}

// Makes the flag list of a pick row whose items share one flag: Repeat("-merit", 3) gives "-merit,
// -merit, -merit", and zero gives an empty string. Apart from the state-frequency row, callers
// pass a literal count, which has to be changed along with the row's items.
std::string Repeat(const std::string& Word, int32_t Times) {
  std::string out;
  for (int32_t i = 0; i < Times; ++i) out += (i ? ", " : "") + Word;
  return out;
}

// Eighteen names, in the order of GeneticCodeNumbers. IQTreeGeneticCodeItem searches these
// captions word by word, so rewording one can change which item a data set's code selects.
const char GeneticCodes[] =
    "The Standard Code ,The Vertebrate Mitochondrial Code,The Yeast Mitochondrial Code,The Mold/Protozoan/"
    "Coelenterate Mitochondrial Code and the Mycoplasma/Spiroplasma Code,The Invertebrate Mitochondrial Code,The "
    "Ciliate/Dasycladacean/Hexamita Nuclear Code,The Echinoderm and Flatworm Mitochondrial Code,The Euplotid Nuclear "
    "Code,The Bacterial/Archaeal/Plant Plastid Code,The Alternative Yeast Nuclear Code,The Ascidian Mitochondrial "
    "Code,The Alternative Flatworm Mitochondrial Code,Chlorophycean Mitochondrial Code,Trematode Mitochondrial "
    "Code,Scenedesmus obliquus Mitochondrial Code,Thraustochytrium Mitochondrial Code,Pterobranchia Mitochondrial "
    "Code,Candidate Division SR1 and Gracilibacteria Code";
// The number for the name at the same position in GeneticCodes. The numbers have gaps, so they
// can't be computed from the index: the seventh name, the echinoderm and flatworm code, has number
// 9, not 7.
const int GeneticCodeNumbers[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 16, 21, 22, 23, 24, 25};

// Shared by the protein and DNA lists. The text in parentheses is for the reader of the list;
// Entries cuts it off at the first blank, so the keyword has to come first and hold no blank.
const char TestItems[] =
    "TESTONLY (Standard model selection), TEST (Standard + Tree Reconstruction), TESTNEWONLY (Standard + FreeRate "
    "model selection), TESTNEW (Standard + FreeRate models + Tree Reconstruction), TESTMERGEONLY, TESTMERGE, "
    "TESTNEWMERGEONLY, TESTNEWMERGE";
// This string and DNAModels are filled during static initialisation, so rows must not be built
// from a static initialiser in another source file, where they could still be empty.
const std::string ProteinModels =
    std::string("LG, BLOSUM62, cpREV, Dayhoff, DCMut, FLU, HIVb, HIVw, JTT, JTTDCMut, mtART, mtMAM, mtREV, mtZOA, "
                "Poisson, PMB, rtREV, VT, WAG, C10, C20, C30, C40, C50, C60, EX2, EX3, EHO, UL2, UL3, EX_EHO, LG4M, "
                "LG4X, CF4, ") +
    TestItems;
const std::string DNAModels =
    std::string("HKY, JC69, F81, K80, TN93, TNe, K81, K81u, TPM2, TPM2u, TPM3, TPM3u, TIM, TIMe, TIM2, TIM2e, TIM3, "
                "TIM3e, TVM, TVMe, SYM, GTR, ") +
    TestItems;
// These items carry no explanation after a blank, so the codon row calls Entries without
// UpToBlank.
const char CodonModels[] = "MG, MGK, MG1KTS, MG1KTV, MG2K, GY, GY1KTS, GY1KTV, GY2K, KOSI07, ECMrest, SCHN05";

// Builds the long commands that go with GeneticCodes, from "vparam.codon_type_=CODON1" to
// "vparam.codon_type_=CODON25". Taking the numbers from the array keeps the two in step as long as
// names and numbers have equal counts.
std::string GeneticCodeLongList() {
  std::string out;
  for (size_t i = 0; i < std::size(GeneticCodeNumbers); ++i)
    out += (i ? ", " : "") + std::string("vparam.codon_type_=CODON") + std::to_string(GeneticCodeNumbers[i]);
  return out;
}

// ---- One function per row; the name selects it ----

struct TRowContext {
  TIQTreeAnalysis Analysis;
  TIQTreeDataKind Kind;
  bool Selection() const { return Analysis == TIQTreeAnalysis::ModelSelection; }
  // False for codon model selection: the special cases that ask this concern tree inference alone.
  bool CodonInference() const { return Kind == TIQTreeDataKind::Codon && !Selection(); }
};

// Last link of the chain, so it is the one that rejects a name nobody knew.
void AddInputRows(TBuilder& b, const std::string& Name, const TRowContext& c) {
  if (Name == "Input Data") {
    // Amino-acid and codon tree inference get this header without the V; DNA tree inference and
    // all model selections get it with the V.
    const bool visible = c.Selection() || c.Kind == TIQTreeDataKind::DNA;
    b.Header(Name, visible ? "RAV" : "RA");
  } else if (Name == "Alignment File") {
    b.Text(Name, "RAV", "-s", "input.infile_", "");
  } else if (Name == "Data Type") {
    // The same three words that IQTreeDataWord returns for the user's preference.
    const char* word = c.Kind == TIQTreeDataKind::Amino ? "AA" : c.Kind == TIQTreeDataKind::DNA ? "DNA" : "CODON";
    b.Text(Name, "RACV", "-st", "vparam.sequence_type_", word);
  } else if (Name == "Genetic Code Table") {
    b.Pick(Name, "", "ACV", "-code-table", "vparam.codon_type_", GeneticCodes, "", GeneticCodeLongList(),
           "Specify the genetic code table to use for translating codons");
  } else if (Name == "Outgroup Sequence") {
    // The two taxa are placeholders. AdjustOutgroup replaces both lists with the real taxa once
    // the data are known.
    b.Pick(Name, "", "AOV", "-o", "o", "First Taxon, Second Taxon", "", "o=First_Taxon, o=Second_Taxon",
           "Specify the outgroup sequence to be used (default is the first sequence in the input data)");
  } else if (Name == "Tree File") {
    b.Text(Name, c.CodonInference() ? "ROV" : "RAOV", "-t", "input.starting_tree_", "",
           "Specify a tree file that gives the topology of initial tree for heuristic tree search");
  } else if (Name == "Partition File") {
    b.Text(Name, "OX", "-partition-file", "input.partition_file_", "");
  } else if (Name == "Partition Model") {
    // The flags follow the captions in order: edge-equal is -q, edge-proportional is -spp and
    // edge-unlinked is -sp.
    b.Pick(Name, "", "AOX", "-partition-type", "vparam.partition_type_", "edge-equal, edge-proportional,edge-unlinked",
           "", "vparam.partition_type_=-q, vparam.partition_type_=-spp, vparam.partition_type_=-sp",
           "Specify the partition model to be used for the input partitions file");
  } else {
    // Reached when RowOrder lists a name that no function in the chain tests for, such as after
    // renaming a row in one place only. The whole build then fails instead of leaving the row out.
    throw std::logic_error("unknown IQ-TREE row " + Name);
  }
}

void AddGeneralRows(TBuilder& b, const std::string& Name, const TRowContext& c) {
  if (Name == "General Parameters") {
    b.Header(Name);
  } else if (Name == "Starting Tree") {
    // "User Tree" has no long command of its own, hence three captions and two commands. It must
    // stay the third item, because AdjustStartingTree selects it by index 2, and must keep its
    // caption, because the same function removes it by that text.
    b.Pick(Name, "", "AOV", "-t", "vparam.use_nj_", "BIONJ Tree, Random Tree, User Tree", "",
           "vparam.use_nj_=BIONJ, vparam.use_nj_=RANDOM",
           "Specify a starting tree where the heuristic tree search will begin");
  } else if (Name == "Number of Quartets") {
    // Starting numbers only: AdjustIQTreeRows replaces them with values that depend on the number
    // of sequences.
    b.Integer(Name, "", "AOVX", "-lmap", "-lmap", 100, 25, 2147483647, 25,
              "Specify the number of quartets for likelihood mapping analysis");
  } else if (Name == "Cluster File") {
    b.Text(Name, "OVX", "-lmclust", "input.cluster_file_", "");
  } else if (Name == "Specify a seed for the run (-seed)") {
    b.Integer(Name, "Seed for the Run", "AOVX", "-seed", "vparam.specify_seed_", 0, 0, 10000, 1, "");
  } else if (Name == "Number of Threads") {
    b.Integer(Name, "", "AOV", "-nt", "-nt", 1, 1, 16, 1, "Specify the number of threads/CPU cores to use");
  } else {
    AddInputRows(b, Name, c);
  }
}

// Handles the substitution model rows and passes other names on. The three model rows share the
// flag -m but bind to different identifiers, one for each data kind.
void AddModelRows(TBuilder& b, const std::string& Name, const TRowContext& c) {
  const bool codonInf = c.CodonInference();
  if (Name == "Substitution Model Parameters") {
    b.Header(Name);
  } else if (Name == "Protein model") {
    // The captions keep the explanations of the TEST items, while the commands get the bare
    // keyword, as in "vparam.specify_protmodel_=TESTNEW".
    b.Pick(Name, "Protein Model", "AOV", "-m", "vparam.specify_protmodel_", ProteinModels, "",
           Entries("vparam.specify_protmodel_=", ProteinModels, true),
           "Specify a Protein model to use or select one of the TEST options for automatic model selection");
  } else if (Name == "DNA model") {
    b.Pick(Name, "DNA Model", "AOV", "-m", "vparam.specify_dnamodel_", DNAModels, "",
           Entries("vparam.specify_dnamodel_=", DNAModels, true),
           "Specify a DNA model to use or select one of the TEST options for automatic model selection");
  } else if (Name == "Codon model") {
    b.Pick(Name, "Codon Model", "AOV", "-m", "vparam.specify_codonmodel_", CodonModels, "",
           Entries("vparam.specify_codonmodel_=", CodonModels),
           "Specify a codon model to use or select one of the TEST options for automatic model selection");
  } else if (Name == "State frequency") {
    // The order of the tests matters. Codon is asked first, so codon model selection gets the four
    // codon items and not the three of the other selections; the last list is left for amino-acid
    // tree inference.
    std::string items = c.Kind == TIQTreeDataKind::Codon  ? "+F, +FQ, +F1x4, +F3x4"
                        : c.Kind == TIQTreeDataKind::DNA || c.Selection() ? "+F, +FO, +FQ"
                                                                          : "+F, +FO, +FQ, +F1x4, +F3x4";
    // One more than the number of commas: "+F, +FO, +FQ" has two, so n is 3 and Repeat yields
    // three flags. The count follows the list chosen above.
    const int32_t n = static_cast<int32_t>(std::count(items.begin(), items.end(), ',')) + 1;
    // Model selection uses another flag and writes to vparam.specify_modelfreqs_, with an s, where
    // tree inference writes to vparam.specify_modelfreq_. The two identifiers are easily confused.
    if (c.Selection())
      b.Pick(Name, "State Frequency", "AOVX", "-mfreq", "", items, Repeat("-mfreq", n),
             Entries("vparam.specify_modelfreqs_=", items), "Model state frequency options", true);
    else
      b.Pick(Name, "State Frequency", "AOV", "-freqtype", "vparam.specify_modelfreq_", items, Repeat("-freqtype", n),
             Entries("vparam.specify_modelfreq_=", items), "Model state frequency options");
  } else if (Name == "Rate heterogeneity") {
    // The items differ in form as well as in flag: model selection names the rates bare ("I+G"),
    // tree inference with a leading plus ("+I+G") as a suffix to the model. Both lists have five
    // items, matching the literal 5 given to Repeat.
    if (c.Selection())
      b.Pick(Name, "Rate Heterogeneity", "AOVX", "-mrate", "", "E, I, G, I+G, R", Repeat("-mrate", 5),
             Entries("vparam.specify_modelrate_=", "E, I, G, I+G, R"), "Rate heterogeneity across sites", true);
    else
      b.Pick(Name, "Rate Heterogeneity", "AOV", "-ratetype", "vparam.specify_modelrate_", "+I, +G, +I+G, +R, +I+R",
             Repeat("-ratetype", 5), Entries("vparam.specify_modelrate_=", "+I, +G, +I+G, +R, +I+R"),
             "Rate heterogeneity across sites");
  } else if (Name == "Correct for Ascertainment bias (+ASC)") {
    // Codon tree inference lists "No" first, the others "Yes". Captions and commands are reversed
    // by the same condition; turning round only one would make "Yes" send the empty value.
    b.Pick(Name, "Correct for Ascertainment Bias", "AOVX", "+ASC", "vparam.asc_bias_", codonInf ? "No, Yes" : "Yes, No",
           "+ASC", codonInf ? "vparam.asc_bias_=,vparam.asc_bias_=+ASC" : "vparam.asc_bias_=+ASC,vparam.asc_bias_=",
           "An ascertainment bias correction (+ASC) model (Lewis; 2001) should be applied if the alignment does not "
           "contain constant sites (such as morphological or SNPs data)");
  } else if (Name == "Median approximation for Gamma rate heterogeneity") {
    // Follows the same pairing as the +ASC row: whichever caption comes first, "Yes" stands
    // opposite -gmedian and "No" opposite the empty value.
    b.Pick(Name, "Median Approximation for Gamma Rate Heterogeneity", "AOVX", "-gmedian",
           "vparam.median_approximation_", codonInf ? "No, Yes" : "Yes, No", "-gmedian",
           codonInf ? "vparam.median_approximation_=, vparam.median_approximation_=-gmedian"
                    : "vparam.median_approximation_=-gmedian, vparam.median_approximation_=",
           "Perform the median approximation for Gamma rate heterogeneity instead of the default mean approximation "
           "(Yang; 1994)");
  } else {
    AddGeneralRows(b, Name, c);
  }
}

// Handles the tree search and bootstrap rows, which RowOrder lists for tree inference only, and
// passes other names on.
void AddSearchRows(TBuilder& b, const std::string& Name, const TRowContext& c) {
  if (Name == "Tree Search Parameters") {
    b.Header(Name);
  } else if (Name == "No. of initial parsimony trees") {
    b.Integer(Name, "No. of Initial Parsimony Trees", "AOV", "-ninit", "vparam.num_parstrees_", 100, 0, 100000, 100,
              "Specify the number of initial parsimony trees");
  } else if (Name == "No. of candidate trees to keep") {
    b.Integer(Name, "Number of Candidate Trees to Keep", "AOVX", "-nbest", "vparam.num_besttrees_", 5, 1, 100000, 5,
              "Specify the number of trees in the candidate set to maintain");
  } else if (Name == "No. of stop iterations") {
    b.Integer(Name, "No. of Stop Iterations", "AOVX", "-n", "vparam.num_tostop_", 100, 1, 1000000, 10,
              "Specify the number of iterations until stopping");
  } else if (Name == "Perturbation strength") {
    b.Real(Name, "Perturbation Strength", "-pers", "vparam.perturb_strength_", 0.5,
           "Perturbation strength (between 0 and 1)");
  } else if (Name == "SH-aLRT Branch Test") {
    b.Integer(Name, "", "AOVX", "-alrt", "alrt_test", 1000, 1000, 1000000, 1000,
              "Run SH-aLRT Branch Test; Using Replicate Count (-alrt)");
  } else if (Name == "Approximate Bayes Test") {
    // "No" is expressed by an empty value, "bayestest=", so the list still has one command for
    // each caption.
    b.Pick(Name, "", "AOVX", "", "bayestest", "Yes, No", "", "bayestest=-abayes,bayestest=",
           "Run Approximate Bayes Single Branch Test (-abayes)");
  } else if (Name == "Bootstrap Test Parameters") {
    b.Header(Name);
  } else if (Name == "Bootstrap Type") {
    // The caption in parentheses is the third item and goes with -bc; -bb and -b belong to
    // Ultrafast and Standard.
    b.Pick(Name, "Bootstrap Mode", "AOV", "-bsflag", "vparam.bootstrap_type_",
           "Ultrafast, Standard, Standard (No Alignment Analysis)", Repeat("-bsflag", 3),
           "vparam.bootstrap_type_=-bb, vparam.bootstrap_type_=-b, vparam.bootstrap_type_=-bc",
           "Optional bootstrap test of phylogeny");
  } else if (Name == "No. of bootstrap replicates") {
    // One row serves all bootstrap types, so the 100 among its numbers is the floor of the
    // Standard options; the higher floor of Ultrafast is told in the hint.
    b.Integer(Name, "No. of Bootstrap Replicates", "AOV", "-bsrep", "vparam.specify_radius_", 1000, 100, 1000000, 100,
              "Number of bootstrap replicates. Should be >= 1,000 for Ultrafast option or >=100 for Standard options");
  } else if (Name == "Min correlation coefficient (-bcor)" || Name == "Min correlation coefficient") {
    // Both spellings lead to this one row, because RowOrder uses the short name for DNA and the
    // one with (-bcor) for amino-acid and codon data. The name is passed on as received, so the
    // two stay distinct in the built rows.
    b.Real(Name, "Min Correlation Coefficient", "-bcor", "vparam.cc_ufboot_", 0.99,
           "Minimum Correlation Coefficient for UFBoot Convergence Criterion");
  } else {
    AddModelRows(b, Name, c);
  }
}

// Entry point of the chain. It knows the model selection rows and the custom flags itself; the
// order of the links has no effect on the result, since a name is tested for in one function only.
void AddRow(TBuilder& b, const std::string& Name, const TRowContext& c) {
  if (Name == "Model Selection Parameters") {
    b.Header(Name, "RAV", "Selection Parameters");
  } else if (Name == "Selection Criterion") {
    b.Pick(Name, "", "ACV", "-merit", "vparam.specify_merit_", "Akaike (AIC), Corrected AIC, Bayesian (BIC)",
           Repeat("-merit", 3), "vparam.specify_merit_=AIC, vparam.specify_merit_=AICc, vparam.specify_merit_=BIC",
           "Specify which optimality criterion is to be used for selecting the best-fit model");
  } else if (Name == "Model Test") {
    // Keywords without explanations, so Entries can use them whole. There are eight, which is the
    // 8 given to Repeat below.
    const char items[] = "TESTONLY, TEST, TESTNEWONLY, TESTNEW, TESTMERGEONLY, TESTMERGE, TESTNEWMERGEONLY, TESTNEWMERGE";
    b.Pick(Name, "", "ACV", "-m", "vparam.specify_model_", items, Repeat("-m", 8),
           Entries("vparam.specify_model_=", items), "Specify which model testing options to apply");
  } else if (Name == "Model Restriction") {
    b.Pick(Name, "", "AOVX", "-msub", "vparam.specify_aamodels_", "Nuclear, Mitochondrial, Chloroplast, Viral",
           Repeat("-msub", 4),
           "vparam.specify_aamodels_=nuclear, vparam.specify_aamodels_=mitochondrial, "
           "vparam.specify_aamodels_=chloroplast, vparam.specify_aamodels_=viral",
           "Restrict models tested to nuclear, mitochondrial, chloroplast, or viral models");
  } else if (Name == "Use Full Tree Search") {
    b.Pick(Name, "", "AOVX", "-mtree", "vparam.specify_fulltreesearch_", "Enabled, Disabled", Repeat("-mtree", 2),
           "vparam.specify_fulltreesearch_=Enabled, vparam.specify_fulltreesearch_=Disabled",
           "Turn on full tree search for each model considered, to obtain more accurate result (more "
           "computationally expensive)");
  } else if (Name == "Custom Parameters") {
    b.Header(Name, "RAVX");
  } else if (Name == "Additional Command Flags") {
    b.Text(Name, "AOVX", "-custom-flags", "", "",
           "Here you can add additional command-line flags that IQ-TREE2 supports");
  } else {
    AddSearchRows(b, Name, c);
  }
}

// Returns the row names in the order in which they are built and later numbered in the JSON, so
// moving a name here renumbers the "FSettings-" keys after it. Group headers are ordinary names in
// this list and must precede their rows.
std::vector<std::string> RowOrder(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind) {
  const std::vector<std::string> searchTail = {"Tree Search Parameters",
                                               "No. of initial parsimony trees",
                                               "No. of candidate trees to keep",
                                               "No. of stop iterations",
                                               "Perturbation strength",
                                               "SH-aLRT Branch Test",
                                               "Approximate Bayes Test",
                                               "Bootstrap Test Parameters",
                                               "Bootstrap Type",
                                               "No. of bootstrap replicates"};
  const std::vector<std::string> modelTail = {"State frequency", "Rate heterogeneity",
                                              "Correct for Ascertainment bias (+ASC)",
                                              "Median approximation for Gamma rate heterogeneity"};
  std::vector<std::string> rows;
  auto add = [&](const std::vector<std::string>& more) { rows.insert(rows.end(), more.begin(), more.end()); };
  // Model selection has a complete list of its own and returns before the shared tails, so a row
  // added to modelTail or searchTail reaches tree inference only.
  if (Analysis == TIQTreeAnalysis::ModelSelection) {
    add({"Input Data", "Alignment File", "Data Type"});
    // Placed right after "Data Type", and only for codon data; the other two kinds have no such
    // row.
    if (Kind == TIQTreeDataKind::Codon) add({"Genetic Code Table"});
    add({"Tree File", "General Parameters", "Starting Tree", "Outgroup Sequence",
         "Specify a seed for the run (-seed)", "Number of Threads", "Correct for Ascertainment bias (+ASC)",
         "Median approximation for Gamma rate heterogeneity", "Model Selection Parameters", "Selection Criterion",
         "Model Test", "State frequency", "Rate heterogeneity", "Model Restriction", "Use Full Tree Search",
         "Custom Parameters", "Additional Command Flags"});
    return rows;
  }
  // There is no default case: a kind added to the enum needs a case here, or its list would start
  // with the shared tails and lack the alignment row.
  switch (Kind) {
    case TIQTreeDataKind::Amino:
      add({"Input Data", "Alignment File", "Data Type", "Outgroup Sequence", "Tree File", "Partition File",
           "Partition Model", "General Parameters", "Starting Tree", "Number of Quartets", "Cluster File",
           "Specify a seed for the run (-seed)", "Number of Threads", "Substitution Model Parameters",
           "Protein model"});
      break;
    case TIQTreeDataKind::DNA:
      add({"Input Data", "Alignment File", "Data Type", "Tree File", "Partition File", "Partition Model",
           "General Parameters", "Starting Tree", "Outgroup Sequence", "Number of Quartets", "Cluster File",
           "Specify a seed for the run (-seed)", "Number of Threads", "Substitution Model Parameters", "DNA model"});
      break;
    case TIQTreeDataKind::Codon:
      add({"Input Data", "Alignment File", "Data Type", "Genetic Code Table", "Outgroup Sequence", "Tree File",
           "Partition File", "Partition Model", "General Parameters", "Number of Quartets", "Cluster File",
           "Starting Tree", "Specify a seed for the run (-seed)", "Number of Threads",
           "Substitution Model Parameters", "Codon model"});
      break;
  }
  add(modelTail);
  add(searchTail);
  add({Kind == TIQTreeDataKind::DNA ? "Min correlation coefficient" : "Min correlation coefficient (-bcor)",
       "Custom Parameters", "Additional Command Flags"});
  return rows;
}

}  // namespace

// The capitals of "DNA" are part of the name, as in "iqtree_DNA_model_selection.json", which
// matters on file systems that distinguish case.
std::string IQTreeDefinitionFileName(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind) {
  const char* kind = Kind == TIQTreeDataKind::Amino ? "amino" : Kind == TIQTreeDataKind::DNA ? "DNA" : "codon";
  return std::string("iqtree_") + kind +
         (Analysis == TIQTreeAnalysis::TreeInference ? "_tree_inference.json" : "_model_selection.json");
}

std::string IQTreeDefinitionRelativePath(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind) {
  return "Private/json/" + IQTreeDefinitionFileName(Analysis, Kind);
}

// Builds a fresh set of rows on each call and hands them to the caller, who may change them
// without affecting later calls.
std::vector<std::unique_ptr<TAnalysisSetting>> BuildIQTreeRows(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind) {
  TBuilder b;
  const TRowContext c{Analysis, Kind};
  for (const std::string& name : RowOrder(Analysis, Kind)) AddRow(b, name, c);
  // Rows is a member of the local builder, so it isn't moved implicitly on return, and a vector of
  // unique_ptr can't be copied; the explicit move is required.
  return std::move(b.Rows);
}

// The ordered JSON type keeps keys in the order of insertion, so "Count" comes first and
// "FSettings-10" follows "FSettings-9" instead of being sorted after "FSettings-1". An empty list
// gives a document with "Count" 0 alone.
nlohmann::ordered_json SettingsRowsJSON(const std::vector<std::unique_ptr<TAnalysisSetting>>& Rows) {
  nlohmann::ordered_json doc;
  doc["Count"] = Rows.size();
  for (size_t i = 0; i < Rows.size(); ++i) doc["FSettings-" + std::to_string(i)] = Rows[i]->GetJSON();
  return doc;
}

nlohmann::ordered_json IQTreeDefinitionJSON(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind) {
  nlohmann::ordered_json doc;
  const bool inference = Analysis == TIQTreeAnalysis::TreeInference;
  doc["Analysis"] = inference ? "Tree Inference" : "Model Selection";
  // Codon data are called "Codon" for tree inference but "Codons" for model selection; both
  // spellings are part of the document's content.
  doc["DataType"] = Kind == TIQTreeDataKind::Amino ? "Amino Acid"
                    : Kind == TIQTreeDataKind::DNA ? "Nucleotide"
                    : inference                    ? "Codon"
                                                   : "Codons";
  // Held in a named variable because items() refers to the object it is called on; a temporary in
  // the loop header would be gone before the first pass. Copying key by key leaves the descriptive
  // keys in front.
  const nlohmann::ordered_json rows = SettingsRowsJSON(BuildIQTreeRows(Analysis, Kind));
  for (const auto& [key, value] : rows.items()) doc[key] = value;
  return doc;
}

void WriteIQTreeDefinitionFile(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind, const std::string& Path) {
  std::string error;
  // The document is built and formatted before ReplaceFileText is called, so an exception while
  // building the rows leaves the existing file untouched.
  if (!ReplaceFileText(Path, IQTreeDefinitionJSON(Analysis, Kind).dump(2) + '\n', error))
    throw EZovaError(error);
}

// The first file that fails ends the run with an exception; files written before it stay in their
// new form.
void GenerateIQTreeJSONFiles(const std::string& Folder) {
  using A = TIQTreeAnalysis;
  using K = TIQTreeDataKind;
  const std::pair<A, K> order[] = {{A::TreeInference, K::Amino},  {A::TreeInference, K::DNA},
                                   {A::TreeInference, K::Codon},  {A::ModelSelection, K::DNA},
                                   {A::ModelSelection, K::Amino}, {A::ModelSelection, K::Codon}};
  // The separator is added here, so Folder is given without one at its end. For the current folder
  // pass ".", since an empty string would yield a path starting at the root.
  for (const auto& [a, k] : order) WriteIQTreeDefinitionFile(a, k, Folder + "/" + IQTreeDefinitionFileName(a, k));
}

}  // namespace zova
