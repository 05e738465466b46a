// The shipped caption templates and citations: every template loads, every
// citation key the program names resolves, and the captions of typical
// results come out complete and parse as HTML without a single error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "analysis/analysis_info.h"
#include "analysis/analysis_test_support.h"
#include "analysis/citation_keys.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/private_files.h"
#include "common/version_info.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/caption_test_support.h"
#include "results/captions/caption_helper.h"
#include "results/captions/ophrix_caption.h"
#include "results/captions/rate_captions.h"
#include "results/captions/shared_sentences.h"
#include "results/workbook_reader.h"
#include "scratch_dir.h"
#include "trees/calibration_records.h"

namespace zova {
namespace {

namespace fs = std::filesystem;
using test::TFakeAnalyzer;
using test::TFakePublished;
using test::TFakeTreeBox;
using test::TFakeTreeInfo;
using test::TFakeTreeView;
using test_analysis::TScopedActiveData;

// Ends with a slash because callers append the folder name directly. The path leads into the
// source tree, so the tests read the templates as they are in the working copy.
std::string ShippedPrivate() { return std::string(ZOVA_SOURCE_DIR) + "/Private/"; }

// Joins the text of the recorded dialogs, so that a failed check prints what the program would
// have told the user.
std::string Messages(const TRecordingDialogs& Dialogs) {
  std::string all;
  for (const auto& d : Dialogs.Shown()) all += d.Msg + "\n";
  return all;
}

TEST(ShippedTemplates, EveryTemplateLoads) {
  // Has to exist before the first load, because the check at the end of the test relies on it
  // having recorded each complaint made in between.
  TScopedRecordingDialogs dialogs;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(ShippedPrivate() + "Templates")) {
    if (entry.path().extension() != ".htm") continue;
    // A new generator for each file keeps values or citations of one template from hiding a gap in
    // the next.
    TLegendGenerator g;
    EXPECT_TRUE(g.LoadTemplateFromFile(entry.path().filename().string())) << entry.path();
    ++count;
  }
  // Without a lower bound an empty folder would pass, as the loop above would then check nothing.
  // Raise the number when templates are added, and lower it only when one is removed on purpose.
  EXPECT_GE(count, 26);
  // The engine hides the character after "{endif}" with the directive, so
  // the shipped templates always put a blank there (a hidden line break
  // joins the last word of one line to the first of the next).
  for (const auto& entry : fs::directory_iterator(ShippedPrivate() + "Templates")) {
    // This pass reads all entries of the folder, not just the .htm files, so snippets follow the
    // rule too. Binary mode keeps line ends as stored, so a carriage return after the directive is
    // seen and the reported byte position is exact.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find("{endif}"); at != std::string::npos; at = text.find("{endif}", at + 1)) {
      // The directive is 7 characters long: found at byte 10, its next character is at byte 17. A
      // directive that ends the file has no next character and passes.
      const size_t next = at + 7;
      EXPECT_TRUE(next >= text.size() || text[next] == ' ') << entry.path() << " at byte " << at;
    }
  }
  EXPECT_TRUE(dialogs.Shown().empty()) << Messages(dialogs);
  EXPECT_TRUE(fs::exists(ShippedPrivate() + "Templates/disclaimer.snippet"));
}

TEST(ShippedTemplates, EveryCitationKeyResolves) {
  TScopedRecordingDialogs dialogs;
  TLegendGenerator g;
  // ASSERT ends the test here on failure. Without the loaded constants the loop below would only
  // report a long list of keys that cannot resolve.
  ASSERT_TRUE(g.LoadTemplateFromFile("Default_tree.htm"));  // loads the constants (aliases)
  // This list is kept by hand, so a key newly named in the program is checked only once it is
  // added here. The keys of the distance options need no such care: they are collected below by
  // walking the whole enum.
  std::vector<std::string> keys = {
      // the sentences
      "ZovaPlatformCitation", "ZovaCitation", "LittleBootstrapsCitation", "BootstrapTestCitation", "LinearizedCitation",
      "HeteroPatternDistCitation", "EvolutionTextbook", "GeneDupsCitation", "ZovaAdaptiveRepsCitation", "BIONJCitation",
      "MCLCitation", "MLCitation", "ZovaTopologyCitation", "VelocronCitation", "VelocronCitation2", "VcdtCitation",
      "DensitiesCitation", "ChronoraCitation", "ZovaServiceCitation", "SparseLearningCitation", "OphrixCitation",
      "QuorvelCitation", "DopazoCitation", "JCCitation", "PruvexCitation",
      // the option packs
      citation::NeiGojobori, citation::ModifiedNeiGojobori, citation::LiWuLuo, citation::PamiloBianchiLi,
      citation::NeiKumar2000, citation::TajimaNei, citation::Felsenstein1981, citation::HKY, citation::TamuraNei,
      citation::Poisson, citation::JTT, citation::Dayhoff, citation::MtREV, citation::CpREV, citation::RtREV,
      citation::WAG, citation::LG, citation::JukesCantor, citation::Kimura2Parameter, citation::Tamura3Parameter,
      citation::LogDet, citation::MCL, citation::NJ, citation::UPGMA, citation::ME, citation::MP, citation::OLS,
      citation::QuenbyTree,
      // the templates and the outside programs
      "TajimaRelativeRateCitation", "TajimaNeutralityCitation", "FisherExactSelectionCitation",
      "DisparityIndexCitation", "EvolutionaryProbabilityCitation", "CodonZTestCitation", "IQTree2Citation",
      "ModelFinderCitation", "UFBoot2Citation", "RatelinkCitation", "VimpCitation"};
  // Majors 8 and 9 are left out of the list. A session version without a release, such as 800,
  // gets no release sentence and so needs no citation.
  for (int32_t major : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) keys.push_back(MapMajorVersionToCitation(major));
  // Every model and correction the distance options cite.
  for (size_t t = 0; t < EnumMemberCount<TDistType>; ++t)
    for (const std::string& k :
         {DistModelCitation(static_cast<TDistType>(t)), DistCorrectionCitation(static_cast<TDistType>(t))})
      if (!k.empty()) keys.push_back(k);
  for (const std::string& key : keys) {
    std::string number;
    // An exception is turned into a failure that names the key, and the loop goes on, so one run
    // lists all broken keys. The number then stays empty and the next check fails as well.
    EXPECT_NO_THROW(number = g.CitationNumbers(key)) << key;
    EXPECT_FALSE(number.empty()) << key;
  }
  // Each reference is one numbered paragraph ending with a full stop.
  for (const std::string& entry : g.Citations) {
    // rfind with position 0 can match only at the start, which makes it a test for the prefix. The
    // text $refNumber is meant literally: at this stage an entry still holds the placeholder, and
    // the number appears in the rendered caption.
    EXPECT_EQ(entry.rfind("<P class=\"reference\" >$refNumber. ", 0), 0u) << entry;
    // The compared ending is five characters long, hence the 5.
    EXPECT_EQ(entry.substr(entry.size() - 5), ".</P>") << entry;
  }
}

// ---- Captions of typical results through the shipped templates ----

class ShippedCaptions : public ::testing::Test {
 protected:
  // Runs before each test body, so the data subset sentence is available to whatever a test
  // renders. The distance test even uses the start of that sentence to find where its own text
  // ends.
  ShippedCaptions() { InstallDataSubsetCaptionGenerator(); }
  // Renders a caption, checks that it is complete and keeps it for the HTML check.
  void Keep(const std::string& Name, const std::string& Html) {
    // Checked and then cleared for each caption, so a dialog is blamed on the caption that raised
    // it and does not fail the ones that follow.
    EXPECT_TRUE(FDialogs.Shown().empty()) << Name << ": " << Messages(FDialogs);
    FDialogs.Clear();
    // Text that must not survive rendering: engine tags, citation markers, include directives and
    // references without a number. One left in the page means that a value was not bound or a step
    // did not run.
    for (const char* leftover : {"TLegendGenerator.", "POST_PROCESS_CITATION", "IncludeExternalFile", "[?]", "^"})
      EXPECT_EQ(Html.find(leftover), std::string::npos) << Name << " holds " << leftover << "\n" << Html;
    EXPECT_NE(Html.find("<p id=\"disclaimer\">"), std::string::npos) << Name;
    // Requires a numbered reference list, so a caption that cites nothing fails here even if its
    // text is otherwise complete.
    EXPECT_NE(Html.find("<P class=\"reference\" >1. "), std::string::npos) << Name;
    // The name becomes the file name, so it must be unique within a test. A second caption with
    // the same name would overwrite the first, and the HTML check would then read only the later
    // one.
    const std::string file = FDir / (Name + ".htm");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file. The HTML checker is another process and needs the complete file on disk.
    std::ofstream(file, std::ios::binary) << Html;
    FFiles.push_back(file);
    // ZOVA_CAPTION_DUMP_DIR keeps a copy to look at (rendered by hand, not here).
    if (const char* dump = std::getenv("ZOVA_CAPTION_DUMP_DIR"))
      std::ofstream(std::string(dump) + "/" + Name + ".htm", std::ios::binary) << Html;
  }

  // A tree result through the caption helper, as the Tree Explorer refreshes it.
  std::string TreeCaption(const TAnalysisInfo& Info, TFakeTreeBox& Box, TFakeTreeView& View,
                          const IMLAnalyzerInfo* Analyzer, const IPublishedProperties* IQTree = nullptr) {
    TLegendGenerator g;
    std::string msg;
    // The type of the tree box and the presence of IQ-TREE results choose the template. That is
    // why BoxType has to be set before TreeCaption is called, and why passing a link is enough to
    // get the IQ-TREE page.
    EXPECT_TRUE(TTemplateHelper().LoadTemplate(&Info, Box.TreeboxType(), IQTree != nullptr, g, msg)) << msg;
    // Connects the view to the box of this call, so callers set up both apart. The view keeps the
    // pointer afterwards, and the box must live as long as the view is used.
    View.Box = &Box;
    // Holds plain pointers to the caller's objects and owns none of them. It lives only for this
    // call, so the objects need to last no longer than that.
    TCaptionHelper helper;
    helper.AnalysisInfo = &Info;
    helper.TreeBox = &Box;
    helper.TreeViewForm = &View;
    helper.TreeInfoForm = View.Info;
    helper.MLAnalyzer = Analyzer;
    helper.IQTreeLink = IQTree;
    helper.AncStateDisplayMode = "Show All";
    // Has to run between loading and rendering: it hands the values of the result to the
    // generator, and GenerateLegend then fills the loaded template from them.
    helper.UpdateFigureGenerator(g);
    return g.GenerateLegend();
  }

  // A plain template with named values and bound objects.
  std::string Plain(const std::string& Template, const std::vector<std::pair<std::string, std::string>>& Values,
                    std::initializer_list<const IPublishedProperties*> Objects = {}) {
    TLegendGenerator g;
    EXPECT_TRUE(g.LoadTemplateFromFile(Template)) << Template;
    g.AssignData("MajorVersion", "ZOVA 12");
    // The values their producers build as HTML are bound as markup, as there.
    static const std::set<std::string> Markup = {"MatrixTable", "TreeUsedString", "SubstitutionPatternCaption",
                                                 "MLSubstitutionPatternCaption"};
    for (const auto& [k, v] : Values) {
      if (Markup.count(k))
        g.AssignMarkup(k, v);
      else
        g.AssignData(k, v);
    }
    // Binds the objects whose properties the template names by class, such as TD_DisplayMatrix.
    // Rendering follows in the same call, so temporaries of the caller are still alive.
    for (const IPublishedProperties* o : Objects) g.BindData(o);
    return g.GenerateLegend();
  }

  // Two overloads share the name Pack, and the enum type in the braces picks one: {ttNJ} makes a
  // tree pack and {gdOneNuc} a distance pack. An empty list would fit both and not compile.
  static std::unique_ptr<TTreePack> Pack(std::initializer_list<TTreeType> Types) {
    auto p = std::make_unique<TTreePack>();
    for (TTreeType t : Types) p->AddType(t);
    return p;
  }
  static std::unique_ptr<TDistPack> Pack(std::initializer_list<TDistType> Types) {
    auto p = std::make_unique<TDistPack>();
    for (TDistType t : Types) p->AddType(t);
    return p;
  }
  // The common size of the data. The pages below that take their numbers as text repeat 32 and
  // 1412 by hand, so a change here has to be made there too.
  static void Describe(TAnalysisInfo& D) {
    D.NoOfSeqs = 32;
    D.NoOfSites = 1412;
    D.NumberOfThreads = 4;
  }

  // Keeps nucleotide data active for the whole test. Members are destroyed in reverse order, so
  // the dialogs and the folder go before the data.
  TScopedActiveData FData{TScopedActiveData::Nucleotide};
  TScopedRecordingDialogs FDialogs;
  test::TTempDir FDir;
  // Paths in the order in which Keep wrote them. The HTML check at the end of the large test
  // passes them all to one run of the checker.
  std::vector<std::string> FFiles;
};

// Renders one typical result for each kind of analysis and passes it to Keep. The blocks differ in
// the packs, the operation and the display flags, which are what the templates branch on. Within a
// block the same objects often serve several captions, so flags add up from one caption to the
// next unless they are reset.
TEST_F(ShippedCaptions, AreCompleteAndParseAsHtml) {
  TFakeTreeInfo info;
  info.Length = 2345;

  {  // Neighbor-joining with bootstrap and gamma distances
    TAnalysisInfo d;
    Describe(d);
    d.MyTreePack = Pack({ttNJ, ttInferTree, ttBootstrap});
    // BootReps is a field of the pack, so it can be set only once the pack exists and is lost when
    // the pack is replaced.
    d.MyTreePack->BootReps = 500;
    d.MyDistPack = Pack({gdOneNuc, gdTamuraNei, gdGamma, gdHetero});
    d.MyDistPack->GammaParameter = 0.75;
    TFakeTreeBox box;
    box.SBL = 1.5;
    TFakeTreeView view;
    view.StatPos = "next to the branches";
    Keep("nj", TreeCaption(d, box, view, nullptr));
    // The analysis and the box stay as they were. Only the tab and the divizezo type change, so
    // the second caption has to follow the view.
    view.Tab = "Divizezo";
    view.DivizezoType = "tttVelocronMain";
    Keep("nj_divizezo", TreeCaption(d, box, view, nullptr));
  }
  {  // Minimum evolution with the interior-branch test, consensus of several trees
    TAnalysisInfo d;
    Describe(d);
    d.MyTreePack = Pack({ttME, ttCPTest});
    d.MyTreePack->BootReps = 1000;
    d.MyTreePack->SearchFactor = 1;
    d.MyDistPack = Pack({gdOneNuc, gdKimura2para});
    TFakeTreeBox box;
    box.Trees = 3;
    box.Index = 0;
    box.TopologyOnly = true;
    box.DataCoverage = true;
    TFakeTreeView view;
    Keep("me", TreeCaption(d, box, view, nullptr));
  }
  {  // Maximum likelihood with ancestral states shown
    TAnalysisInfo d;
    Describe(d);
    d.MyTreePack = Pack({ttML, ttInferTree, ttBootstrap});
    d.MyTreePack->SetMLInitialTreesMethod(4);
    d.SetMyBootReps(100);
    d.MyDistPack = Pack({gdOneNuc, gdHKY, gdGamma, gdInvar});
    auto analyzer = std::make_unique<TFakeAnalyzer>();
    analyzer->Fit.FullName = "Hasegawa-Kishino-Yano (1985) model (+G+I)";
    analyzer->Fit.ModelName = "HKY+G+I";
    analyzer->Fit.NoOfRates = 5;
    analyzer->Fit.Gamma = 0.4;
    analyzer->Fit.Invar = 0.2;
    analyzer->LogLikelihood = -23456.789L;
    // Taken before the move, because the unique_ptr is empty afterwards. The analyzer itself stays
    // where it is, so the pointer remains valid as long as d owns it.
    const TFakeAnalyzer* a = analyzer.get();
    d.MyMLAnalyzer = std::move(analyzer);
    TFakeTreeBox box;
    box.Stats = box.ShowStats_ = box.ShowBLen_ = true;
    box.AncState = box.CharState = true;
    box.Linearized = box.TimeScale = true;
    TFakeTreeView view;
    Keep("ml", TreeCaption(d, box, view, a));
    box.Consensus_ = true;
    Keep("ml_consensus", TreeCaption(d, box, view, a));
  }
  {  // Maximum parsimony, and its divizezo tab
    TAnalysisInfo d;
    Describe(d);
    d.InitialUsrOperation = dtdoMPTree;
    d.MyTreePack = Pack({ttMP, ttInferTree, ttTBR});
    d.MyTreePack->SearchLevel = 2;
    d.MyTreePack->RandomAddReps = 10;
    d.MyDistPack = Pack({gdOneNuc, gdNoOfDiff});
    TFakeTreeBox box;
    TFakeTreeView view;
    // The only view that is given a tree info, here with a length of 2345. The info is declared
    // outside the blocks, so it outlives this view.
    view.Info = &info;
    view.BLen = "above the branches";
    Keep("mp", TreeCaption(d, box, view, nullptr));
    // The branch length position set for the first caption stays in force. The second caption
    // therefore combines the parsimony settings with the tab, calibrations, divergence times and
    // error bars.
    view.Tab = "Divizezo";
    view.Calibrations = true;
    box.DivTimes = box.ErrBars = true;
    Keep("mp_divizezo", TreeCaption(d, box, view, nullptr));
  }
  {  // Velocron with dated tips from little bootstraps, and Velocron with calibrations
    TAnalysisInfo d;
    Describe(d);
    d.InitialUsrOperation = dtdoLbsTiming;
    d.IsSubsampling = true;
    d.MyTreePack = Pack({ttML, ttInferTree});
    d.MyDistPack = Pack({gdOneNuc, gdTamuraNei});
    d.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
    // The subsample of 700 sites is smaller than the 1412 sites of the data, so this is a real
    // subsample, and both counts are plural.
    d.LittleBootstrapsSummary->FinalNumSamples = 10;
    d.LittleBootstrapsSummary->FinalNumReps = 100;
    d.LittleBootstrapsSummary->FinalSubsampleSize = 700;
    auto tips = std::make_unique<TCalibrations>();
    // The set holds no calibration at all. Its type alone tells the captions that the tips are
    // dated.
    tips->CalibrationsType = ctLeafNode;
    d.SetCalibrations(std::move(tips));
    TFakeTreeBox box;
    box.BoxType = tttVelocronTree;
    box.DivTimes = box.ErrBars = true;
    TFakeTreeView view;
    Keep("vcdt_lbs", TreeCaption(d, box, view, nullptr));
    // The same analysis rendered for another kind of tree box. The velocron caption at the end of
    // this block has to set the type back.
    box.BoxType = tttCustomDivizezoBox;
    Keep("lbs_divizezo", TreeCaption(d, box, view, nullptr));

    TAnalysisInfo v;
    Describe(v);
    v.InitialUsrOperation = dtdoVelocronML;
    v.ClockType = ctLocal;
    v.MergeRates = true;
    v.ClockLevel = clTwoStdErr;
    v.MyTreePack = Pack({ttML, ttInferTree});
    v.MyDistPack = Pack({gdOneNuc, gdTamuraNei, gdGamma});
    auto calibrations = std::make_unique<TCalibrations>();
    for (int i = 0; i < 3; ++i) calibrations->Add(std::make_unique<TCalibrationTime>());
    // Makes a mixed set: calibrations 0 and 1 come from Chronora and calibration 2 carries a
    // density, so the caption has to describe both sources. The three must be added first, since
    // they are reached by index, and all of it has to happen before the move below empties the
    // local pointer.
    calibrations->GetCalibration(0)->FromChronora = true;
    calibrations->GetCalibration(1)->FromChronora = true;
    calibrations->GetCalibration(2)->CalibrationDensity = std::make_unique<TCalibrationDensity>();
    v.SetCalibrations(std::move(calibrations));
    // Stays on the stack and is only passed by pointer, unlike the analyzer of the maximum
    // likelihood block, which the analysis owns.
    TFakeAnalyzer analyzer;
    analyzer.Fit.NoOfRates = 5;
    analyzer.Fit.Gamma = 1.25;
    box.BoxType = tttVelocronTree;
    box.CharState = true;
    Keep("velocron_ml", TreeCaption(v, box, view, &analyzer));
  }
  {  // Gene duplications with a species tree; ancestral states by parsimony; VIMP
    TAnalysisInfo d;
    Describe(d);
    // This analysis has neither a tree pack nor a distance pack, so the caption must come out
    // complete without them.
    d.InitialUsrOperation = dtdoGeneDupInference;
    d.SetUsedSpeciesTree(true);
    d.SetGeneTreeRooted(true);
    TFakeTreeBox box;
    box.GeneDups = true;
    TFakeTreeView view;
    Keep("gene_dups", TreeCaption(d, box, view, nullptr));

    TAnalysisInfo a;
    Describe(a);
    a.InitialUsrOperation = dtdoMPInferAncSeq;
    a.MyTreePack = Pack({ttMP, ttSPR, ttAncState});
    a.MyTreePack->RandomAddReps = 10;
    a.MyDistPack = Pack({gdOneNuc, gdNoOfDiff});
    // The box still has the flag of the gene duplication caption and would otherwise carry it into
    // the parsimony captions.
    box.GeneDups = false;
    box.CharState = box.AncState = true;
    Keep("ancestral_mp", TreeCaption(a, box, view, nullptr));
    a.InitialUsrOperation = dtdoVIMP;
    // Replaces the pack, so both ttAncState and the RandomAddReps of the earlier pack are gone for
    // the VIMP caption.
    a.MyTreePack = Pack({ttMP, ttSPR});
    Keep("vimp", TreeCaption(a, box, view, nullptr));
  }
  {  // IQ-TREE 2 results
    TAnalysisInfo d;
    Describe(d);
    d.MyTreePack = Pack({ttML, ttInferTree});
    TFakePublished link("TIQTreeLink");
    // The three citation values are keys and not reference text. They must be among the keys that
    // resolve, or the marker check in Keep fails.
    link.Values.emplace("IQTreeCitation", TPublishedValue::String("IQTree2Citation"));
    link.Values.emplace("ModelTestCitation", TPublishedValue::String("ModelFinderCitation"));
    link.Values.emplace("BootstrapTestCitation", TPublishedValue::String("UFBoot2Citation"));
    link.Values.emplace("NumBootReps", TPublishedValue::Integer(1000));
    link.Values.emplace("AnalysisTypeStr", TPublishedValue::String("Phylogeny"));
    link.Values.emplace("CommandLine", TPublishedValue::String("iqtree2 -s data.fas -m MFP -B 1000"));
    link.Values.emplace("LogLikelihoodStr", TPublishedValue::String("-12345.678"));
    link.Values.emplace("ConsensusLogLikelihoodStr", TPublishedValue::String("-12346.001"));
    link.Values.emplace("ResultsPrefix", TPublishedValue::String("data"));
    TFakeTreeBox box;
    TFakeTreeView view;
    Keep("iqtree", TreeCaption(d, box, view, nullptr, &link));
  }
  {  // Rate results: gamma shape and substitution matrix pages
    TAnalysisInfo d;
    Describe(d);
    d.MyDistPack = Pack({gdOneNuc, gdHKY, gdGamma});
    // A consistent fit: the frequencies 0.3 + 0.2 + 0.2 + 0.3 add up to 1, and the four rates 0.1,
    // 0.5, 1.0 and 2.4 match NoOfRates and have a mean of 1.
    TModelInfo fit;
    fit.DataType = "DNA";
    fit.FullName = "Hasegawa-Kishino-Yano (1985) model (+G)";
    fit.NoOfRates = 4;
    fit.Gamma = 0.3;
    fit.Freq = {0.3, 0.2, 0.2, 0.3};
    fit.Rate = {0.1, 0.5, 1.0, 2.4};
    // The gamma page and the matrix page share one template, and SubstitutionType selects the part
    // that is shown. Each part has its own caption value, and both are in the markup set of Plain
    // because their generators return HTML.
    Keep("gamma", Plain("ML_substitution_Pattern.htm",
                        {{"Title", "Gamma Parameter for Site Rates"},
                         {"SubstitutionType", "Gamma"},
                         {"SubstitutionPatternCaption", GenerateGammaParameterCaption(d, fit)}},
                        {&d, d.MyDistPack.get()}));
    Keep("pattern",
         Plain("ML_substitution_Pattern.htm",
               {{"Title", "Substitution Matrix"},
                {"SubstitutionType", "Matrix"},
                {"MatrixTable",
                 "<TABLE><TR><TH>&nbsp;</TH><TH>A</TH><TH>T/U</TH></TR><TR class=\"lastRow\"><TD "
                 "class=\"rowHeader\">A</TD><TD align=\"center\" nowrap = \"nowrap\">-</TD><TD align=\"center\" "
                 "nowrap = \"nowrap\"><I>5.00</I></TD></TR></TABLE>"},
                {"MLSubstitutionPatternCaption", GenerateMLSubstitutionPatternCaption(d, fit)}},
               {&d, d.MyDistPack.get()}));
    // The values are finished text, as the template does no arithmetic. "N/A" marks a model part
    // that was not fitted, here the invariant sites, and the template words its sentence
    // accordingly.
    Keep("site_rates", Plain("Estimate_position_by_position_rates.htm",
                             {{"Title", "Position-by-Position rates"},
                              {"LogL", "-1234.567"},
                              {"NoOfSeqs", "32"},
                              {"NoOfSites", "1412"},
                              {"TreeUsedString", "For estimating ML values, a user-specified topology was used."},
                              {"ModelName", "HKY+G"},
                              {"PropOfInvariant", "N/A"},
                              {"GammaPara", "0.3000"},
                              {"NoOfGCats", "4"}},
                             {&d, d.MyDistPack.get()}));
  }
  {  // Divergence-time pages
    TAnalysisInfo d;
    Describe(d);
    d.MyDistPack = Pack({gdOneNuc, gdTamuraNei});
    d.MyTreePack = Pack({ttML, ttClockTest});
    d.InitialUsrOperation = dtdoMLClockTest;
    // The degrees of freedom are the difference between the two parameter counts, 70 - 40 = 30.
    Keep("clock_test", Plain("Molecular_clock.htm",
                             {{"LogLWithClock", "-1300.12"},
                              {"LogLWithoutClock", "-1290.5"},
                              {"NoOfParamsWClock", "40"},
                              {"NoOfParamsWoClock", "70"},
                              {"NoOfSeqs", "32"},
                              {"MolClockTest", "0.0012"},
                              {"FullModelName", "Tamura-Nei (1993) model"},
                              {"DegreesOfFreedom", "30"},
                              {"ChiStatistic", "9.620"}},
                             {d.MyDistPack.get(), &d, d.MyTreePack.get()}));
    Keep("ratelink", Plain("ratelink.htm",
                           {{"IsML", "true"},
                            {"RatelinkCaptionString", "Rates of ancestral and descendant lineages were compared."},
                            {"RatelinkCitation", "RatelinkCitation"},
                            {"RatelinkScore", "  0.4321"},
                            {"LogLikelihoodCE", "-1,234.57"},
                            {"GammaPara", "0.5000"},
                            {"NoOfGCats", "5"},
                            {"CatRates", "0.10, 0.50, 1.00, 2.40"},
                            {"PropOfInvariant", "N/A"}},
                           {&d, d.MyDistPack.get(), d.MyTreePack.get()}));
    // No object is bound, so this template has to manage with its two named values and the version
    // that Plain assigns.
    Keep("pairwise_times",
         Plain("Pairwise_Times_Matrix.htm", {{"Operation", "dtdoVelocronML"}, {"IsLinearized", "True"}}));
  }
  {  // Distance matrices and tests on them
    TAnalysisInfo d;
    Describe(d);
    d.MyDistPack = Pack({gdOneNuc, gdKimura2para, gdPairwise});
    TFakePublished matrix("TD_DisplayMatrix");
    // The two properties drive the sentences on the side of the diagonal and on pairs without an
    // estimate. The distance sentence test further down checks their wording.
    matrix.Values.emplace("isDataLowerLeft", TPublishedValue::Boolean(true));
    matrix.Values.emplace("HasInvalidData", TPublishedValue::Boolean(true));
    Keep("distances", Plain("Distance_Matrix.htm", {}, {&d, d.MyDistPack.get(), &matrix}));
    // The same matrix with the export values added, which the template sees as text and not as
    // booleans.
    Keep("distances_export",
         Plain("Distance_Matrix.htm",
               {{"ExportingData", "True"}, {"ExportDataUsingStdErr", "True"}, {"ExportDataOppositeSides", "True"}},
               {&d, d.MyDistPack.get(), &matrix}));
    TAnalysisInfo s;
    Describe(s);
    s.MyDistPack = Pack({gdSynNonSyn, gdNeiGojobori, gdJukesCantor});
    // The pack names no selection test here, so this covers the caption without a chosen
    // hypothesis. The hypotheses have a test of their own at the end.
    Keep("z_test", Plain("Codon_based_Z_test.htm", {}, {&s, s.MyDistPack.get()}));
    Keep("fisher", Plain("Fishers_Exact_Test.htm", {}, {&s, s.MyDistPack.get()}));
    Keep("homogeneity", Plain("Homogeneity_Test.htm", {}, {&d, d.MyDistPack.get()}));
    // MCLType must stay the last entry: the second page is made from a copy of this list by
    // changing only its last value.
    const std::vector<std::pair<std::string, std::string>> mcl = {{"Title", "MCL Substitution Matrix"},
                                                                  {"k1", "4.2"},
                                                                  {"k2", "3.9"},
                                                                  {"FreqA", "25.00%"},
                                                                  {"FreqT", "25.00%"},
                                                                  {"FreqC", "25.00%"},
                                                                  {"FreqG", "25.00%"},
                                                                  {"Qat", "5.2"},
                                                                  {"Qaa", "-"},
                                                                  {"R", "2.03"},
                                                                  {"MCLType", "Pattern"}};
    Keep("mcl_pattern", Plain("MCL_substitution_pattern.htm", mcl, {&d, d.MyDistPack.get()}));
    auto tstv = mcl;
    tstv.back().second = "TsTvBias";
    Keep("mcl_tstv", Plain("MCL_substitution_pattern.htm", tstv, {&d, d.MyDistPack.get()}));
    // The counts fit together. 1300 + 2 + 40 + 35 + 35 gives the 1412 sites, and the statistic
    // compares the two lineages: (40 - 35)² / (40 + 35) = 25 / 75, shown as 0.33.
    Keep("tajima_rate", Plain("Tajima_Rate_Test_Template.htm",
                              {{"Mode", "nucleotide"},
                               {"ChangesConsidered", "All"},
                               {"ChangeType", "gdAll"},
                               {"SequenceA", "Human"},
                               {"SequenceB", "Chimp"},
                               {"SequenceC", "Gorilla"},
                               {"NoOfSites", "1412"},
                               {"m_iii", "1300"},
                               {"m_ijk", "2"},
                               {"m_ijj", "40"},
                               {"m_iji", "35"},
                               {"m_iij", "35"},
                               {"ChiSquare", "   0.33"},
                               {"DegFreedom", "1"},
                               {"ChiSquareP", "0.56370"}},
                              {&d}));
    // With only transitions considered, the three lineage counts come under ts_ names instead of
    // m_ names. The statistic is (30 - 25)² / (30 + 25) = 25 / 55, shown as 0.45.
    Keep("tajima_rate_transitions", Plain("Tajima_Rate_Test_Template.htm",
                                          {{"Mode", "nucleotide"},
                                           {"ChangesConsidered", "Only Transitions"},
                                           {"ChangeType", "gdNucTsOnly"},
                                           {"SequenceA", "Human"},
                                           {"SequenceB", "Chimp"},
                                           {"SequenceC", "Gorilla"},
                                           {"NoOfSites", "1412"},
                                           {"m_iii", "1300"},
                                           {"m_ijk", "2"},
                                           {"ts_ijj", "30"},
                                           {"ts_iji", "25"},
                                           {"ts_iij", "24"},
                                           {"ChiSquare", "   0.45"},
                                           {"DegFreedom", "1"},
                                           {"ChiSquareP", "0.50050"}},
                                          {&d}));
    // The numbers follow from one another: pS = 120 / 1412 = 0.084986, Theta = pS / a1 = 0.084986
    // / 4.027245 = 0.021103, Diff = pi - Theta = 0.000231, and D = Diff / SE = 0.000231 / 0.12806
    // = 0.001804. Change one and the others should change with it.
    Keep("tajima_neutrality", Plain("Tajima_neutrality_test.htm",
                                    {{"NoOfSeqs", "32"},
                                     {"NoOfSites", "1412"},
                                     {"Mode", "nucleotide"},
                                     {"S", "120"},
                                     {"pS", "0.084986"},
                                     {"pi", "0.021334"},
                                     {"a1", "4.027245"},
                                     {"a2", "1.605723"},
                                     {"Theta", "0.021103"},
                                     {"Diff", "2.31000E-004"},
                                     {"SE", "1.28060E-001"},
                                     {"D", "0.001804"}},
                                    {&d}));
    // An unrooted binary tree of n sequences has 2n - 3 branches, so 32 sequences give the 61
    // branch length parameters.
    Keep("model_test", Plain("Model_Test_Template.htm",
                             {{"NoOfSeqs", "32"},
                              {"NoOfBLenPara", "61"},
                              {"NoOfSites", "1412"},
                              {"NoOfGammaCat", "5"},
                              {"TreeUsedString", "The ML analyses were conducted using a user-specified topology."},
                              {"MatrixTable",
                               "<TABLE class=\"preventwrap\"><TR><TH>Model </TH></TR><TR "
                               "class=\"lastRow\"><TD>HKY</TD></TR></TABLE>"}},
                             {&d, d.MyDistPack.get()}));
    Keep("evolutionary_probabilities", Plain("evolutionary_probabilities.htm",
                                             {{"NoOfSeqs", "32"},
                                              {"TaxonName", "Human"},
                                              {"NoOfSites", "1412"},
                                              {"GammaPara", "N/A"},
                                              {"PropOfInvariant", "N/A"}},
                                             {&d, d.MyDistPack.get()}));
  }
  {
    // This caption does not pass through TreeCaption or Plain. Its generator takes a plain struct
    // of facts and returns the finished page, which must meet the same conditions in Keep.
    TOphrixCaptionFacts f;
    f.NumRows = 120;
    f.NumColumns = 300;
    f.CladeSize = 15;
    f.NumSpeciesDisplayed = 15;
    f.MaxGenesDisplayed = 40;
    f.DataSource = "FASTA_FILES";
    Keep("ophrix", GenerateOphrixCaption(f));
  }

  // html5lib, the parser of the HTML standard, finds no error in any of them.
  ZOVA_SKIP_WITHOUT_READER("html5lib");
  // By now Keep has checked all captions, so a machine without the reader loses only the HTML
  // check. The arguments are the interpreter, the script and then the files, all in a single run.
  std::vector<std::string> argv = {test::ReaderPython(),
                                   std::string(ZOVA_SOURCE_DIR) + "/tests/results/captions/check_html.py"};
  argv.insert(argv.end(), FFiles.begin(), FFiles.end());
  std::string out, err;
  const int code = test::RunProgram(argv, out, err, FDir / "check.stderr");
  // The output of the checker is printed on failure, since the exit code alone does not say which
  // caption is at fault.
  EXPECT_EQ(code, 0) << out << err;
}

// Names come from the user's data. Markup in one shows as written in every
// caption that carries a name and never becomes part of the page (no element,
// no script); nor does a name pose as a tag or a citation marker.
TEST_F(ShippedCaptions, NamesShowAsWrittenAndNeverBecomeMarkup) {
  // One name for each way to break a page: an element with a script attribute, a closing tag
  // followed by a script, an engine tag with a citation marker, and quotes with an entity that is
  // already escaped. The last must show "&amp;" as written, so its ampersand has to be escaped
  // again.
  const std::string names[] = {"<img src=x onerror=alert(1)>", "</script><script>fetch('http://x.test')</script>",
                               "{TLegendGenerator.NoOfSites} {POST_PROCESS_CITATION:JCCitation}",
                               "b \"c\" 'd' & e &amp;"};
  // Needs both halves. The first finds markup that became an element, and the second finds a name
  // that was dropped or altered, which the first would let pass.
  const auto check = [](const std::string& Where, const std::string& Html, const std::string& Name) {
    // Searches the whole page, so the templates rendered here must not hold such elements
    // themselves.
    for (const char* element : {"<img", "<script", "</script", "<IMG", "<SCRIPT"})
      EXPECT_EQ(Html.find(element), std::string::npos) << Where << " holds " << element << "\n" << Html;
    // Compares with the text a reader would see, after entities are decoded. The lines are joined
    // with line breaks, so the searched text has to lie on a single line.
    std::string text;
    for (const std::string& line : HtmlToTextLines(Html)) text += line + "\n";
    EXPECT_NE(text.find(Name), std::string::npos) << Where << ": " << Name << " not shown as written\n" << text;
  };
  for (const std::string& name : names) {
    TAnalysisInfo d;
    Describe(d);
    d.MyDistPack = Pack({gdOneNuc, gdKimura2para});
    // Only a few of the values are bound, as this test looks at names and not at completeness. The
    // prefixes "B " and "C " tell the sequences apart, so the match must come from the third one.
    check("Tajima relative rate test",
          Plain("Tajima_Rate_Test_Template.htm",
                {{"Mode", "nucleotide"},
                 {"ChangeType", "gdAll"},
                 {"SequenceA", name},
                 {"SequenceB", "B " + name},
                 {"SequenceC", "C " + name},
                 {"NoOfSites", "1412"},
                 {"m_ijj", "40"}},
                {&d}),
          "C " + name);
    check("evolutionary probabilities",
          Plain("evolutionary_probabilities.htm", {{"NoOfSeqs", "32"}, {"TaxonName", name}, {"NoOfSites", "1412"}},
                {&d, d.MyDistPack.get()}),
          name);

    // A tree from a file of that name, with sites of that label.
    if (name.find('/') != std::string::npos) continue;
    // Reached by three of the four names. A slash would count as a folder separator in the path
    // below, and the caption would show only the part after it.
    TAnalysisInfo a;
    Describe(a);
    a.InitialUsrOperation = dtdoMPInferAncSeq;
    a.MyTreePack = Pack({ttMP, ttSPR, ttAncState});
    a.MyDistPack = Pack({gdOneNuc, gdNoOfDiff});
    // The caption gives the file name without its folder, so "/data/x.nwk" must appear as
    // "(x.nwk)".
    a.UserTreeFile = "/data/" + name + ".nwk";
    a.SiteLabelsText = name;
    TFakeTreeBox box;
    box.CharState = box.AncState = true;
    TFakeTreeView view;
    const std::string html = TreeCaption(a, box, view, nullptr);
    check("ancestral states from a tree file", html, "(" + name + ".nwk)");
    check("ancestral states of labelled sites", html, "labels (" + name + ")");
  }
}

// The distance caption's sentences whatever the model: no empty model name,
// a full stop after each optional sentence, blanks between them.
TEST_F(ShippedCaptions, DistanceSentencesReadWellForEveryModel) {
  // Cuts out the text between the start of the distance paragraph and the data subset sentence,
  // and folds line breaks and runs of blanks into one blank. The line layout of a template then
  // does not matter, but a missing blank between two sentences still shows. If either end is not
  // found, the whole page is returned so that the failure prints it.
  const auto sentences = [](const std::string& Html) {
    const size_t from = Html.find("<p>The distances");
    // This end mark is the start of the generated data subset sentence. Rewording that sentence
    // would make all the cases fail.
    const size_t to = Html.find("The analytical procedure");
    if (from == std::string::npos || to == std::string::npos) return Html;
    // The 3 skips the opening "<p>", both at the start and in the length.
    std::string text;
    for (char c : Html.substr(from + 3, to - from - 3)) {
      // Turned into a blank before the next test, so a line break followed by indentation folds
      // like any run of blanks: "are\n  shown" becomes "are shown".
      if (c == '\n') c = ' ';
      if (c == ' ' && !text.empty() && text.back() == ' ') continue;
      text += c;
    }
    return text;
  };
  // The lists in Types do not own their elements, which live as long as the array. The references
  // read [1] because the pages are fully rendered, and the proportion case has none since it names
  // no method.
  struct TCase {
    std::initializer_list<TDistType> Types;
    double Gamma;
    bool LowerLeft;
    bool Missing;
    std::string Expected;
  } cases[] = {
      {{gdOneNuc, gdKimura2para, gdPairwise},
       0,
       true,
       false,
       "The distances (between sequences) are shown. The Kimura 2-parameter method [1] was used and the estimates "
       "are in the units of the number of base substitutions per site. Estimates are shown below the diagonal. "},
      {{gdOneNuc, gdPropDist, gdOverallMean},
       0,
       true,
       false,
       "The distances (averaging over all sequence pairs) are shown. The estimates are in the units of the number of "
       "base differences per site. Estimates are shown below the diagonal. "},
      {{gdOneNuc, gdTamuraNei, gdGamma, gdHetero, gdPairwise},
       0.75,
       false,
       true,
       "The distances (between sequences) are shown. The Tamura-Nei method [1] was used and the estimates are in the "
       "units of the number of base substitutions per site. The rate variation among sites was modeled with a gamma "
       "distribution (shape parameter = 0.75). The differences in the composition bias among sequences were "
       "considered in evolutionary comparisons. Estimates are shown above the diagonal. Some pairs could not be "
       "estimated; they are marked as missing. "},
  };
  for (const TCase& c : cases) {
    TAnalysisInfo d;
    Describe(d);
    d.MyDistPack = Pack(c.Types);
    // Set for all cases, but the shape is to be shown only where the pack has gdGamma. The other
    // two pass 0, and their expected text has no gamma sentence.
    d.MyDistPack->GammaParameter = c.Gamma;
    TFakePublished matrix("TD_DisplayMatrix");
    matrix.Values.emplace("isDataLowerLeft", TPublishedValue::Boolean(c.LowerLeft));
    matrix.Values.emplace("HasInvalidData", TPublishedValue::Boolean(c.Missing));
    EXPECT_EQ(sentences(Plain("Distance_Matrix.htm", {}, {&d, d.MyDistPack.get(), &matrix})), c.Expected);
  }
  // These pages do not go through Keep, so dialogs are checked here, once for all cases.
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages(FDialogs);
}

// The rate sentences never show "N/A": the producers bind it for a model
// part they did not fit, and the templates choose their wording by it.
TEST_F(ShippedCaptions, RateSentencesLeaveOutTheModelPartsNotFitted) {
  using TValues = std::vector<std::pair<std::string, std::string>>;
  // Only the text "N/A" turns a model part off. The second case binds neither GammaPara nor
  // PropOfInvariant, and the caption then still speaks of a Gamma distribution and invariable
  // positions. A producer therefore has to bind "N/A" and not leave the value out.
  struct TCase {
    const char* Template;
    TValues Values;
    std::string Expected;
  } cases[] = {
      {"evolutionary_probabilities.htm",
       {{"GammaPara", "N/A"}, {"PropOfInvariant", "N/A"}},
       "Substitution rates were assumed to be the same at all positions. The timespan"},
      {"evolutionary_probabilities.htm",
       {{"NoOfGCats", "4"}},
       "Rate differences among positions were modeled with a discrete Gamma distribution with 4 categories, allowing "
       "for evolutionarily invariable positions. The timespan"},
      {"Estimate_position_by_position_rates.htm",
       {{"GammaPara", "N/A"}, {"PropOfInvariant", "12.5000"}},
       "The rate model had a single rate category; 12.5000% of sites were taken to be evolutionarily invariable. "
       "The maximum"},
      {"ratelink.htm",
       {{"IsML", "true"}, {"GammaPara", "N/A"}, {"PropOfInvariant", "13"}},
       "rates were taken to be the same among sites, and 13% of sites were taken to be evolutionarily invariable."},
      {"ratelink.htm", {{"IsML", "false"}}, "Branch lengths were taken from the user-provided tree."},
  };
  for (const TCase& c : cases) {
    const std::string html = Plain(c.Template, c.Values);
    // Looks for a fragment, as the rest of the page is not of interest here. Some fragments run on
    // into the next sentence ("The timespan", "The maximum"), so stray text or a missing blank
    // between the two would be noticed.
    EXPECT_NE(html.find(c.Expected), std::string::npos) << c.Template << "\n" << html;
    EXPECT_EQ(html.find("N/A"), std::string::npos) << c.Template << "\n" << html;
  }
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages(FDialogs);
}

// The test captions describe the test that was run: its hypothesis, its
// statistic and how the variance or the P-values were found.
TEST_F(ShippedCaptions, TestCaptionsFollowTheTestRun) {
  // The direction of the statistic follows the hypothesis: dN - dS for positive selection and for
  // neutrality, dS - dN for purifying selection. The expected text is page source, so the
  // comparison signs are written as entities.
  struct TCase {
    const char* Template;
    std::initializer_list<TDistType> Types;
    std::vector<std::string> Expected;
  } cases[] = {
      {"Codon_based_Z_test.htm",
       {gdSynNonSyn, gdNeiGojobori, gdJukesCantor, gdZSelectionTest, gdPosSelTest, gdBootstrapVar},
       {"Codon-based test of positive selection</p>", "alternative hypothesis (dN &gt; dS) is shown",
        "The test statistic (dN - dS) is shown", "using the bootstrap method (500 replicates)."}},
      {"Codon_based_Z_test.htm",
       {gdSynNonSyn, gdNeiGojobori, gdJukesCantor, gdZSelectionTest, gdPurifySelTest, gdAnalyticalVar},
       {"Codon-based test of purifying selection</p>", "alternative hypothesis (dN &lt; dS) is shown",
        "The test statistic (dS - dN) is shown", "using the analytical method."}},
      {"Codon_based_Z_test.htm",
       {gdSynNonSyn, gdNeiGojobori, gdJukesCantor, gdZSelectionTest, gdNeutralEvolTest, gdAnalyticalVar},
       {"Codon-based test of neutrality</p>", "alternative hypothesis (dN &#8800; dS) is shown",
        "The test statistic (dN - dS) is shown"}},
      {"Homogeneity_Test.htm",
       {gdOneNuc, gdDisparityIndexTest, gdMonteCarloTest},
       {"Test of the homogeneity of substitution patterns</p>", "A Monte Carlo test (500 replicates) was used"}},
      {"Homogeneity_Test.htm",
       {gdOneNuc, gdDisparityIndex},
       {"Disparity index of substitution patterns</p>", "The disparity index per site is shown for each sequence"}},
      {"Homogeneity_Test.htm",
       {gdOneNuc, gdCompositionDistance},
       {"Composition distance between sequences</p>", "The composition distance per site is shown"}},
  };
  for (const TCase& c : cases) {
    TAnalysisInfo d;
    Describe(d);
    d.MyDistPack = Pack(c.Types);
    // Set for all cases, although only the bootstrap and Monte Carlo captions are expected to name
    // the 500 replicates. It must follow the new pack, which holds the field.
    d.MyDistPack->BootReps = 500;
    const std::string html = Plain(c.Template, {}, {&d, d.MyDistPack.get()});
    for (const std::string& e : c.Expected) EXPECT_NE(html.find(e), std::string::npos) << e << "\n" << html;
    // A raw option name in the text would mean that the template printed an unset choice instead
    // of leaving out its sentence.
    EXPECT_EQ(html.find("gdNone"), std::string::npos) << html;
  }
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages(FDialogs);
}

}  // namespace
}  // namespace zova
