// Aligning without the window: the aligned sequences reach the caller (not
// dropped) on the main thread, codons go through translation, failures come
// with MUSCLE's log and leave the loaded data alone; loading, MUSCLE's
// option lines and the usage record of its options.
#include "alignment/d_align.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "alignment/align_command.h"
#include "alignment/clustal/clustal_settings.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_launchers.h"
#include "analysis/zao_file.h"
#include "links/aligner_option_defs.h"
#include "links/options_grid_model.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "analysis/process_pack.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "links/muscle_link.h"
#include "platform/pumped_main_thread.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Drives aligning from loaded sequences to the finished result, with a shell script in MUSCLE's
// place wherever a test must control what the program writes. A typical test loads sequences into
// the one shared set that D_Align() returns, fills a TProcessPack and calls Run, which pumps the
// fixture's main thread until the callback has filled a TResult. The loaded set, the program path
// and the current main thread outlive a single test, so TearDown puts all three back. The command
// test waits for D_Align() to become null instead, and the last two suites call loading and option
// code directly, without a pump.
std::unique_ptr<TSequenceList> Seqs(const std::vector<std::pair<std::string, std::string>>& Rows, bool IsDNA = true) {
  auto list = std::make_unique<TSequenceList>();
  list->IsDNA = IsDNA;
  for (const auto& [name, text] : Rows) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = name;
    s->SetSeqData(text);
    list->Add(std::move(s));
  }
  return list;
}

// What the callback delivered. Done is kept apart from Aligned because a failed run calls back
// too, with a null list and its text in Error; Done still false means that no callback came at
// all.
struct TResult {
  bool Done = false;
  bool OnMainThread = false;
  std::unique_ptr<TSequenceList> Aligned;
  std::string Error;
  TStringList Warnings;
};

class AlignWithoutWindow : public ::testing::Test {
 protected:
  // SetMainThread hands back the one it replaces, which TearDown needs in order to restore it.
  void SetUp() override { FPrevious = SetMainThread(&FPump); }
  void TearDown() override {
    FreeAlignmentData();
    // A path into this test's FDir must not carry over to the next test, which may look for the
    // installed program.
    MuscleProgram() = "muscle";
    SetMainThread(FPrevious);
  }
  // Writes Body as an executable script and makes it the MUSCLE program for this test. Body sees
  // the aligner's own command line, so it can use arguments such as $4 and $6.
  void StandIn(const std::string& Body) {
    MuscleProgram() = FDir / "muscle";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // and no longer open for writing when it is started.
    std::ofstream(MuscleProgram()) << "#!/bin/sh\n" << Body;
    // A file made by ofstream has no execute permission, and without it the script could not be
    // run.
    fs::permissions(MuscleProgram(), fs::perms::owner_all);
  }
  // Runs AlignSequences and pumps the main thread until Done arrived.
  TResult Run(TProcessPack& Pack) {
    TResult r;
    const auto mainId = std::this_thread::get_id();
    // The callback writes into r by reference, so r has to stay in scope while the loop below
    // pumps.
    AlignSequences(Pack, [&](std::unique_ptr<TSequenceList> A, const std::string& E, const TStringList& W) {
      r.Done = true;
      r.OnMainThread = std::this_thread::get_id() == mainId;
      r.Aligned = std::move(A);
      r.Error = E;
      r.Warnings = W;
    });
    // At most 2000 waits of 10 ms, about 20 seconds, so a callback that never comes ends in a
    // failed check on Done and not in a hang.
    for (int i = 0; i < 2000 && !r.Done; ++i) {
      FPump.WaitForWork(std::chrono::milliseconds(10));
      FPump.Pump();
    }
    return r;
  }
  static void MusclePack(TProcessPack& pack, bool Coding = false) {
    pack.AddProcessType(ppAlign);
    pack.AddProcessType(ppMuscle);
    pack.Settings.Add("datatype=snNucleotide");
    pack.Settings.Add(std::string("containsCodingNuc=") + (Coding ? "True" : "False"));
  }
  TPumpedMainThread FPump;
  IMainThread* FPrevious = nullptr;
  test::TTempDir FDir;
};

TEST_F(AlignWithoutWindow, TheResultReachesTheCallerOnTheMainThread) {
  // The script writes the alignment to its fourth argument and the log to its sixth. It puts TX1
  // before TX0 on purpose: the checks below want Homo (TX0) first and Pan (TX1) second with AC-GT,
  // so both the input order and the real names must be restored from the TX numbers.
  StandIn("printf '>TX1\\nAC-GT\\n>TX0\\nACAGT\\n' > \"$4\"\nprintf 'Finished\\n' > \"$6\"\n");
  LoadAlignmentDataFromSequences(Seqs({{"Homo", "ACAGT"}, {"Pan", "ACGT"}}));
  TProcessPack pack;
  MusclePack(pack);
  TResult r = Run(pack);
  ASSERT_TRUE(r.Done);
  EXPECT_TRUE(r.OnMainThread);
  ASSERT_NE(r.Aligned, nullptr) << r.Error;
  EXPECT_EQ((*r.Aligned)[0]->SeqName, "Homo");
  EXPECT_EQ((*r.Aligned)[1]->GetSeqData(), "AC-GT");
  // Outside a workflow the loaded data go once the caller has the result.
  EXPECT_EQ(D_Align(), nullptr);
}

TEST_F(AlignWithoutWindow, FailuresCarryTheLogAndAWorkflowKeepsItsData) {
  // Writes only a log and exits with 1, leaving no alignment file. The text "bad input" exists
  // nowhere but in that log, so finding it in the error shows that the log was carried along.
  StandIn("printf 'Started\\n---Fatal error---\\nbad input\\n' > \"$6\"\nexit 1\n");
  LoadAlignmentDataFromSequences(Seqs({{"a", "ACGT"}, {"b", "ACG"}}));
  TProcessPack pack;
  MusclePack(pack);
  pack.IsWorkflowPack = true;
  TResult r = Run(pack);
  ASSERT_TRUE(r.Done);
  EXPECT_EQ(r.Aligned, nullptr);
  EXPECT_NE(r.Error.find("Fatal Exception"), std::string::npos) << r.Error;
  EXPECT_NE(r.Error.find("bad input"), std::string::npos) << r.Error;
  ASSERT_NE(D_Align(), nullptr);
  // Still ACG, without gaps: the failed run did not touch the loaded sequence.
  EXPECT_EQ((*D_Align()->Sequences())[1]->GetSeqData(), "ACG");
  // Refusals before a run.
  FreeAlignmentData();
  EXPECT_THROW(AlignSequences(pack, {}), std::exception);
  // A refusal is thrown by the call itself and not passed to the callback, which is why an empty
  // one will do here.
  LoadAlignmentDataFromSequences(Seqs({{"a", "ACGT"}}));
  try {
    AlignSequences(pack, {});
    ADD_FAILURE() << "one sequence was aligned";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), MsgTooFewForAlignment);
  }
}

// The query placement roads: the query against each loaded sequence, as
// pairs (query, sequence i) aligned with each other; the query lacks the
// AAA of the references, so each pair needs that gap, and only there.
TEST_F(AlignWithoutWindow, PlacementRoadsPairTheQueryWithEachReference) {
  const std::vector<std::pair<std::string, std::string>> refs = {
      {"r1", "ATGCCGAAATTGGCACGTACCTGA"}, {"r2", "ATGCCGAAATTGGCACCTACCTGA"}, {"r3", "ATGCCGAAATTAGCACGTACGTGA"}};
  // The references have 24 bases and the query 21: it is r1 without the AAA at positions 6 to 8,
  // counted from 0.
  const std::string query = "ATGCCGTTGGCACGTACCTGA";
  TStrellAnalysisInfo info;
  info.StrellTargetName = "q";
  info.StrellTargetSequence = query;
  TProcessPack pack;
  pack.AddProcessType(ppMuscle);
  info.SetMyProcessPack(&pack);
  std::string missing;
  const bool muscle = !FindMuscleProgram(missing).empty();
  // Roads 0 and 1 start MUSCLE, pairwise and by profile; road 2 is ClustalW, which needs no
  // installed program, so at least one road is tested everywhere.
  for (int road = 0; road < 3; ++road) {
    if (road < 2 && !muscle) continue;  // MUSCLE roads need muscle installed
    TD_Align aligner;
    aligner.SetSequences(Seqs(refs));
    std::unique_ptr<TSequenceList> pairs = road == 0   ? aligner.MuscleAlignPairwiseExecute(pack, false, true, info)
                                           : road == 1 ? aligner.MuscleAlignProfileExecute(pack, false, true, info)
                                                       : aligner.ClustalWAlignPairwiseExecute(info);
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->Count(), 6) << road;
    for (int32_t i = 0; i < 3; ++i) {
      // The six rows alternate query and reference: for i = 2 the query is row 4 and r3 is row 5.
      const TSequence& q = *(*pairs)[2 * i];
      const TSequence& r = *(*pairs)[2 * i + 1];
      EXPECT_EQ(q.SeqName, "q");
      EXPECT_EQ(r.SeqName, refs[static_cast<size_t>(i)].first);
      std::string qs = q.GetSeqData(), rs = r.GetSeqData();
      EXPECT_EQ(rs, refs[static_cast<size_t>(i)].second) << road;
      // Cutting columns 6 to 8 out of the 24 must give back the 21 query bases; with the next
      // check, that leaves ATGCCG---TTGG... as the only accepted placement.
      EXPECT_EQ(qs.substr(0, 6) + qs.substr(9), query) << road;
      EXPECT_EQ(qs.substr(6, 3), "---") << road << " " << qs;
    }
    // The loaded references stay as they were.
    EXPECT_EQ((*aligner.Sequences())[0]->GetSeqData(), refs[0].second);
  }
}

TEST_F(AlignWithoutWindow, RealMuscleAlignsCodonsThroughTheirTranslation) {
  std::string missing;
  if (FindMuscleProgram(missing).empty()) GTEST_SKIP() << "muscle not installed";
  auto seqs = Seqs({{"a", "ATGAAACCCGGGTTT"}, {"b", "ATGCCCGGGTTT"}, {"c", "ATGAAACCCGGGTTTAAA"}});
  // The genetic code travels with the sequences here, since MusclePack puts none in the settings;
  // the ClustalW test passes it as GeneticCodeTable.
  seqs->CodeTable = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
  LoadAlignmentDataFromSequences(std::move(seqs));
  TProcessPack pack;
  MusclePack(pack, true);
  TResult r = Run(pack);
  ASSERT_NE(r.Aligned, nullptr) << r.Error;
  EXPECT_TRUE(r.Aligned->IsDNA);
  EXPECT_EQ((*r.Aligned)[1]->GetSeqData().substr(0, 15), "ATG---CCCGGGTTT");
  // The inputs translate to MKPGF, MPGF and MKPGFK. The longest has 6 residues, so every row comes
  // back as 6 codons, 18 bases, with gaps in whole codons.
  for (int32_t i = 0; i < r.Aligned->Count(); ++i) EXPECT_EQ((*r.Aligned)[i]->GetSeqData().size(), 18u);
}

TEST_F(AlignWithoutWindow, ClustalWAlignsWithThePacksSettingsAndRefusesBadNumbers) {
  LoadAlignmentDataFromSequences(Seqs({{"a", "ATGAAACCCGGGTTT"}, {"b", "ATGCCCGGGTTT"}, {"c", "ATGAAACCCGGGTTTAAA"}}));
  TProcessPack pack;
  pack.AddProcessType(ppAlign);
  pack.AddProcessType(ppClustalW);
  pack.Settings.Add("DataType=cDNA");
  pack.Settings.Add("containsCodingNuc=True");
  pack.Settings.Add("GeneticCodeTable=FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG");
  pack.Settings.Add("ProteinPWGapOpeningPenalty=10.0");
  TResult r = Run(pack);
  ASSERT_TRUE(r.Done);
  EXPECT_TRUE(r.OnMainThread);
  ASSERT_NE(r.Aligned, nullptr) << r.Error;
  // By codons: b's missing AAA is one gap codon.
  EXPECT_EQ((*r.Aligned)[1]->GetSeqData().substr(0, 15), "ATG---CCCGGGTTT");
  EXPECT_EQ(D_Align(), nullptr);

  TClustalSettings s;
  bool isDNA = false, coding = false;
  TProcessPack bad;
  bad.Settings.Add("DataType=DNA");
  bad.Settings.Add("DNAPWGapOpeningPenalty=fifteen");
  try {
    // Reads the settings alone, with nothing loaded and no run started. The message has to name
    // both the setting and the text that was refused.
    SetupClustalParameters(bad, s, isDNA, coding);
    ADD_FAILURE() << "a word was read as a number";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "The ClustalW setting DNAPWGapOpeningPenalty is not a number: fifteen");
  }
  TProcessPack dna;
  dna.Settings.Add("DataType=DNA");
  dna.Settings.Add("DNAWeightMatrix=ClustalW (1.6)");
  dna.Settings.Add("KeepPredefinedGaps=1");
  SetupClustalParameters(dna, s, isDNA, coding);
  EXPECT_TRUE(isDNA);
  EXPECT_EQ(s.DNAMatrix, TDNAMatrix::clustalw);
  // The setting and the field have opposite senses: keeping predefined gaps means not resetting
  // them.
  EXPECT_FALSE(s.ResetGaps);
}

// The command road: a pack read from an options file as the prototyper
// writes it (ClustalW, DNA) aligns the loaded data without the window and
// the result goes where the user says; refusals only say why.
TEST_F(AlignWithoutWindow, AnOptionsFilePackAlignsWithoutTheWindowAndSavesWhereTheUserSays) {
  TOptionsGridModel grid;
  std::string msg;
  ASSERT_TRUE(grid.LoadJSONText(AlignerDefinitionJSON(TAppOptionsProgram::Clustal, TAlignerDataKind::DNA).dump(),
                                snNucleotide, msg))
      << msg;
  // Only the process types are set by hand here. They go into the lines along with the grid's
  // settings, and the pack that is run starts empty and gets everything from parsing those lines.
  TProcessPack written;
  written.AddProcessType(ppAlign);
  written.AddProcessType(ppClustalW);
  TStringList lines;
  ASSERT_TRUE(grid.GetZaoStrings(lines, written));
  TProcessPack pack;
  bool coding = true;
  ASSERT_TRUE(ParseAnalysisPreferencesStrings(lines, pack, coding));
  InstallAlignLauncher();
  EXPECT_TRUE(HasLauncher(alAlignSequences));

  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a", "ACGTTGCAACGT"}, {"b", "ACGTGCAACGT"}, {"c", "ACGTTGCAACGTT"}};
  LoadAlignmentDataFromSequences(Seqs(rows));
  const std::string out = FDir / "aligned.fas";
  // The answer is queued before the command runs, so that the save dialog finds it when the result
  // arrives.
  files.PushAnswer(out);
  ProcessAlignCommand(pack);
  // The command takes no callback, so the release of the loaded data serves as the sign that it
  // has finished.
  for (int i = 0; i < 2000 && D_Align(); ++i) {
    FPump.WaitForWork(std::chrono::milliseconds(10));
    FPump.Pump();
  }
  ASSERT_EQ(D_Align(), nullptr);
  EXPECT_TRUE(dialogs.Shown().empty()) << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0].Msg);
  ASSERT_EQ(files.Calls().size(), 1u);
  EXPECT_EQ(files.Calls()[0].Options.Title, AlignCommandSaveTitle);
  // Read back: the rows in order, of one length, the given residues.
  std::ifstream in(out);
  std::vector<std::pair<std::string, std::string>> back;
  // Lines after a header are joined, so the check does not depend on how the writer wraps long
  // rows.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '>')
      back.push_back({line.substr(1), ""});
    else if (!back.empty())
      back.back().second += line;
  }
  ASSERT_EQ(back.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(back[i].first, rows[i].first);
    EXPECT_EQ(back[i].second.size(), back[0].second.size());
    std::string residues = back[i].second;
    // With the gaps removed, each row must equal its input: aligning may insert gaps but not
    // change, drop or reorder residues.
    std::erase(residues, '-');
    EXPECT_EQ(residues, rows[i].second);
  }

  // Nothing loaded and no active data; one sequence: a message, no file asked.
  ProcessAlignCommand(pack);
  LoadAlignmentDataFromSequences(Seqs({{"a", "ACGT"}}));
  ProcessAlignCommand(pack);
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, MsgLoadDataForAlignment);
  EXPECT_EQ(dialogs.Shown()[1].Msg, MsgTooFewForAlignment);
  // The single sequence is released along with the refusal, so it cannot block a later load.
  EXPECT_EQ(D_Align(), nullptr);
  // Still the one call from the successful run: neither refusal got as far as asking for a file.
  EXPECT_EQ(files.Calls().size(), 1u);
}

TEST(AlignWithoutWindowFiles, SessionFilesAreRefusedAndFastaIsRead) {
  test::TTempDir dir;
  EXPECT_THROW(LoadAlignmentDataFromFile(dir / "a.ZASX", snNucleotide), std::exception);
  EXPECT_EQ(D_Align(), nullptr);
  const std::string fasta = dir / "a.fas";
  std::ofstream(fasta) << ">x\nACGT\n>y\nAC-T\n";
  LoadAlignmentDataFromFile(fasta, snNucleotide);
  ASSERT_NE(D_Align(), nullptr);
  EXPECT_EQ(D_Align()->Sequences()->Count(), 2);
  // A second load keeps the first data.
  std::ofstream(dir / "b.fas") << ">z\nAAAA\n";
  LoadAlignmentDataFromFile(dir / "b.fas", snNucleotide);
  // Replacing the data would give 1 here and appending would give 3.
  EXPECT_EQ(D_Align()->Sequences()->Count(), 2);
  // There is no fixture to clean up in this suite, and data left loaded would make the next load
  // in the process keep the old set.
  FreeAlignmentData();
}

TEST(AlignWithoutWindowOptions, SettingsRowsBecomeMuscleLinesAndTheRecordSkipsTheLog) {
  TStringList settings{"Max Iterations=8", "Gap Open=-2.5", "Unrelated=1", "Min Diag Length (lambda)=24"};
  TStringList options;
  AddMuscleUserOptions(options, settings);
  // The options come in the function's own order, not that of the settings: gap open is first
  // although Max Iterations was given first. The unknown row is dropped.
  EXPECT_EQ(options.ToVector(), (std::vector<std::string>{"-gapopen=-2.5", "-maxiters=8", "-diaglength=24"}));
  // The clustering rows under the options grid's names and under the settings'
  // own carry MUSCLE's words, not the grid's texts, which MUSCLE 3 refuses.
  TStringList grid{"Cluster Method (Iterations 1,2)=UPGMB", "Cluster Method (Other Iterations)=Neighbor Joining"};
  TStringList fromGrid;
  AddMuscleUserOptions(fromGrid, grid);
  // The words are lowercased and lose their space: Neighbor Joining becomes neighborjoining.
  EXPECT_EQ(fromGrid.ToVector(), (std::vector<std::string>{"-cluster1=upgmb", "-cluster2=neighborjoining"}));
  TStringList own{"Clustering Method (Iteration 1,2)=UPGMA", "Clustering Method (Other Iterations)=upgmb"};
  TStringList fromOwn;
  AddMuscleUserOptions(fromOwn, own);
  EXPECT_EQ(fromOwn.ToVector(), (std::vector<std::string>{"-cluster1=upgma", "-cluster2=upgmb"}));
  const auto json = MuscleOptionsToJSON(TStringList{"-maxiters=16", "-log=x"});
  // The leading dash is removed, the value stays a string, and the log path is left out.
  EXPECT_EQ(json.dump(), R"({"Analysis":"Sequence Alignment","Statistical Method":"MUSCLE","maxiters":"16"})");
}

}  // namespace
}  // namespace zova
