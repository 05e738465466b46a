#pragma once
// Helpers of the analysis tests: active data sets installed for one test, and
// a recorder that stands in for every analysis launcher.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"

namespace zova::test_analysis {

// Installs sequence data (nucleotide, coding or amino acid) or distance data
// for the lifetime of the object; both active data sets are cleared after.
class TScopedActiveData {
 public:
  enum TKind { None, Nucleotide, Coding, Amino, Distance, NucleotideAndDistance };
  explicit TScopedActiveData(TKind Kind) {
    FreeActiveSeqData();
    SetActiveDistData(nullptr);
    if (Kind == Nucleotide || Kind == Coding || Kind == NucleotideAndDistance) {
      auto d = TD_InputSeqData::CreateWithoutGUI();
      d->SetIsNuc(true);
      d->SetIsCoding(Kind == Coding);
      d->AddTaxon("t1", "ACGTACGTA");
      d->AddTaxon("t2", "ACGTACGTT");
      SetActiveSeqData(std::move(d));
    } else if (Kind == Amino) {
      auto d = TD_InputSeqData::CreateWithoutGUI();
      d->SetIsAmino(true);
      d->AddTaxon("t1", "MKV");
      d->AddTaxon("t2", "MKL");
      SetActiveSeqData(std::move(d));
    }
    if (Kind == Distance || Kind == NucleotideAndDistance) SetActiveDistData(std::make_unique<TD_InputDistdata>());
  }
  ~TScopedActiveData() {
    FreeActiveSeqData();
    SetActiveDistData(nullptr);
  }
  TScopedActiveData(const TScopedActiveData&) = delete;
  TScopedActiveData& operator=(const TScopedActiveData&) = delete;
};

// Registers a recording function for every launcher; unregisters all on exit.
class TLauncherRecorder {
 public:
  struct TCall {
    TAnalysisLauncher Launcher;
    TDistTreeDlgOption Kind;
  };
  TLauncherRecorder() {
    for (size_t l = 0; l < EnumMemberCount<TAnalysisLauncher>; ++l) {
      const auto Launcher = static_cast<TAnalysisLauncher>(l);
      RegisterLauncher(Launcher, [this, Launcher](TDistTreeDlgOption Kind, TProcessPack&) {
        Calls.push_back({Launcher, Kind});
      });
    }
  }
  ~TLauncherRecorder() {
    for (size_t l = 0; l < EnumMemberCount<TAnalysisLauncher>; ++l)
      RegisterLauncher(static_cast<TAnalysisLauncher>(l), nullptr);
  }
  TLauncherRecorder(const TLauncherRecorder&) = delete;
  TLauncherRecorder& operator=(const TLauncherRecorder&) = delete;
  std::vector<TCall> Calls;
};

// Bytes written by hand, field by field, as a record layout states.
struct TBytes {
  std::string s;
  void I(int32_t v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  }
  void I64(int64_t v) {
    for (int k = 0; k < 8; ++k) s += static_cast<char>((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF);
  }
  void D(double v) {
    const uint64_t b = std::bit_cast<uint64_t>(v);
    for (int k = 0; k < 8; ++k) s += static_cast<char>((b >> (8 * k)) & 0xFF);
  }
  void B(uint8_t v) { s += static_cast<char>(v); }
  void S(const std::string& t) {
    I(static_cast<int32_t>(t.size()));
    s += t;
  }
};

// A pack holding Types in order.
inline std::unique_ptr<TProcessPack> MakePack(std::initializer_list<TProcessType> Types) {
  auto p = std::make_unique<TProcessPack>();
  for (TProcessType t : Types) p->AddProcessType(t);
  return p;
}

}  // namespace zova::test_analysis
