#include "analysis/zao_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/analysis_settings.h"
#include "analysis/process_pack.h"
#include "analysis_test_support.h"
#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using test_analysis::MakePack;
using test_analysis::TScopedActiveData;

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TStringList Lines(std::initializer_list<std::string> l) { return TStringList(std::vector<std::string>(l)); }

TEST(ZaoFileTest, PackTextRoundTrips) {
  TScopedActiveData d(TScopedActiveData::Coding);
  auto pack = MakePack({ppDistEst, ppPairTaxa});
  pack->ContainsCodingNuc = true;
  pack->AddKeyValuePairSetting("Model/Method", "p-distance");
  pack->AddKeyValuePairSetting("Alignment Info", "dropped");
  pack->AddKeyValuePairSetting("Gaps/Missing Data Treatment", "Complete deletion");
  const TStringList text = pack->ToStringList();
  EXPECT_EQ(
      text.ToVector(),
      (std::vector<std::string>{"[ ZOVAinfo ]", "ver=0", "[ DataSettings ]", "datatype=snNucleotide",
                                "containsCodingNuc=True", "missingBaseSymbol=?", "identicalBaseSymbol=.", "gapSymbol=-",
                                "[ ProcessTypes ]", "ppDistEst=true", "ppPairTaxa=true", "[ AnalysisSettings ]",
                                "Model/Method=p-distance", "Gaps/Missing Data Treatment=Complete deletion"}));
  TProcessPack back;
  bool coding = false;
  EXPECT_TRUE(ParseAnalysisPreferencesStrings(text, back, coding));
  EXPECT_TRUE(coding);
  EXPECT_EQ(back.NumProcessTypes, 2);
  EXPECT_EQ(back.PPtoDTDO(), dtdoPairwiseDist);
  EXPECT_EQ(back.Settings.Values("Model/Method"), "p-distance");
  EXPECT_EQ(back.Settings.Values("gapSymbol"), "-");

  const auto file = test::ScratchDir() / "zova_pack_round_trip.zao";
  pack->SaveToFile(file.string());
  TProcessPack fromFile;
  EXPECT_TRUE(ParseAnalysisPreferencesFile(file.string(), fromFile, coding));
  EXPECT_EQ(fromFile.Settings.ToVector(), back.Settings.ToVector());
  EXPECT_EQ(ParseSectionFromAnalyisPreferencesFile(file.string(), "ProcessTypes").ToVector(),
            (std::vector<std::string>{"ppDistEst=true", "ppPairTaxa=true"}));
  EXPECT_EQ(Message([&] { ParseSectionFromAnalyisPreferencesFile(file.string(), "Nothing"); }),
            "Could not find the entry Nothing in the ZOVA Analysis Options (.zao) file provided");
  std::filesystem::remove(file);
  EXPECT_EQ(Message([&] { ParseAnalysisPreferencesFile(file.string(), fromFile, coding); }),
            "Unable to open the specified zao file (" + file.string() + ")");
}

TEST(ZaoFileTest, ReaderRules) {
  const auto base = [](std::initializer_list<std::string> Types, std::initializer_list<std::string> Settings) {
    std::vector<std::string> l = {"; comment",
                                  "[ ZOVAinfo ]",
                                  "ver = 12261022-x86_64 Linux",
                                  "[DataSettings]",
                                  "datatype = snNucleotide",
                                  "CONTAINSCODINGNUC = true",
                                  "[ ProcessTypes ]"};
    l.insert(l.end(), Types);
    l.push_back("[ AnalysisSettings ]");
    l.insert(l.end(), Settings);
    return TStringList(l);
  };
  TProcessPack p;
  bool coding = false;
  ParseAnalysisPreferencesStrings(
      base({"ppML = false", "ppInfer = yes", "ppML = TRUE"}, {"Model  =  JC  ", "Model = K2P", "Empty ="}), p, coding);
  EXPECT_TRUE(coding);
  EXPECT_EQ(p.NumProcessTypes, 2);
  EXPECT_EQ(p.ProcessType[1], ppML);
  EXPECT_EQ(p.Settings.Values("Model"), "K2P");  // the later value wins
  EXPECT_EQ(p.Settings.IndexOfName("Empty"), 1);

  // An empty AnalysisSettings section: only branch-length requests may have one.
  TProcessPack blens;
  EXPECT_TRUE(ParseAnalysisPreferencesStrings(base({"ppVelocronBLens=true"}, {}), blens, coding));
  TProcessPack ml;
  EXPECT_EQ(Message([&] { ParseAnalysisPreferencesStrings(base({"ppML=true"}, {}), ml, coding); }),
            "Could not find the entry [AnalysisSettings] in the ZOVA Analysis Options strings");
  EXPECT_EQ(Message([&] { ParseAnalysisPreferencesStrings(base({}, {"a=b"}), ml, coding); }),
            "Could not find the entry [ProcessTypes] in the ZOVA Analysis Options strings");
  EXPECT_EQ(Message([&] {
              ParseAnalysisPreferencesStrings(Lines({"[ProcessTypes]", "ppML=true", "[AnalysisSettings]", "a=b"}), ml,
                                              coding);
            }),
            "Could not find entry [DataSettings] in the ZOVA Analysis Options strings");
  EXPECT_EQ(Message([&] {
              ParseAnalysisPreferencesStrings(Lines({"  ", ""}), ml, coding);
            }),
            "analysis settings strings are empty");
  EXPECT_EQ(Message([&] { ParseAnalysisPreferencesStrings(base({"ppNoSuchType=true"}, {"a=b"}), ml, coding); }),
            "Unknown process type \"ppNoSuchType\" in the ZOVA Analysis Options strings");
  EXPECT_EQ(ml.NumProcessTypes, 0);
  EXPECT_EQ(ml.Settings.Count(), 0);
}

// More process types than a pack holds are refused before the pack changes.
TEST(ZaoFileTest, TooManyProcessTypesAreRefused) {
  std::vector<std::string> l = {"[DataSettings]", "datatype=snNucleotide", "[ProcessTypes]"};
  for (int i = 0; i < 20; ++i) l.push_back("ppInfer=true");
  l.push_back("[AnalysisSettings]");
  l.push_back("a=b");
  auto pack = MakePack({ppDistEst, ppPairTaxa});
  bool coding = false;
  EXPECT_EQ(Message([&] { ParseAnalysisPreferencesStrings(TStringList(l), *pack, coding); }),
            "The ZOVA Analysis Options strings name 22 process types; an analysis takes at most 21");
  EXPECT_EQ(pack->NumProcessTypes, 2);
  EXPECT_EQ(pack->Settings.Count(), 0);
}

TEST(ZaoFileTest, DialogWriterLayout) {
  TIntegerAnalysisSetting threads(0);
  threads.SetName("Number of Threads");
  threads.SetValueFromStr("Multithreading restricted to single ML analysis");
  TPickListAnalysisSetting model(0, "m");
  model.Update("Model/Method", "Jukes-Cantor model,Kimura 2-parameter model");
  TPickListAnalysisSetting code(1, "c");
  code.Update("Genetic Code Table", "Standard,Yeast");
  TStringAnalysisSetting hidden(0);
  hidden.SetName("Hidden row");
  hidden.SetIsVisible(false);
  TStringAnalysisSetting positions(1);
  positions.SetName("Select Codon Positions");
  TStringAnalysisSetting subsamples(0);
  subsamples.SetName("Subsamples");
  subsamples.SetStringValue("5");
  auto pack = MakePack({ppInfer, ppML});

  TZaoDialogContent d;
  d.Kind = dtdoMLTree;
  d.ProcessPack = pack.get();
  d.CurrentOptions = {&threads, &model, &code, &hidden, &positions, &subsamples};
  d.CurrentEnabledOptions = {&threads, &model, &code, &hidden, &positions, &subsamples};
  d.DataType = snNucleotide;
  d.IncludeCodonPos = TIncludeCodonPos{zov1stSite, zov2ndSite, zov3rdSite};
  d.AdaptiveNumSamples = false;
  d.SelectedGeneticCode = "TTTTC...";
  d.HasTimeLimit = true;
  d.MaxExecutionTimeText = " 2.5 ";
  // The longest name has 22 characters: columns of 27.
  EXPECT_EQ(GetZaoFormatLen(d.CurrentOptions), 27);
  const TStringList text = GenerateZaoFile(d);
  const auto E = [](const std::string& k, const std::string& v) {
    return k + std::string(27 - k.size(), ' ') + " = " + v + std::string(v.size() < 27 ? 27 - v.size() : 0, ' ');
  };
  EXPECT_EQ(text[0], "; Please do not edit this file! If this file is modified, results are unpredictable.");
  EXPECT_EQ(text[2], "[ ZOVAinfo ]");
  EXPECT_NE(text[3].find("-x86_64 Linux"), std::string::npos);
  EXPECT_EQ(text.IndexOf(E("datatype", "snNucleotide")), 5);
  EXPECT_EQ(text[6], E("containsCodingNuc", "False"));
  EXPECT_TRUE(text.Contains(E("ppML", "true")));
  EXPECT_TRUE(text.Contains(E("Analysis", "Likelihood Phylogeny Reconstruction")));
  EXPECT_TRUE(text.Contains(E("Number of Threads", "1")));
  EXPECT_TRUE(text.Contains(E("Model/Method", "Jukes-Cantor model")));
  EXPECT_TRUE(text.Contains(E("Select Codon Positions", "1st, 2nd, 3rd, ")));
  EXPECT_TRUE(text.Contains(E("Subsamples", "5")));
  EXPECT_TRUE(text.Contains(E("Genetic Code Table", "Standard")));
  EXPECT_TRUE(text.Contains(E("Genetic Code", "TTTTC...")));
  EXPECT_EQ(text[text.Count() - 1], E("Maximum Execution Time", "2.5"));
  for (const std::string& line : text) EXPECT_EQ(line.find("Hidden row"), std::string::npos);

  // Read back, the padding is gone and a value loses its trailing blank.
  TProcessPack back;
  bool coding = true;
  ParseAnalysisPreferencesStrings(text, back, coding);
  EXPECT_FALSE(coding);
  EXPECT_EQ(back.Settings.Values("Select Codon Positions"), "1st, 2nd, 3rd,");
  EXPECT_EQ(back.Settings.Values("Number of Threads"), "1");
  EXPECT_EQ(back.PPtoDTDO(), dtdoMLTree);

  TZaoDialogContent small;
  TStringAnalysisSetting abc(0);
  abc.SetName("abc");
  small.CurrentOptions = {&abc};
  EXPECT_EQ(GetZaoFormatLen(small.CurrentOptions), 10);
  small.DataType = snTree;
  const TStringList tree = GenerateZaoFile(small);
  EXPECT_FALSE(tree.Contains(E("GapSymbol", "-")));
  EXPECT_EQ(tree[tree.Count() - 1].substr(0, 27), "Maximum Execution Time = -1");
}

TEST(ZaoFileTest, VersionInfo) {
  int32_t major = 0, build = 0;
  std::string arch, os, err;
  EXPECT_TRUE(ParseVersionInfo(" 12261022-x86_64 macOS", major, build, arch, os, err));
  EXPECT_EQ(major, 12);
  EXPECT_EQ(build, 261022);
  EXPECT_EQ(arch, "x86_64");
  EXPECT_EQ(os, "macOS");
  EXPECT_TRUE(ParseVersionInfo("11200101-arm64 Linux", major, build, arch, os, err));
  EXPECT_EQ(arch, "arm64");
  EXPECT_EQ(os, "Linux");
  EXPECT_FALSE(ParseVersionInfo("1a261022", major, build, arch, os, err));
  EXPECT_EQ(err, "could not parse major version from first 2 characters (1a)");
  EXPECT_FALSE(ParseVersionInfo("12ab", major, build, arch, os, err));
  EXPECT_EQ(err, "could not parse build number from ab");
}

}  // namespace
}  // namespace zova
