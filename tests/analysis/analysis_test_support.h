#pragma once
// Helpers of the analysis tests: active data sets installed for one test, and
// a recorder that stands in for every analysis launcher.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "common/errors.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "trees/session_bytes.h"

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

using test::TBytes;

// Reads Bytes with Read(stream) and expects the refusal of damaged session
// data ("Damaged session data: ...").
template <typename TRead>
void ExpectDamaged(const std::string& Bytes, TRead&& Read) {
  std::istringstream In(Bytes);
  try {
    Read(In);
    ADD_FAILURE() << "accepted " << Bytes.size() << " bytes";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Damaged session data: ", 0), 0u) << e.what();
  }
}

// A pack holding Types in order.
inline std::unique_ptr<TProcessPack> MakePack(std::initializer_list<TProcessType> Types) {
  auto p = std::make_unique<TProcessPack>();
  for (TProcessType t : Types) p->AddProcessType(t);
  return p;
}

}  // namespace zova::test_analysis
