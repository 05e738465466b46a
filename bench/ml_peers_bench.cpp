// One likelihood analysis per process, for timing the whole process next to
// IQ-TREE 2 on the same input, cores and thread count (ml_peers.sh runs both):
//
//   bench_ml_peers fit FASTA NWK MODEL THREADS       fixed-tree fit (IQ-TREE: -te NWK -m MODEL)
//   bench_ml_peers search FASTA MODEL THREADS LEVEL  NJ start tree, then the sweeps (1 nearest-
//                                                    neighbour interchanges, 3 fast rearrangements)
//   bench_ml_peers modeltest FASTA NWK THREADS       the 20 candidates both programs offer
//                                                    (JC K2P HKY TN GTR, each plain +I +G4 +I+G4)
//   bench_ml_peers bootstrap FASTA MODEL THREADS N   N bootstrap replicates, NJ start trees
//   bench_ml_peers simulate FOLDER [TAXA SITES STEM [SCALE]]
//                                                    writes gen200.fasta and gen200.nwk (or STEM.*,
//                                                    TAXA x SITES, HKY+G4 along a random tree whose
//                                                    branch lengths, 0.005 to 0.08, are times SCALE)
//   bench_ml_peers lbs FASTA MODEL THREADS [SPLITS [TRUE_NWK]]
//                                                    little bootstraps with the program's adaptive
//                                                    settings; SPLITS gets "split median-BCL% precision"
//                                                    per branch of the result; with the true tree, how
//                                                    many of its splits the result holds (LBS_LOG=1:
//                                                    the run log on standard error)
//   bench_ml_peers bootstrap FASTA MODEL THREADS N [SPLITS]
//                                                    SPLITS gets "split percent" of every split seen
//   bench_ml_peers halves FASTA NWK MODEL CPU CPU PASSES ROUNDS
//                                                    what splitting the pass over all lower tables in
//                                                    two costs on these two cores (Halves)
//
// MODEL is JC, K2P, HKY, TN or GTR with +I, +G4 or +I+G4 (data frequencies,
// IQ-TREE's default for these names). Prints the log likelihood and the
// seconds of the analysis itself on standard output (for the model test one
// line per candidate and the choice by BIC).

#include <fmt/format.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/ml_worker_pool.h"
#include "likelihood/tn93_model.h"
#include "likelihood_bench_data.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_fit_record.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/search_fixtures.h"
#include "quiet_progress.h"
#include "trees/splits.h"

namespace {

using namespace zova;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct TModelName {
  std::string Base;
  bool Invar = false;
  int32_t Rates = 1;
};

TModelName ParseModel(const std::string& Name) {
  TModelName m;
  m.Base = Name.substr(0, Name.find('+'));
  m.Invar = Name.find("+I") != std::string::npos;
  m.Rates = Name.find("+G4") != std::string::npos ? 4 : 1;
  return m;
}

std::unique_ptr<TGammaRateVariationModel> MakeModel(const TModelName& m) {
  if (m.Base == "JC") return std::make_unique<TJCModel>(0.0L, m.Invar, m.Rates);
  if (m.Base == "K2P") return std::make_unique<TK2Model>(0.0L, m.Invar, m.Rates);
  if (m.Base == "HKY") return std::make_unique<THKYModel>(0.0L, m.Invar, m.Rates);
  if (m.Base == "TN") return std::make_unique<TTN93Model>(0.0L, m.Invar, m.Rates);
  if (m.Base == "GTR") return std::make_unique<TGTRModel>(0.0L, m.Invar, m.Rates);
  // Amino acids, the model's own frequencies.
  if (m.Base == "JTT") return std::make_unique<TJTTModel>(0.0L, m.Invar, false, m.Rates);
  if (m.Base == "WAG") return std::make_unique<TWAGModel>(0.0L, m.Invar, false, m.Rates);
  if (m.Base == "LG") return std::make_unique<TLGModel>(0.0L, m.Invar, false, m.Rates);
  throw std::runtime_error("unknown model " + m.Base);
}

// A likelihood tree of the sequences under the named model on Threads
// threads, initialised (the model's parameters from the sequences).
struct TFitTree {
  std::unique_ptr<TGammaRateVariationModel> Model;
  std::unique_ptr<TMLTree> Tree;
};

TFitTree MakeFitTree(const TStringList& Seqs, const TTreeData& Tree, const std::string& ModelName, int32_t Threads) {
  TFitTree f{MakeModel(ParseModel(ModelName)), nullptr};
  f.Model->SetSetupThreads(Threads);
  f.Tree = std::make_unique<TMLTree>(Seqs, Tree, *f.Model);
  f.Tree->NoOfThreads = Threads;
  f.Tree->Initialize(true, true);
  return f;
}

int Fit(const std::string& Fasta, const std::string& Nwk, const std::string& ModelName, int32_t Threads) {
  bench::TBenchInput In = bench::ReadFastaFile(Fasta);
  In.Tree = bench::ReadNewickFile(Nwk, In.Names);
  const auto t0 = Clock::now();
  TFitTree f = MakeFitTree(In.Seqs, *In.Tree, ModelName, Threads);
  f.Tree->Optimize(nullptr, "", true);
  std::printf("fit %s threads=%d lnL=%.6f seconds=%.3f\n", ModelName.c_str(), Threads,
              static_cast<double>(f.Tree->LogLikelihood()), Since(t0));
  return 0;
}

// The search thread's description of a run over the alignment.
void DescribeSearch(TAnalysisInfo& Info, TStringList& Seqs, const bench::TBenchInput& In, const TModelName& m,
                    int32_t Threads) {
  Seqs = In.Seqs;
  Info.InitialUsrOperation = dtdoMLTree;
  Info.MySeqStrings = &Seqs;
  Info.MyOtuNames = In.Names;
  Info.NoOfSeqs = Seqs.Count();
  Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
  Info.MyDistPack = std::make_unique<TDistPack>();
  Info.MyDistPack->AddType(gdOneNuc);
  const TDistType Base = m.Base == "GTR"   ? gdREV
                         : m.Base == "TN"  ? gdTamuraNei
                         : m.Base == "K2P" ? gdKimura2para
                         : m.Base == "JC"  ? gdJukesCantor
                                           : gdHKY;
  Info.MyDistPack->AddType(Base);
  if (m.Rates > 1) {
    Info.MyDistPack->AddType(gdGamma);
    Info.MyDistPack->NoOfGammaCategories = m.Rates;
  }
  if (m.Invar) Info.MyDistPack->AddType(gdInvar);
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyInitialTreeMethod = 0;
  Info.NumberOfThreads = Threads;
  Info.MLSearchFilter = -1;
  Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
}

int Search(const std::string& Fasta, const std::string& ModelName, int32_t Threads, int32_t Level) {
  const bench::TBenchInput In = bench::ReadFastaFile(Fasta);
  const auto t0 = Clock::now();
  test::TSearchData d;
  d.Names = In.Names;
  d.Seqs = In.Seqs;
  test::TSearchRun r(d, ModelName, Level, Threads);
  DescribeSearch(r.Info, r.Seqs, In, ParseModel(ModelName), Threads);
  if (Level == 3) r.Info.MyTreePack->AddType(ttSPRFast);
  TMLTreeSearchThread& t = r.Run();
  if (!t.IsSuccess || !r.Analyzer()) {
    std::fprintf(stderr, "%s\n", t.GetLogText().c_str());
    return 1;
  }
  std::printf("search %s threads=%d level=%d lnL=%.4f sweeps=%d seconds=%.3f\n", ModelName.c_str(), Threads, Level,
              static_cast<double>(r.Analyzer()->GetLogLikelihood()), t.SweepsDone, Since(t0));
  return 0;
}

int ModelTest(const std::string& Fasta, const std::string& Nwk, int32_t Threads) {
  bench::TBenchInput In = bench::ReadFastaFile(Fasta);
  In.Tree = bench::ReadNewickFile(Nwk, In.Names);
  const auto t0 = Clock::now();
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
  TGammaRateVariationModelArray List;
  for (const char* Base : {"GTR", "TN", "HKY", "K2P", "JC"})
    for (const char* Rate : {"", "+I", "+G4", "+I+G4"}) {
      Models.push_back(MakeModel(ParseModel(std::string(Base) + Rate)));
      List.push_back(Models.back().get());
    }
  TMLTreeAnalyzer A(std::make_unique<TStringList>(In.Seqs), In.Tree->Clone(),
                    std::make_unique<THKYModel>(0.0L, false, 4));
  A.FNoOfRates = 4;
  A.TestDNAModels(true, List, Threads);
  const double Seconds = Since(t0);
  std::vector<const TModelInfo*> Infos;
  for (int32_t i = 0; i < A.ModelInfoList->Count(); ++i) Infos.push_back((*A.ModelInfoList)[i]);
  for (const TModelInfo* I : Infos)
    std::printf("candidate %s lnL=%.4f k=%d BIC=%.4f\n", I->ModelName.c_str(), I->LnL, I->NoOfParams, I->BIC);
  const std::vector<int32_t> Rank = RankModels(Infos, TModelCriterion::BIC);
  std::printf("modeltest threads=%d best=%s lnL=%.4f seconds=%.3f\n", Threads,
              Infos[static_cast<size_t>(Rank[0])]->ModelName.c_str(), Infos[static_cast<size_t>(Rank[0])]->LnL,
              Seconds);
  return 0;
}

// The split of the branch above each internal node v (n..2n-3) as a 0/1
// string over the taxa, the last taxon on the 0 side.
std::map<int32_t, std::string> InternalSplits(const TTreeData& T) {
  const int32_t n = T.NoOfOTUs();
  std::vector<std::string> Below(static_cast<size_t>(2 * n - 1), std::string(static_cast<size_t>(n), '0'));
  for (int32_t i = 0; i < n; ++i) Below[static_cast<size_t>(i)][static_cast<size_t>(i)] = '1';
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t k = 0; k < n - 1; ++k) {
      const TNodeData d = T.GetNode(k);
      std::string s(static_cast<size_t>(n), '0');
      for (int32_t t = 0; t < n; ++t)
        if (Below[static_cast<size_t>(d.des1)][static_cast<size_t>(t)] == '1' ||
            Below[static_cast<size_t>(d.des2)][static_cast<size_t>(t)] == '1')
          s[static_cast<size_t>(t)] = '1';
      if (s != Below[static_cast<size_t>(n + k)]) {
        Below[static_cast<size_t>(n + k)] = s;
        Changed = true;
      }
    }
  }
  std::map<int32_t, std::string> Out;
  for (int32_t v = n; v < 2 * n - 1; ++v) {
    std::string s = Below[static_cast<size_t>(v)];
    if (s.back() == '1')
      for (char& c : s) c = c == '1' ? '0' : '1';
    const size_t Ones = static_cast<size_t>(std::count(s.begin(), s.end(), '1'));
    if (Ones >= 2 && Ones + 2 <= s.size()) Out[v] = s;
  }
  return Out;
}

int LittleBootstraps(const std::string& Fasta, const std::string& ModelName, int32_t Threads,
                     const std::string& SplitsFile, const std::string& TrueNwk) {
  const bench::TBenchInput In = bench::ReadFastaFile(Fasta);
  const auto t0 = Clock::now();
  TAnalysisInfo Info;
  TStringList Seqs;
  DescribeSearch(Info, Seqs, In, ParseModel(ModelName), Threads);
  Info.InitialUsrOperation = dtdoLbsInference;
  Info.MyTreePack->AddType(ttInferTree);
  Info.MyTreePack->RandSeed = 1;
  Info.IsSubsampling = true;
  Info.UseAdaptivePercentageOfSites = true;
  Info.UseAdaptiveRepsPerSample = true;
  Info.MaxNumRepsPerSubSample = 50;
  Info.UseAdaptiveNumSamples = true;
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(In.Seqs.Count(), 0, false, false);
  TQuietProgress Progress(&Info);
  TLittleBootstrapMLThread Thread(&Info);
  Thread.FreeOnTerminate = false;
  Thread.SetProgressDlg(&Progress);
  Thread.Replicates.PartitionList = Info.MyBootPartitionList.get();
  Thread.Start();
  Thread.WaitFor();
  Info.MySeqStrings = nullptr;
  if (!Thread.IsSuccess) {
    std::fprintf(stderr, "%s\n%s\n", Thread.GetLogText().c_str(), Thread.RunLog().Text().c_str());
    return 1;
  }
  const double Seconds = Since(t0);
  // LBS_LOG=1: the run log (a row per step, with its time) on standard error.
  if (const char* Log = std::getenv("LBS_LOG"); Log && std::string(Log) == "1")
    std::fprintf(stderr, "%s\n", Thread.RunLog().Text().c_str());
  const TTreeData& Tree = *Info.MyOriTreeList->Items(0);
  const int32_t R = Thread.NumRepsPerSample();
  const std::map<int32_t, std::string> Splits = InternalSplits(Tree);
  if (!SplitsFile.empty()) {
    std::ofstream F(SplitsFile);
    for (const auto& [v, s] : Splits)
      F << s << " " << Tree.GetStats(v) / R * 100.0 << " " << (Tree.isStatsStdDev() ? Tree.GetStatsStdDev(v) : 0.0)
        << "\n";
  }
  std::string Truth;
  if (!TrueNwk.empty()) {
    const std::unique_ptr<TTreeData> True = bench::ReadNewickFile(TrueNwk, In.Names);
    int32_t Found = 0, Total = 0;
    double MinBcl = 100.0;
    std::map<std::string, int32_t> Own;
    for (const auto& [v, s] : Splits) Own[s] = v;
    std::map<std::string, int32_t> TrueSplits;  // a rooted tree names its root split twice
    for (const auto& [v, s] : InternalSplits(*True)) TrueSplits[s] = v;
    for (const auto& [s, v] : TrueSplits) {
      ++Total;
      const auto It = Own.find(s);
      if (It == Own.end()) continue;
      ++Found;
      MinBcl = std::min(MinBcl, Tree.GetStats(It->second) / R * 100.0);
    }
    Truth = fmt::format(" true_splits={}/{} min_true_bcl={:.1f}", Found, Total, MinBcl);
  }
  std::printf("lbs %s threads=%d subsamples=%d reps=%d percent=%.2f lnL=%.4f seconds=%.3f%s\n", ModelName.c_str(),
              Threads, Thread.NumSubsamples(), R, Thread.PercentOfSites(),
              static_cast<double>(dynamic_cast<const TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get())->GetLogLikelihood()),
              Seconds, Truth.c_str());
  return 0;
}

int Bootstrap(const std::string& Fasta, const std::string& ModelName, int32_t Threads, int32_t Reps,
              const std::string& SplitsFile) {
  const bench::TBenchInput In = bench::ReadFastaFile(Fasta);
  const auto t0 = Clock::now();
  TAnalysisInfo Info;
  TStringList Seqs;
  DescribeSearch(Info, Seqs, In, ParseModel(ModelName), Threads);
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(In.Seqs.Count(), 0, false, false);
  TQuietProgress Progress(&Info);
  TBootstrapMLThread Thread(nullptr);
  Thread.FreeOnTerminate = false;
  Thread.SetProgressDlg(&Progress);
  Thread.Replicates.PartitionList = Info.MyBootPartitionList.get();
  Thread.Replicates.NoOfBootReps = Reps;
  Thread.Seed = 1;
  Thread.Start();
  Thread.WaitFor();
  Info.MySeqStrings = nullptr;
  if (!Thread.IsSuccess) {
    std::fprintf(stderr, "%s\n", Thread.GetLogText().c_str());
    return 1;
  }
  if (!SplitsFile.empty()) {
    std::ofstream F(SplitsFile);
    TPartitionList& P = *Info.MyBootPartitionList;
    for (int32_t i = 0; i < P.GetNoOfPartitions(); ++i) {
      std::string s = P.GetPartition(i)->GetPartitionString();
      if (s.back() == '1')
        for (char& c : s) c = c == '1' ? '0' : '1';
      F << s << " " << P.GetPartition(i)->Freq / Reps * 100.0 << "\n";
    }
  }
  const auto* A = dynamic_cast<const TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  std::printf("bootstrap %s threads=%d reps=%d lnL=%.4f seconds=%.3f\n", ModelName.c_str(), Threads, Reps,
              A ? static_cast<double>(A->GetLogLikelihood()) : 0.0, Since(t0));
  return 0;
}

// Runs the calling thread on processor Cpu only; false where it cannot.
bool PinTo(int Cpu) {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  CPU_SET(Cpu, &Set);
  return pthread_setaffinity_np(pthread_self(), sizeof Set, &Set) == 0;
}

// The round trip of one cache line between two processors (a thread on
// each, each waiting for the other's write), in nanoseconds: the price of
// every meeting of threads on those two cores.
int RoundTrip(int CpuA, int CpuB) {
  constexpr int32_t Rounds = 200000;
  alignas(64) std::atomic<int32_t> Line{0};
  bool PinnedB = false;
  std::thread Echo([&] {
    PinnedB = PinTo(CpuB);
    for (int32_t i = 0; i < Rounds; ++i) {
      while (Line.load(std::memory_order_acquire) != 2 * i + 1) {
      }
      Line.store(2 * i + 2, std::memory_order_release);
    }
  });
  const bool PinnedA = PinTo(CpuA);
  const auto t0 = Clock::now();
  for (int32_t i = 0; i < Rounds; ++i) {
    Line.store(2 * i + 1, std::memory_order_release);
    while (Line.load(std::memory_order_acquire) != 2 * i + 2) {
    }
  }
  const double s = Since(t0);
  Echo.join();
  if (!PinnedA || !PinnedB) {
    std::fprintf(stderr, "bench_ml_peers: cannot run on processors %d and %d\n", CpuA, CpuB);
    return 1;
  }
  std::printf("roundtrip %d %d ns=%.0f\n", CpuA, CpuB, s / Rounds * 1e9);
  return 0;
}

int Usage();

// What lockstep work gets out of t cores here: t threads, each streaming
// over a buffer of its own in chunks of equal work, all meeting after every
// chunk (as the parts of a fit do), against one thread doing all their
// chunks in turn. Neither shares data, so t x one / together is what the
// cores give a perfectly balanced job with meetings, whatever the job;
// where the host serves its cores unevenly it falls below t.
double StreamChunk(std::vector<double>& Buf, int32_t Sweeps) {
  // Four independent chains of multiply-adds over the buffer, like a row
  // kernel's; the sum keeps the work from being dropped.
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  constexpr double c = 1.0000001, d = 1e-30;
  for (int32_t r = 0; r < Sweeps; ++r)
    for (size_t i = 0; i + 3 < Buf.size(); i += 4) {
      Buf[i] = Buf[i] * c + s0 * d;
      Buf[i + 1] = Buf[i + 1] * c + s1 * d;
      Buf[i + 2] = Buf[i + 2] * c + s2 * d;
      Buf[i + 3] = Buf[i + 3] * c + s3 * d;
      s0 += Buf[i];
      s1 += Buf[i + 1];
      s2 += Buf[i + 2];
      s3 += Buf[i + 3];
    }
  return (s0 + s1) + (s2 + s3);
}

int Lockstep(int FirstCpu, int32_t Threads, double ChunkUs, double Seconds) {
  if (Threads < 2 || Threads > 64 || !(ChunkUs > 0.0) || !(Seconds > 0.0)) return Usage();
  constexpr size_t Doubles = 128 * 1024 / sizeof(double);  // in a core's own cache
  std::vector<std::vector<double>> Bufs(static_cast<size_t>(Threads), std::vector<double>(Doubles, 1.0));
  std::atomic<double> Sink{0.0};
  bool Pinned = true;
  // One thread: the sweeps of a chunk from a calibration, then every
  // thread's chunks in turn, on one buffer (t of them would not all stay in
  // one core's cache, as each stays in its own core's).
  int32_t Sweeps = 1, Chunks = 1;
  double One = 0.0;
  std::thread Alone([&] {
    Pinned = PinTo(FirstCpu) && Pinned;
    auto t0 = Clock::now();
    double s = 0.0;
    for (int32_t i = 0; i < 16; ++i) s += StreamChunk(Bufs[0], 1);
    const double PerSweep = Since(t0) / 16;
    Sweeps = std::max(1, static_cast<int32_t>(ChunkUs * 1e-6 / PerSweep + 0.5));
    Chunks = std::max(1, static_cast<int32_t>(Seconds / (Threads * Sweeps * PerSweep)));
    t0 = Clock::now();
    for (int32_t k = 0; k < Chunks; ++k)
      for (int32_t t = 0; t < Threads; ++t) s += StreamChunk(Bufs[0], Sweeps);
    One = Since(t0);
    Sink.store(s);
  });
  Alone.join();
  // t threads: member t's count of chunks done, each on a line of its own.
  struct alignas(64) TCount {
    std::atomic<int32_t> Done{0};
  };
  std::vector<TCount> Count(static_cast<size_t>(Threads));
  std::atomic<int32_t> Ready{0};
  std::atomic<bool> PinFailed{false};
  std::vector<double> Took(static_cast<size_t>(Threads), 0.0);
  auto Member = [&](int32_t t) {
    if (!PinTo(FirstCpu + t)) PinFailed.store(true);
    Ready.fetch_add(1);
    while (Ready.load() < Threads) {
    }
    const auto t0 = Clock::now();
    double s = 0.0;
    for (int32_t k = 1; k <= Chunks; ++k) {
      s += StreamChunk(Bufs[static_cast<size_t>(t)], Sweeps);
      Count[static_cast<size_t>(t)].Done.store(k, std::memory_order_release);
      for (int32_t q = 0; q < Threads; ++q)
        while (Count[static_cast<size_t>(q)].Done.load(std::memory_order_acquire) < k) {
        }
    }
    Took[static_cast<size_t>(t)] = Since(t0);
    Sink.fetch_add(s);
  };
  std::vector<std::thread> Team;
  for (int32_t t = 0; t < Threads; ++t) Team.emplace_back(Member, t);
  for (std::thread& m : Team) m.join();
  if (!Pinned || PinFailed.load()) {
    std::fprintf(stderr, "bench_ml_peers: cannot run on processors %d to %d\n", FirstCpu, FirstCpu + Threads - 1);
    return 1;
  }
  const double Together = *std::max_element(Took.begin(), Took.end());
  // The sums went to an atomic, so no chunk's work could be left out.
  std::printf("lockstep threads=%d chunk_us=%.1f meetings=%d one=%.4f together=%.4f gain=%.3f\n", Threads,
              One / (static_cast<double>(Chunks) * Threads) * 1e6, Chunks, One, Together, One / Together);
  return 0;
}

// Where the pass over all lower tables loses when split in two: the sites
// of the tree's two parts as trees of their own on one thread each, alone
// on their cores, side by side, and meeting after every pass as the parts
// of one tree do; then the whole tree's pass in parts on both cores and on
// one thread. Rows: the lower rows of the internal nodes each
// way (a part numbers its own patterns, so a pattern seen in both halves is
// computed twice). Per pass, the median over Rounds rounds of Passes passes,
// the measurements alternating within each round.
TFitTree MakeHalvesTree(const TStringList& Seqs, const TTreeData& Tree, const std::string& ModelName, int32_t Threads) {
  TFitTree h = MakeFitTree(Seqs, Tree, ModelName, Threads);
  for (int32_t i = 0; i < 100; ++i) h.Tree->ResetL1();  // tables made, pool started
  return h;
}

int64_t LowerRows(const TMLTree& T) {
  int64_t n = 0;
  for (const auto& v : T.Node)
    if (v && !v->OTU()) n += v->ShownConfs1();
  return n;
}

double PassSeconds(TMLTree& T, int32_t Passes) {
  const auto t0 = Clock::now();
  for (int32_t i = 0; i < Passes; ++i) T.ResetL1();
  return Since(t0) / Passes;
}

// Both halves at once, one per core, meeting after every pass or not: the
// slower one's time a pass.
double HalvesSideBySide(TFitTree (&H)[2], const int (&Cpu)[2], int32_t Passes, bool Meet) {
  struct alignas(64) TCount {
    std::atomic<int32_t> Done{0};
  };
  TCount Count[2];
  double Took[2] = {0.0, 0.0};
  auto Run = [&](int k) {
    PinTo(Cpu[k]);
    const auto t0 = Clock::now();
    for (int32_t i = 1; i <= Passes; ++i) {
      H[k].Tree->ResetL1();
      if (!Meet) continue;
      Count[k].Done.store(i, std::memory_order_release);
      while (Count[1 - k].Done.load(std::memory_order_acquire) < i) CpuRelax();
    }
    Took[k] = Since(t0);
  };
  std::thread a(Run, 0), b(Run, 1);
  a.join();
  b.join();
  return std::max(Took[0], Took[1]) / Passes;
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int Halves(const std::string& Fasta, const std::string& Nwk, const std::string& ModelName, int CpuA, int CpuB,
           int32_t Passes, int32_t Rounds) {
  if (Passes < 1 || Rounds < 1) return Usage();
  bench::TBenchInput In = bench::ReadFastaFile(Fasta);
  In.Tree = bench::ReadNewickFile(Nwk, In.Names);
  // Each tree made and timed on threads pinned to its core. The tree in
  // parts is made on a thread allowed both cores but started on the first,
  // as a fit's is: its pool is made to fit them and its worker leaves the
  // first core to the thread that times it there.
  auto OnCore = [](int c, const std::function<void()>& Work) {
    bool Pinned = false;
    std::thread([&] {
      Pinned = PinTo(c);
      if (Pinned) Work();
    }).join();
    return Pinned;
  };
  TFitTree Parts;
  if (!OnCore(CpuA, [&] {
        cpu_set_t Both;
        CPU_ZERO(&Both);
        CPU_SET(CpuA, &Both);
        CPU_SET(CpuB, &Both);
        pthread_setaffinity_np(pthread_self(), sizeof Both, &Both);
        Parts = MakeHalvesTree(In.Seqs, *In.Tree, ModelName, 2);
      })) {
    std::fprintf(stderr, "bench_ml_peers: cannot run on processor %d\n", CpuA);
    return 1;
  }
  if (Parts.Tree->ConfPartCount() != 2) {
    std::fprintf(stderr, "bench_ml_peers: the alignment is too short for two parts\n");
    return 1;
  }
  // The halves: the sites of the tree's two parts, each an alignment of its
  // own (its tree then shows the configurations of that part).
  TStringList Half[2];
  const TMLTree& Whole = *Parts.Tree;
  for (int32_t t = 0; t < In.Seqs.Count(); ++t) {
    std::string Sites[2];
    for (int32_t s = 1; s <= Whole.NoOfSites; ++s)
      Sites[s < Whole.PartStart(1) ? 0 : 1] += In.Seqs[t][static_cast<size_t>(Whole.AlignmentSite(s) - 1)];
    Half[0].Add(Sites[0]);
    Half[1].Add(Sites[1]);
  }
  TFitTree One, H[2];
  if (!OnCore(CpuA, [&] { One = MakeHalvesTree(In.Seqs, *In.Tree, ModelName, 1); }) ||
      !OnCore(CpuA, [&] { H[0] = MakeHalvesTree(Half[0], *In.Tree, ModelName, 1); }) ||
      !OnCore(CpuB, [&] { H[1] = MakeHalvesTree(Half[1], *In.Tree, ModelName, 1); })) {
    std::fprintf(stderr, "bench_ml_peers: cannot run on processors %d and %d\n", CpuA, CpuB);
    return 1;
  }
  std::vector<double> T[6];
  const int Cpu[2] = {CpuA, CpuB};
  auto Alone = [&](int c, TMLTree& Tree) {
    double t = 0.0;
    OnCore(c, [&] { t = PassSeconds(Tree, Passes); });
    return t;
  };
  for (int32_t r = 0; r < Rounds; ++r) {
    T[0].push_back(Alone(CpuA, *H[0].Tree));
    T[1].push_back(Alone(CpuB, *H[1].Tree));
    T[2].push_back(HalvesSideBySide(H, Cpu, Passes, false));
    T[3].push_back(HalvesSideBySide(H, Cpu, Passes, true));
    T[4].push_back(Alone(CpuA, *Parts.Tree));
    T[5].push_back(Alone(CpuA, *One.Tree));
  }
  std::printf("halves rows whole=%lld parts=%lld halves=%lld\n", static_cast<long long>(LowerRows(*One.Tree)),
              static_cast<long long>(LowerRows(*Parts.Tree)),
              static_cast<long long>(LowerRows(*H[0].Tree) + LowerRows(*H[1].Tree)));
  std::printf("halves pass_us alone=%.1f,%.1f side_by_side=%.1f meeting=%.1f parts=%.1f one_thread=%.1f\n",
              MedianOf(T[0]) * 1e6, MedianOf(T[1]) * 1e6, MedianOf(T[2]) * 1e6, MedianOf(T[3]) * 1e6,
              MedianOf(T[4]) * 1e6, MedianOf(T[5]) * 1e6);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_ml_peers fit FASTA NWK MODEL THREADS | search FASTA MODEL THREADS LEVEL |\n"
               "       modeltest FASTA NWK THREADS | bootstrap FASTA MODEL THREADS REPS [SPLITS] |\n"
               "       lbs FASTA MODEL THREADS [SPLITS [TRUE_NWK]] | simulate FOLDER [TAXA SITES STEM [SCALE]] |\n"
               "       roundtrip CPU CPU | lockstep FIRST_CPU THREADS CHUNK_US SECONDS |\n"
               "       halves FASTA NWK MODEL CPU CPU PASSES ROUNDS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if (a.size() == 5 && a[0] == "fit") return Fit(a[1], a[2], a[3], std::stoi(a[4]));
    if (a.size() == 5 && a[0] == "search") return Search(a[1], a[2], std::stoi(a[3]), std::stoi(a[4]));
    if (a.size() == 4 && a[0] == "modeltest") return ModelTest(a[1], a[2], std::stoi(a[3]));
    if ((a.size() == 5 || a.size() == 6) && a[0] == "bootstrap")
      return Bootstrap(a[1], a[2], std::stoi(a[3]), std::stoi(a[4]), a.size() == 6 ? a[5] : "");
    if (a.size() >= 4 && a.size() <= 6 && a[0] == "lbs")
      return LittleBootstraps(a[1], a[2], std::stoi(a[3]), a.size() >= 5 ? a[4] : "", a.size() == 6 ? a[5] : "");
    if (a.size() == 8 && a[0] == "halves")
      return Halves(a[1], a[2], a[3], std::stoi(a[4]), std::stoi(a[5]), std::stoi(a[6]), std::stoi(a[7]));
    if (a.size() == 3 && a[0] == "roundtrip") return RoundTrip(std::stoi(a[1]), std::stoi(a[2]));
    if (a.size() == 5 && a[0] == "lockstep")
      return Lockstep(std::stoi(a[1]), std::stoi(a[2]), std::stod(a[3]), std::stod(a[4]));
    if (a.size() == 2 && a[0] == "simulate") {
      bench::WriteInput(bench::SimulatedAlignment(), a[1], "gen200");
      return 0;
    }
    if ((a.size() == 5 || a.size() == 6) && a[0] == "simulate") {
      bench::WriteInput(
          bench::SimulatedAlignment(std::stoi(a[2]), std::stoi(a[3]), 20240611, a.size() == 6 ? std::stod(a[5]) : 1.0),
          a[1], a[4]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ml_peers: %s\n", e.what());
    return 1;
  }
  return Usage();
}
