/*
 * Tests how a tree caption is put together: first which template file is chosen, then which values
 * are bound to the tags of a loaded template. The binding tests write a small template to a
 * scratch folder, load it into the generator, point a TCaptionHelper at an analysis and fake
 * views, and call UpdateFigureGenerator. Bound then reads the results from the generator's tags.
 * Loading must come before the update, because the values go into tags that the template created.
 */
#include "results/captions/caption_helper.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_test_support.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/caption_test_support.h"

namespace zova {
namespace {

using test::TFakeAnalyzer;
using test::TFakeTreeBox;
using test::TFakeTreeView;
using test::TScratchPrivateDir;
using test_analysis::TScopedActiveData;

TEST(TreeCaptionTemplate, FirstRuleThatAppliesChoosesTheFile) {
  // Builds a tree pack from a list of types. Several packs carry two types that would each select
  // a template, which is what puts the order of the rules to the test.
  const auto pack = [](std::initializer_list<TTreeType> Types) {
    auto p = std::make_unique<TTreePack>();
    for (TTreeType t : Types) p->AddType(t);
    return p;
  };
  // Subsampling alone selects ML_tree.htm, even with the IQ-TREE flag set, whereas the
  // neighbour-joining analysis under the same flag gets IQTree.htm.
  TAnalysisInfo lbs;
  lbs.IsSubsampling = true;
  TAnalysisInfo local;
  local.ClockType = ctLocal;
  // The local clock has to win over ttML here: the expected file is Velocron.htm, not ML_tree.htm.
  local.MyTreePack = pack({ttML});
  TAnalysisInfo vimp;
  vimp.InitialUsrOperation = dtdoVIMP;
  TAnalysisInfo ancestral;
  // Carries ttMP as well, so the ancestral-state rule must be tried before the parsimony rule, or
  // MP_tree.htm would be chosen.
  ancestral.MyTreePack = pack({ttMP, ttAncState});
  TAnalysisInfo userClock;
  userClock.MyTreePack = pack({ttNJ, ttUserTree, ttClock});
  TAnalysisInfo clockTest;
  // The clock test must likewise come before the likelihood rule, since ttML is in the pack too.
  clockTest.MyTreePack = pack({ttML, ttClockTest});
  TAnalysisInfo ml;
  ml.MyTreePack = pack({ttML, ttInferTree});
  TAnalysisInfo mp;
  mp.MyTreePack = pack({ttMP, ttInferTree});
  TAnalysisInfo dups;
  dups.InitialUsrOperation = dtdoGeneDupInference;
  TAnalysisInfo nj;
  nj.MyTreePack = pack({ttNJ, ttInferTree});
  const struct {
    const TAnalysisInfo* Info;
    TTreeboxType Box;
    bool IQTree;
    const char* Template;
  } cases[] = {
      {&ml, tttCustomDivizezoBox, true, "lbs_divizezo.htm"},
      {&ml, tttVelocronTree, false, "Velocron.htm"},
      {&lbs, tttOriTree, true, "ML_tree.htm"},
      {&nj, tttOriTree, true, "IQTree.htm"},
      {nullptr, tttOriTree, true, "IQTree.htm"},
      {nullptr, tttOriTree, false, "Default_tree.htm"},
      {&local, tttOriTree, false, "Velocron.htm"},
      {&vimp, tttOriTree, false, "VIMP.htm"},
      {&ancestral, tttOriTree, false, "Infer_ancestral_sequences.htm"},
      {&userClock, tttOriTree, false, "ML_tree.htm"},
      {&clockTest, tttOriTree, false, "Molecular_clock.htm"},
      {&ml, tttBootTree, false, "ML_tree.htm"},
      {&mp, tttOriTree, false, "MP_tree.htm"},
      {&dups, tttOriTree, false, "Gene_duplication.htm"},
      {&nj, tttOriTree, false, "Default_tree.htm"},
  };
  // A null analysis is a valid input: the box type and the IQ-TREE flag then decide alone. The
  // expected file name is printed on failure to identify the row.
  for (const auto& c : cases) EXPECT_EQ(ChooseTreeCaptionTemplate(c.Info, c.Box, c.IQTree), c.Template) << c.Template;
}

// The value bound to the first tag of Generator named Field (namespace TLegendGenerator).
std::string Bound(const TLegendGenerator& Generator, const std::string& Field) {
  // Conditional tags are skipped because they can name the same field as a tag that prints it. The
  // first match wins.
  for (const auto& t : Generator.GetTags())
    if (t->Namespace == "TLegendGenerator" && t->ValueField == Field && !t->IsConditional) return t->Value;
  // Keeps a tag missing from the template apart from a tag that is there but has no value, which
  // gives an empty string.
  return "<no tag>";
}

class CaptionHelper : public ::testing::Test {
 protected:
  // Each call overwrites the same file, so one test can load several templates in turn. The ASSERT
  // inside requires a void function, so a failed load is reported through gtest and not by a
  // return value.
  void Load(const std::string& Template) {
    FPrivate.Write("Templates/h.htm", Template);
    ASSERT_TRUE(FGenerator.LoadTemplateFromFile("h.htm"));
  }
  // Members are destroyed in reverse order, so the generator goes first, while the scratch folder
  // and the active-data guard still exist.
  TScopedActiveData FData{TScopedActiveData::None};
  TScratchPrivateDir FPrivate;
  TScopedRecordingDialogs FDialogs;
  TLegendGenerator FGenerator;
};

TEST_F(CaptionHelper, LikelihoodTreeValues) {
  Load(
      "{TLegendGenerator.MajorVersion} {TLegendGenerator.MLTreeCaption} {TLegendGenerator.GammaPara} "
      "{TLegendGenerator.NoOfGCats} {TLegendGenerator.PropOfInvariant} {TLegendGenerator.LogLikelihoodCE} "
      "{TLegendGenerator.FullModelName} {TLegendGenerator.ClockLevel} {TLegendGenerator.MergeRates} "
      "{TLegendGenerator.Operation} {TLegendGenerator.InitialMlTreeModel} {TLegendGenerator.InitialTreeModelCitation} "
      "{TLegendGenerator.DataType} {TAnalysisInfo.NoOfSeqs} {TTreeBox.NoOfTrees}");
  TAnalysisInfo d;
  d.MyTreePack = std::make_unique<TTreePack>();
  d.MyTreePack->AddType(ttML);
  d.MyTreePack->AddType(ttInferTree);
  d.MyDistPack = std::make_unique<TDistPack>();
  d.MyDistPack->AddType(gdOneNuc);
  d.MyDistPack->AddType(gdHKY);
  d.MyDistPack->AddType(gdInvar);
  d.NoOfSeqs = 1234;
  d.ClockType = ctLocal;
  d.ClockLevel = clNoStdErr;
  d.InitialUsrOperation = dtdoVcdtML;
  TFakeAnalyzer analyzer;
  analyzer.Fit.FullName = "Hasegawa-Kishino-Yano (1985) model (+I)";
  analyzer.Fit.Invar = 0.2;
  analyzer.LogLikelihood = -9876.543L;
  TFakeTreeBox box;
  box.Trees = 3;
  TFakeTreeView view;
  // The helper is given plain addresses of locals, so they are declared before it and outlive it.
  TCaptionHelper helper;
  helper.AnalysisInfo = &d;
  helper.MLAnalyzer = &analyzer;
  helper.TreeBox = &box;
  helper.TreeViewForm = &view;
  helper.UpdateFigureGenerator(FGenerator);
  EXPECT_EQ(Bound(FGenerator, "MajorVersion"), "ZOVA 12");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the caption begins with this text.
  EXPECT_EQ(Bound(FGenerator, "MLTreeCaption").rfind("The phylogeny was inferred using the Maximum Likelihood", 0), 0u);
  // Without gamma rates the shape reads "N/A" and the category count stays unbound.
  EXPECT_EQ(Bound(FGenerator, "GammaPara"), "N/A");
  EXPECT_EQ(Bound(FGenerator, "NoOfGCats"), "");
  // The proportion 0.2 is bound as a percentage with two decimals and no percent sign; the
  // template has to supply the sign.
  EXPECT_EQ(Bound(FGenerator, "PropOfInvariant"), "20.00");
  // Taken from the analyzer's own LogLikelihood, grouped in thousands and cut to two decimals:
  // -9876.543 becomes -9,876.54.
  EXPECT_EQ(Bound(FGenerator, "LogLikelihoodCE"), "-9,876.54");
  EXPECT_EQ(Bound(FGenerator, "FullModelName"), "Hasegawa-Kishino-Yano (1985) model (+I)");
  EXPECT_EQ(Bound(FGenerator, "ClockLevel"), "Unknown");
  EXPECT_EQ(Bound(FGenerator, "MergeRates"), "False");
  EXPECT_EQ(Bound(FGenerator, "Operation"), "dtdoVelocronML");
  // The analyzer's initial distance type was left at gdNone, and the caption names Jukes-Cantor
  // with its matching citation key.
  EXPECT_EQ(Bound(FGenerator, "InitialMlTreeModel"), "the Jukes-Cantor model");
  EXPECT_EQ(Bound(FGenerator, "InitialTreeModelCitation"), "JCCitation");
  EXPECT_EQ(Bound(FGenerator, "DataType"), "nucleotide");
  // The published objects are bound too.
  std::string found;
  for (const auto& t : FGenerator.GetTags())
    if (t->Namespace == "TAnalysisInfo" || t->Namespace == "TTreeBox") found += t->Value + ";";
  // Integers are grouped as well, and the tags come back in template order: the sequences before
  // the trees.
  EXPECT_EQ(found, "1,234;3;");
  EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(CaptionHelper, VelocronSentenceGoesWhereTheTemplateWantsIt) {
  TAnalysisInfo d;
  d.InitialUsrOperation = dtdoVelocronBLens;
  d.MyTreePack = std::make_unique<TTreePack>();
  d.MyTreePack->AddType(ttUserTree);
  TFakeTreeBox box;
  box.BoxType = tttVelocronTree;
  TFakeTreeView view;
  TCaptionHelper helper;
  helper.AnalysisInfo = &d;
  helper.TreeBox = &box;
  helper.TreeViewForm = &view;
  // A template with a Velocron tag gets the sentence there. Without one, the default tag is
  // preferred to the likelihood tag, even when it stands beside it, and the likelihood tag
  // receives it only when alone.
  const struct {
    const char* Template;
    const char* Receiver;
  } cases[] = {
      {"{TLegendGenerator.MLTreeCaption}", "MLTreeCaption"},
      {"{TLegendGenerator.DefaultTreeCaption} {TLegendGenerator.MLTreeCaption}", "DefaultTreeCaption"},
      {"{TLegendGenerator.VelocronCaption}", "VelocronCaption"},
  };
  for (const auto& c : cases) {
    // Drops the previous template's tags first. Bound returns the first match, so a leftover
    // MLTreeCaption from the first row could otherwise be read in place of a new one.
    FGenerator.ClearAllCaptionData();
    Load(c.Template);
    helper.UpdateFigureGenerator(FGenerator);
    EXPECT_EQ(Bound(FGenerator, c.Receiver).rfind("The divizezo was inferred by the Velocron method", 0), 0u)
        << c.Template;
  }
}

}  // namespace
}  // namespace zova
