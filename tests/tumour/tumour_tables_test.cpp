// Read-count, copy-number and cancer-cell-fraction tables, clone frequency
// tables and the Tumivar options file: the values and texts they produce.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/loci.h"
#include "data/otu_info.h"
#include "scratch_dir.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/clone_frequencies.h"
#include "tumour/tumivar_options.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {
namespace {

// The clone frequency file's header starts with "Tumor"; the table's own text says "TumorName".
std::string ReplaceTumorName(std::string Text) { return "Tumor" + Text.substr(9); }

std::unique_ptr<TReadCount> Count(int32_t Ref, int32_t Alt, const std::string& Id = "-1") {
  auto rc = std::make_unique<TReadCount>();
  rc->RefCount = Ref;
  rc->AltCount = Alt;
  rc->Id = Id;
  return rc;
}

TEST(TumourReadCounts, LowQualityAndFrequencies) {
  struct {
    int32_t Ref, Alt;
    bool Low;
  } cases[] = {{30, 1, true}, {80, 1, true}, {80, 0, false}, {80, 2, false}, {0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Ref << "+" << c.Alt);
    EXPECT_EQ(Count(c.Ref, c.Alt)->IsLowQuality(50, 2), c.Low);
  }
  EXPECT_EQ(Count(0, 0)->AltFrequency(), 0.0);
  EXPECT_DOUBLE_EQ(Count(3, 1)->AltFrequency(), 0.25);

  TTumorSampleProfile profile;
  profile.Add(Count(10, 0));
  profile.Add(Count(10, 3));
  profile.Add(Count(1, 0));
  EXPECT_EQ(profile.AsAlignmentString(), "ATA");
  EXPECT_TRUE(profile.GetObservedAltFreqs(true, 1000, 2).empty());
  EXPECT_EQ(profile.GetObservedAltFreqs(true, 5, 2).size(), 2u);
  EXPECT_EQ(profile.GetObservedAltFreqs(false, 1000, 2).size(), 3u);
  try {
    profile.GetReadCount(3);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid index for read count access");
  }
}

TEST(TumourReadCounts, TextFormsReparseToTheSameCounts) {
  TTumorSampleProfileList list;
  for (const char* name : {"T1", "T2"}) {
    auto p = std::make_unique<TTumorSampleProfile>();
    p->SetName(name);
    list.Add(std::move(p));
  }
  list.GetTumorSampleProfile(0).Add(Count(12, 3));
  list.GetTumorSampleProfile(1).Add(Count(7, 1));
  list.GetTumorSampleProfile(0).Add(Count(12345, 1));
  list.GetTumorSampleProfile(1).Add(Count(7, 1));
  EXPECT_EQ(list.AsTextHeader(), "T1:ref\tT1:alt\tT2:ref\tT2:alt");
  EXPECT_EQ(list.AsText(), "T1:ref\tT1:alt\tT2:ref\tT2:alt\n  12\t   3\t   7\t   1\n12345\t   1\t   7\t   1");
  // 3/15 = 20%, 1/8 = 12.5% -> 12% (ties to even).
  EXPECT_EQ(list.AsProportionsText(), "T1\tT2\n20%\t12%\n 0%\t12%");

  test::TTempDir dir;
  std::ofstream(dir / "rc.txt") << list.AsText();
  TDefaultCloneDataParser parser;
  parser.SetInputDataFile(dir / "rc.txt");
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  const auto back = parser.GetTumorSampleProfiles();
  EXPECT_EQ(back->AsText(), list.AsText());

  TTumorSampleProfileList withIds;
  auto p = std::make_unique<TTumorSampleProfile>();
  p->SetName("T1");
  p->Add(Count(12, 3, "snv7"));
  withIds.Add(std::move(p));
  EXPECT_EQ(withIds.AsText(), "ID\tT1:ref\tT1:alt\nsnv7\t  12\t   3");
  EXPECT_THROW(TTumorSampleProfileList().AsText(), std::exception);
}

TEST(TumourReadCounts, CopiesKeepChromosomePositionAndAlleles) {
  TReadCount source;
  source.SetChr("chr7");
  source.SetPosition(812);
  source.SetWild('C');
  source.SetMut('T');
  source.Id = "s1";
  source.RefCount = 4;
  source.AltCount = 2;
  TReadCount copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Chr, "chr7");
  EXPECT_EQ(copy.Position, 812);
  EXPECT_EQ(copy.Wild, 'C');
  EXPECT_EQ(copy.Mut, 'T');
  EXPECT_EQ(copy.Id, "s1");
}

TEST(TumourCellFractions, TextOfAnEmptyAndAFilledList) {
  TCancerCellFractionList list;
  EXPECT_EQ(list.AsStringList(), std::vector<std::string>{"ECM1\tECM2\tECPT"});
  auto f = std::make_unique<TCancerCellFraction>();
  f->SetEcm1(0.91);
  f->SetEcm2(0.45);
  list.Add(std::move(f));
  EXPECT_EQ(list.AsText(), "ECM1\tECM2\tECPT\n0.9100\t0.4500\t0.0000\n");
}

TTumorCloneFrequenciesList TwoTumours() {
  TTumorCloneFrequenciesList list;
  const double freqs[2][2] = {{0.5, 0.25}, {0, 1}};
  for (int32_t t = 0; t < 2; ++t) {
    auto item = std::make_unique<TTumorCloneFrequencies>();
    item->SetTumorName("T" + std::to_string(t + 1));
    item->SetNumClones(2);
    for (int32_t c = 0; c < 2; ++c)
      item->SetCloneFrequency(c, {"C" + std::to_string(c + 1), freqs[t][c], t == 1 ? "0.046" : ""});
    list.Add(std::move(item));
  }
  return list;
}

TEST(TumourCloneFrequencies, TextFormsAndLookups) {
  const TTumorCloneFrequenciesList list = TwoTumours();
  EXPECT_EQ(list.AsStringList(),
            (std::vector<std::string>{"TumorName\tC1\tC2", "T1\t0.50000\t0.25000", "T2\t0.00000\t1.00000"}));
  EXPECT_EQ(list.AsStringListInverted(),
            (std::vector<std::string>{"  \tT1\tT2", "C1\t0.50000\t0.00000", "C2\t0.25000\t1.00000"}));
  EXPECT_EQ(list.GetCloneFrequency(5, 0), -1.0);
  EXPECT_EQ(list.GetCloneFrequency(0, 2), -1.0);
  EXPECT_EQ(list.GetCloneName(2), "");

  TTumorCloneFrequencies fresh;
  fresh.SetNumClones(3);
  EXPECT_EQ(fresh.GetCloneFrequency(2).CloneName, "2");
  EXPECT_EQ(fresh.GetCloneFrequency(2).Frequency, -1.0);

  TTumorCloneFrequenciesList names;
  for (const char* n : {"T1", "T22", "T33"}) {
    auto item = std::make_unique<TTumorCloneFrequencies>();
    item->SetTumorName(n);
    names.Add(std::move(item));
  }
  EXPECT_EQ(names.LongestTumorName(), "T22");

  // The text form reparses to the same frequencies.
  test::TTempDir dir;
  std::ofstream(dir / "f.txt") << ReplaceTumorName(list.AsText());
  TCloneFrequencyParser parser;
  parser.SetInputDataFile(dir / "f.txt");
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  EXPECT_EQ(parser.GetCloneFrequenciesList()->AsText(), list.AsText());
}

TEST(TumourCloneFrequencies, AlleleFrequencyView) {
  const TCloneAlleleFreqData data = TwoTumours().GetAlleleFreqData();
  ASSERT_EQ(data.Pops.size(), 2u);
  EXPECT_EQ(data.Pops[1]->GetName(), "T2");
  EXPECT_TRUE(data.Pops[1]->IsUsed);
  ASSERT_EQ(data.Locus.size(), 1u);
  EXPECT_EQ(data.Locus[0]->GetAlleleName(1), "C2");
  ASSERT_EQ(data.Freqs.size(), 2u);
  EXPECT_EQ(data.Freqs[0]->Freqs, (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(data.Freqs[1]->PValues[0], "0.046");
  EXPECT_EQ(data.Freqs[1]->NChr, 1.0);
  EXPECT_TRUE(TTumorCloneFrequenciesList().GetAlleleFreqData().Pops.empty());
}

TEST(TumivarOptions, SettersCheckTheirRanges) {
  TTumivarOptions o;
  o.SetCommand("SNV");
  EXPECT_EQ(o.Command, "SNV");
  EXPECT_THROW(o.SetCommand("fasta"), std::exception);
  EXPECT_EQ(o.Command, "SNV");
  o.SetBinomialCutoff(1.0);
  o.SetErrorRate(0.0);
  for (double bad : {1.01, -0.01}) {
    EXPECT_THROW(o.SetBinomialCutoff(bad), std::exception);
    EXPECT_THROW(o.SetErrorRate(bad), std::exception);
  }
  EXPECT_EQ(o.BinomialCutoff, 1.0);
}

TEST(TumivarOptions, OptionsFileRoundTripAndBadFiles) {
  EXPECT_EQ(TTumivarOptions().GetIniFile(),
            (std::vector<std::string>{"; Please do not edit this file. It must be generated using ZOVA in prototype mode.",
                                      "[parameters]", "BinoNum=50", "BinoCutoff=0.95", "ErrorRate=0.01",
                                      "FreqCutoff=0.02", "TotalReadCountCutoff=50.00", "MutantReadCountCutoff=2.00",
                                      "ReadCoverage=100.00", "", "[options]", "OptionA=On", "OptionB=5,3,On",
                                      "OptionC=On,5", "OptionD=On,3", "OptionE=On", "OptionF=On", "OptionG=On",
                                      "OptionH=On"}));
  test::TTempDir dir;
  TTumivarOptions saved;
  saved.SetNumBinomialReps(7);
  saved.SetBinomialCutoff(0.9);
  saved.SetFrequencyCutoff(0.05);
  saved.OptionB = "4,2,Off";
  saved.OptionH = "Off";
  ASSERT_TRUE(saved.SaveToFile(dir / "o.ini"));
  TTumivarOptions loaded;
  loaded.SetCommand("ccf");
  ASSERT_TRUE(loaded.LoadFromFile(dir / "o.ini"));
  EXPECT_EQ(loaded.GetIniFile(), saved.GetIniFile());
  EXPECT_EQ(loaded.Command, "ccf");

  const std::string good = "[parameters]\nBinoNum=50\nBinoCutoff=0.95\nErrorRate=0.01\nFreqCutoff=0.02\n"
                           "TotalReadCountCutoff=50\nMutantReadCountCutoff=2\nReadCoverage=100\n[options]\n"
                           "OptionA=On\nOptionB=5,3,On\nOptionC=On,5\nOptionD=On,3\nOptionE=On\nOptionF=On\n"
                           "OptionG=On\nOptionH=On\n";
  struct {
    std::string From, To;
    const char* Message;
  } cases[] = {
      {"BinoCutoff=0.95", "BinoCutoff=", "missing value of option BinoCutoff"},
      {"BinoCutoff=0.95", "BinoCutoff=7", "Binomial cutoff must be a value between 0.0 and 1.0"},
      {"ErrorRate=0.01", "ErrorRate=abc", "invalid number \"abc\" for option ErrorRate"},
      {"OptionH=On", "OptionH=On\nOptionX=On", "unknown option \"OptionX\" at line 18"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.To);
    std::string text = good;
    text.replace(text.find(c.From), c.From.size(), c.To);
    std::ofstream(dir / "bad.ini") << text;
    TTumivarOptions o;
    o.SetNumBinomialReps(3);
    std::string msg;
    EXPECT_FALSE(o.LoadFromFile(dir / "bad.ini", &msg));
    EXPECT_EQ(msg, c.Message);
    EXPECT_EQ(o.NumBinomialReps, 3);  // nothing changed
  }
  EXPECT_FALSE(TTumivarOptions().LoadFromFile(dir / "none.ini"));
}

// Saving over an options file puts a complete new file in its place rather
// than cutting the old one open: another name for the old file still reads
// the old options, and a save that fails leaves the old file as it was.
TEST(TumivarOptions, SavingReplacesTheOldFileWhole) {
  test::TTempDir dir;
  const std::string path = dir / "tumivar_options.ini";
  TTumivarOptions first;
  first.SetNumBinomialReps(11);
  ASSERT_TRUE(first.SaveToFile(path));
  std::filesystem::create_hard_link(path, dir / "old.ini");
  TTumivarOptions second;
  second.SetNumBinomialReps(22);
  ASSERT_TRUE(second.SaveToFile(path));
  TTumivarOptions old, now;
  ASSERT_TRUE(old.LoadFromFile(dir / "old.ini"));
  ASSERT_TRUE(now.LoadFromFile(path));
  EXPECT_EQ(old.NumBinomialReps, 11);
  EXPECT_EQ(now.NumBinomialReps, 22);

  // A folder of that name cannot be written over.
  std::filesystem::create_directory(dir / "taken.ini");
  EXPECT_THROW(second.SaveToFile(dir / "taken.ini"), std::exception);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.ini"));
  EXPECT_EQ(std::filesystem::directory_iterator(dir / "taken.ini"), std::filesystem::directory_iterator());
}

}  // namespace
}  // namespace zova
