// The session fuzz target: the first byte of an input picks the reader (tree
// session, data session, alignment session), the rest is the file. A session
// that reads is drawn (tree sessions) or checked against its data (data
// sessions) as the session tests do; anything the sanitizers report, a
// drawing out of all proportion or an error that is not the program's own
// stops the run. The mutator writes the limits of each field's type
// (tests/session_limit_values.h) at random offsets, besides libFuzzer's own
// mutations. The seeds, real sessions of each kind, are written into the
// folder named by ZOVA_FUZZ_SEEDS at start (scripts/fuzz-sessions.sh passes
// it as the corpus).

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "alignment/alignment_session.h"
#include "common/errors.h"
#include "data/data_export.h"
#include "data/data_services.h"
#include "data/data_session.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/sequence_list.h"
#include "formats/open_data_file.h"
#include "formats/session_reader.h"
#include "platform/recording_dialogs.h"
#include "session_limit_values.h"
#include "treeexplorer/tree_session_seeds.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* Data, size_t Size, size_t MaxSize);

namespace zova {
namespace {

enum TReader : uint8_t { rdTree, rdData, rdAlignment, rdCount };

const char* const Extensions[rdCount] = {".ztsx", ".zdsx", ".zas"};

// The folder the inputs are written to, one file per reader.
const std::string& WorkFolder() {
  // Never freed, so the exit handler below still reads it.
  static const std::string* const folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zova-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return new std::string(pattern);
  }();
  // libFuzzer ends a timed run through exit(): the folder goes with it.
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ec;
                                      std::filesystem::remove_all(*folder, ec);
                                    }) == 0;
  static_cast<void>(removedAtExit);
  return *folder;
}

std::string Written(TReader Reader, const uint8_t* Data, size_t Size) {
  const std::string file = WorkFolder() + "/input" + Extensions[Reader];
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  return file;
}

[[noreturn]] void Stop(const std::string& Why) {
  fprintf(stderr, "session fuzz: %s\n", Why.c_str());
  abort();
}

void ReadTree(const std::string& File) {
  const test::TSessionOutcome o = test::ReadAndDrawTreeSession(File);
  if (o.Read && !o.Drawn.empty()) Stop("a tree session drew " + o.Drawn);
  if (!o.Read && !o.OwnMessage) Stop("a tree session was refused with " + o.Message);
}

void ReadData(const std::string& File) {
  TScopedRecordingDialogs dialogs;
  TDefaultDataFileOpenerHost host;
  TDefaultDataHost texts;
  IDataFileOpenerHost* previousHost = SetDataFileOpenerHost(&host);
  IDataHost* previousTexts = SetDataHost(&texts);
  if (ProcessDataSessionFile(File) && D_InputSeqData) {
    const TD_InputSeqData& d = *D_InputSeqData;
    if (d.GetNoOfSitesUsed() < 0 || d.GetNoOfSitesUsed() > d.GetNoOfSites()) Stop("sites used outside the data");
    for (int32_t k = 0; k < d.GetNumOfSearchRes(); ++k) {
      const TSearchResult& hit = *d.GetSearchResult(k);
      if (hit.SeqIndex < 0 || hit.SeqIndex >= d.GetNoOfTaxa() || hit.EndSite > d.GetNoOfSites())
        Stop("a motif hit outside the data");
    }
  }
  FreeActiveSeqData();
  FreeActiveDistData();
  SetDataFileOpenerHost(previousHost);
  SetDataHost(previousTexts);
}

void ReadAlignment(const std::string& File) {
  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrYes);  // go on past a failed trailer check
  TAlignSessionContent content;
  try {
    ReadAlignmentSession(File, content);
  } catch (const EFileError& e) {
    if (!test::IsOwnMessage(e.what())) Stop(std::string("an alignment session was refused with ") + e.what());
  }
}

void WriteSeed(const std::string& Folder, const std::string& Name, TReader Reader, const std::string& Bytes) {
  std::ofstream(Folder + "/" + Name, std::ios::binary) << static_cast<char>(Reader) << Bytes;
}

void WriteSeeds(const std::string& Folder) {
  std::filesystem::create_directories(Folder);
  test::TTempDir dir;
  for (const test::TTreeSessionSeed& seed : test::TreeSessionSeeds(dir))
    WriteSeed(Folder, "tree_" + seed.Name, rdTree, seed.Bytes);
  {
    TDefaultDataHost texts;
    IDataHost* previous = SetDataHost(&texts);
    texts.DataTitle = "Primates";
    auto data = std::make_unique<TD_InputSeqData>();
    data->SetIsNuc(true);
    data->AddTaxon("Human", "ACGTACGTAC", "apes");
    data->AddTaxon("Chimp", "ACGTACGTTC", "apes");
    data->AddTaxon("Mouse", "ACGAACG-A?", "Outgroup");
    data->Initialize();
    TSeqExplorerView view;
    std::string bytes;
    WriteSeqDataSession(*data, view, bytes);
    WriteSeed(Folder, "data_sequences", rdData, bytes);
    auto dist = std::make_unique<TD_InputDistdata>();
    dist->AddTaxon("A", {0.0, 0.1, 0.2}, "g1");
    dist->AddTaxon("B", {0.1, 0.0, 0.3}, "g1");
    dist->AddTaxon("C", {0.2, 0.3, 0.0}, "g2");
    dist->Initialize();
    dist->SaveSession(dir / "dist.zdsx");
    WriteSeed(Folder, "data_distances", rdData, test::FileBytes(dir / "dist.zdsx"));
    SetDataHost(previous);
  }
  WriteSeed(Folder, "alignment", rdAlignment,
            test::FileBytes(std::string(ZOVA_TEST_DATA_DIR) + "/alignment/session_v1200.zas"));
}

}  // namespace
}  // namespace zova

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("ZOVA_FUZZ_SEEDS")) zova::WriteSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace zova;
  if (Size < 1) return 0;
  const auto reader = static_cast<TReader>(Data[0] % rdCount);
  const std::string file = Written(reader, Data + 1, Size - 1);
  switch (reader) {
    case rdTree:
      ReadTree(file);
      break;
    case rdData:
      ReadData(file);
      break;
    default:
      ReadAlignment(file);
      break;
  }
  return 0;
}

// Half the time a limit value of some field type at a random offset of the
// file (the reader byte kept), else one of libFuzzer's own mutations.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* Data, size_t Size, size_t MaxSize, unsigned int Seed) {
  std::mt19937 rng(Seed);
  if (Size < 2 || rng() % 2 == 0) return LLVMFuzzerMutate(Data, Size, MaxSize);
  const auto& values = zova::test::SessionLimitValues();
  const zova::test::TLimitValue& v = values[rng() % values.size()];
  const size_t at = 1 + rng() % (Size - 1);
  for (size_t k = 0; k < v.Bytes.size() && at + k < Size; ++k) Data[at + k] = static_cast<uint8_t>(v.Bytes[k]);
  return Size;
}
