// The taxa an analysis descriptor keeps are its own. After another data file
// is opened, or the data are closed, the descriptor, and a copy made from it
// afterwards, still read their taxa: names, groups, species, outgroup marks,
// sequences and distance rows. Under AddressSanitizer any read of the freed
// data set is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/process_pack.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "platform/recording_dialogs.h"
#include "test_seed.h"

namespace zova {
namespace {

// Four taxa, the first in the outgroup. Every name, group, species and
// character carries Tag, so the taxa of another file differ in every field
// but their number and sizes.
struct TTaxonRow {
  std::string Name, Group, Species, Sequence;
};

std::vector<TTaxonRow> Rows(char Tag) {
  const std::string t(1, Tag);
  return {{t + "_taxon0", "outgroup", t + "_species0", std::string(6, 'A') + t},
          {t + "_taxon1", t + "_gp1", t + "_species1", std::string(6, 'C') + t},
          {t + "_taxon2", t + "_gp1", t + "_species2", std::string(6, 'G') + t},
          {t + "_taxon3", t + "_gp2", t + "_species3", std::string(6, 'T') + t}};
}

void OpenSequences(char Tag, bool Coding = false) {
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsNuc(true);
  d->SetIsCoding(Coding);
  for (const TTaxonRow& r : Rows(Tag)) d->AddTaxon(r.Name, r.Sequence, r.Group)->SetSpName(r.Species);
  SetActiveSeqData(std::move(d));
}

// Distance from taxon i to taxon j: 10 * i + j (Tag 'a'), or 100 more.
double Distance(char Tag, int32_t I, int32_t J) { return (Tag == 'a' ? 0 : 100) + 10 * I + J; }

void OpenDistances(char Tag) {
  auto d = std::make_unique<TD_InputDistdata>();
  int32_t i = 0;
  for (const TTaxonRow& r : Rows(Tag)) {
    PArrayOfDouble row;
    for (int32_t j = 0; j < 4; ++j) row.push_back(i == j ? 0.0 : Distance(Tag, i, j));
    d->AddTaxon(r.Name, std::move(row), r.Group)->SetSpName(r.Species);
    ++i;
  }
  SetActiveDistData(std::move(d));
}

// What a window reads of its descriptor's taxa, one line per field.
std::vector<std::string> TaxaAsRead(const TAnalysisInfo& Info, bool Distances) {
  std::string names, groups, species, outgroup, data;
  for (const TOtuInfo* t : Info.MyUsedOtuInfos) {
    names += t->GetName() + ' ';
    groups += t->GetGpName() + ' ';
    outgroup += t->IsOutgroupMember ? '1' : '0';
    if (Distances) {
      for (int32_t j = 0; j < 4; ++j) data += std::to_string(static_cast<int>(t->GetDistRow()[j])) + ',';
      data += ' ';
    }
  }
  species = Info.AllSpeciesNamesToStringList().CommaText();
  if (!Distances) data = Info.SequencesToStringList().CommaText();
  return {names, groups, species, outgroup, data};
}

std::vector<std::string> Expected(bool Distances) {
  std::string data;
  if (Distances) {
    for (int32_t i = 0; i < 4; ++i) {
      for (int32_t j = 0; j < 4; ++j) data += std::to_string(i == j ? 0 : static_cast<int>(Distance('a', i, j))) + ',';
      data += ' ';
    }
  } else {
    data = "AAAAAAa,CCCCCCa,GGGGGGa,TTTTTTa";
  }
  return {"a_taxon0 a_taxon1 a_taxon2 a_taxon3 ", "outgroup a_gp1 a_gp1 a_gp2 ",
          "a_species0,a_species1,a_species2,a_species3", "1000", data};
}

TEST(AnalysisTaxaLifetime, ADescriptorReadsItsOwnTaxaAfterItsDataAreReplacedOrClosed) {
  TScopedRecordingDialogs dialogs;
  for (const bool distances : {false, true}) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(distances ? "distance" : "sequence") + " data, then " +
                   (closed ? "closed" : "another file opened"));
      if (distances)
        OpenDistances('a');
      else
        OpenSequences('a');
      TAnalysisInfo info;
      info.SetupUsedOtuInfos(dtdoNJTree);
      ASSERT_EQ(info.NoOfSeqs, 4);
      EXPECT_EQ(TaxaAsRead(info, distances), Expected(distances));

      if (closed) {
        FreeActiveSeqData();
        FreeActiveDistData();
      } else if (distances) {
        OpenDistances('b');
      } else {
        OpenSequences('b');
      }
      EXPECT_EQ(TaxaAsRead(info, distances), Expected(distances));
      EXPECT_EQ(info.GetOutgroupMembers(), (TBoolArray{1, 0, 0, 0}));
      EXPECT_EQ(info.MyGpNames().CommaText(), "a_taxon0=outgroup,a_taxon1=a_gp1,a_taxon2=a_gp1,a_taxon3=a_gp2");
      // A copy made now (a second window, a session) has the same taxa.
      TAnalysisInfo copy;
      copy.Assign(info);
      EXPECT_EQ(TaxaAsRead(copy, distances), Expected(distances));
      // Taxa removed from the analysis (no data, pruned by a user tree) go from it alone.
      info.DeleteUsedOtuInfo(1);
      ASSERT_EQ(info.MyUsedOtuInfos.size(), 3u);
      EXPECT_EQ(info.MyUsedOtuInfos[1]->GetName(), "a_taxon2");
      EXPECT_EQ(copy.MyUsedOtuInfos.size(), 4u);
      FreeActiveSeqData();
      FreeActiveDistData();
    }
  }
}

// The caption of a result says whether its sequences were protein-coding (and
// which codon positions were used): that is the run's data, not the file
// opened afterwards, and a copy of the descriptor says the same.
TEST(AnalysisTaxaLifetime, ADescriptorKeepsWhetherItsDataWereCodingAfterAnotherFileIsOpened) {
  TScopedRecordingDialogs dialogs;
  for (const bool coding : {true, false}) {
    SCOPED_TRACE(coding ? "coding data, then non-coding" : "non-coding data, then coding");
    OpenSequences('a', coding);
    TAnalysisInfo info;
    info.SetupUsedOtuInfos(dtdoNJTree);
    info.SubsetOptions.Include(dsoUse1stPos);
    info.SubsetOptions.Include(dsoUse2ndPos);
    EXPECT_EQ(info.IsCoding(), coding);
    OpenSequences('b', !coding);
    EXPECT_EQ(info.IsCoding(), coding);
    EXPECT_EQ(info.CodonPositions(), coding ? "1st and 2nd" : "");
    TAnalysisInfo copy;
    copy.Assign(info);
    EXPECT_EQ(copy.IsCoding(), coding);
    FreeActiveSeqData();
    EXPECT_EQ(info.IsCoding(), coding);
  }
}

// What a run's worker asks its descriptor about its data (whether they are
// amino acids, whether they were protein-coding: captions, the little
// bootstraps, Tajima's tests and the likelihood search ask) is answered from
// what the descriptor took at its launch on the main thread, also without a
// distance pack or taxa, whatever data are open by then.
TEST(AnalysisTaxaLifetime, AWorkerAsksItsDescriptorNotTheOpenDataWhatItsDataWere) {
  TScopedRecordingDialogs dialogs;
  // A worker that reaches the open data stops a test program; here the
  // fault shows as the error the run would fail with.
  struct TFaultsFail {
    bool Was = StopAtProgramFaults.exchange(false);
    ~TFaultsFail() { StopAtProgramFaults = Was; }
  } faultsFail;
  struct TCase {
    const char* Name;
    bool CodingData;
    bool TakesTaxa;
    bool Amino;
    bool Coding;
  };
  const TCase cases[] = {
      {"coding data, taxa taken", true, true, true, true},
      {"coding data, no taxa taken", true, false, true, false},
      {"nucleotide data, taxa taken", false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenSequences('a', c.CodingData);
    TProcessPack pack;
    pack.AddProcessType(ppDistEst);
    pack.AddProcessType(ppPairTaxa);
    TAnalysisInfo info(dtdoPairwiseDist, &pack);
    ASSERT_EQ(info.HasDistPack(), false);
    if (c.TakesTaxa) info.SetupUsedOtuInfos(dtdoPairwiseDist);
    // The open data now say the opposite.
    OpenSequences('b', !c.CodingData);
    std::optional<bool> amino, coding;
    std::string error;
    std::thread worker([&] {
      try {
        amino = info.isAminoAcid();
        coding = info.IsCoding();
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
    worker.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(amino, c.Amino);
    EXPECT_EQ(coding, c.Coding);
    FreeActiveSeqData();
  }
}

// A run's worker reads its descriptor's names and characters while the main
// thread opens another file or closes the data at a random moment: the worker
// reads its own taxa throughout. Under ThreadSanitizer a race with the data
// set's freeing is reported, under AddressSanitizer a read of what it freed.
// ZOVA_TAXA_ROUNDS sets the number of rounds.
TEST(AnalysisTaxaLifetime, AWorkerReadsItsTaxaWhileTheDataAreReplacedAtAnyMoment) {
  TScopedRecordingDialogs dialogs;
  const char* asked = std::getenv("ZOVA_TAXA_ROUNDS");
  const int rounds = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 20;
  std::mt19937 rng(test::TestSeed());
  for (int round = 0; round < rounds; ++round) {
    const bool closed = rng() % 2 == 0;
    const int momentUs = static_cast<int>(rng() % 2000);
    SCOPED_TRACE("round " + std::to_string(round) + (closed ? ", closed" : ", another file") + " at " +
                 std::to_string(momentUs) + " us");
    OpenSequences('a');
    TAnalysisInfo info;
    info.SetupUsedOtuInfos(dtdoNJTree);
    ASSERT_EQ(info.NoOfSeqs, 4);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, wrong{0};
    std::thread worker([&] {
      while (!stop.load() || reads.load() < 50) {
        const std::vector<std::string> read = TaxaAsRead(info, false);
        if (read != Expected(false)) ++wrong;
        ++reads;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(momentUs));
    if (closed)
      FreeActiveSeqData();
    else
      OpenSequences('b');
    stop.store(true);
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
    FreeActiveSeqData();
  }
}

}  // namespace
}  // namespace zova
