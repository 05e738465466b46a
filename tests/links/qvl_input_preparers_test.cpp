// Quorvel's inputs: FASTA files copied from a folder or written by an
// exporter, listed relative to the input folder, with their distinct
// sequence names counted.

#include "links/qvl_input_preparers.h"

#include <gtest/gtest.h>

#include "independent_readers.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "scratch_dir.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace zova {
namespace {

namespace fs = std::filesystem;

using test::ReadFileBytes;

TEST(QvlInputPreparers, CopiesTheFolderFilesListsThemAndCountsNamesOnce) {
  test::TTempDir Dir;
  fs::create_directories(Dir / "src/sub");
  std::ofstream(Dir / "src/g1.fas") << ">Homo sapiens\nACGT\n>mus\nACGA\n";
  std::ofstream(Dir / "src/g2.fas") << "  >homo sapiens  \nACGT\n>\nAC\n";
  std::ofstream(Dir / "src/g3.fas") << ">Mus\nACGT\n>rat\nACGA\n";
  std::ofstream(Dir / "src/sub/ignored.fas") << ">x\nA\n";
  fs::create_directories(Dir / "run");
  TCopyFastaFiles P(Dir / "src", Dir / "run");
  std::vector<std::string> Lines;
  P.SetNewLineProc([&](const std::string& L) { Lines.push_back(L); });
  ASSERT_TRUE(P.PrepareQvlData());
  EXPECT_EQ(P.NumFiles(), 3);
  // "Homo sapiens" and "homo sapiens" are one, "mus" and "Mus" too; a bare ">" is no name.
  EXPECT_EQ(P.NumSequences(), 3);
  EXPECT_EQ(Lines, (std::vector<std::string>{"33% preparing file g1.fas", "67% preparing file g2.fas",
                                             "100% preparing file g3.fas"}));
  EXPECT_EQ(ReadFileBytes(Dir / "run/alignment_files.txt"),
            "alignment_files/g1.fas\nalignment_files/g2.fas\nalignment_files/g3.fas\n");
  EXPECT_EQ(ReadFileBytes(Dir / "run/alignment_files/g3.fas"), ">Mus\nACGT\n>rat\nACGA\n");
  // A second run into the same folder is refused.
  TCopyFastaFiles Again(Dir / "src", Dir / "run");
  EXPECT_THROW(Again.PrepareQvlData(), EZovaError);
  fs::create_directories(Dir / "empty");
  TCopyFastaFiles None(Dir / "empty", Dir / "run2");
  try {
    None.PrepareQvlData();
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "zero input alignment files found");
  }
}

TEST(QvlInputPreparers, ExportedSegmentsAreListedAndARefusalNamesTheFolder) {
  test::TTempDir Dir;
  const std::string Target = Dir / "in/alignment_files";
  TExportedFastaFiles P(
      [](const std::string& Folder, const TNewLineProc&) {
        for (const char* Name : {"sites_1_to_300.fas", "sites_301_to_600.fas"})
          std::ofstream(Folder + "/" + Name) << ">a\nAC\n>b\nAG\n";
        return true;
      },
      Target, MsgQvlSegmentsFailed);
  ASSERT_TRUE(P.PrepareQvlData());
  EXPECT_EQ(P.NumFiles(), 2);
  EXPECT_EQ(P.NumSequences(), 2);
  EXPECT_EQ(ReadFileBytes(Dir / "in/alignment_files.txt"),
            "alignment_files/sites_1_to_300.fas\nalignment_files/sites_301_to_600.fas\n");
  TExportedFastaFiles Refused([](const std::string&, const TNewLineProc&) { return false; }, Dir / "x/alignment_files",
                              MsgQvlDomainsFailed);
  try {
    Refused.PrepareQvlData();
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()), MsgQvlDomainsFailed + (Dir / "x/alignment_files"));
  }
}

// An Ophrix run exports the active data on its worker from the share taken
// at its launch: closing the data meanwhile frees nothing the export reads
// and waits for nothing, and data closed or replaced before the launch are
// refused.
TEST(QvlSeqDataHold, TheRunsExportReadsItsShareAfterTheCloseAndClosedDataAreRefused) {
  SetActiveSeqData(std::make_unique<TD_InputSeqData>(true));
  D_InputSeqData->SetNoOfSites(17);
  const std::weak_ptr<TD_InputSeqData> opened = D_InputSeqData.Share();
  std::atomic<bool> Entered{false}, Closed{false};
  TQvlFastaExporter Export =
      HoldSeqDataForQvlExport(opened, [&](TD_InputSeqData& Held, const std::string&, const TNewLineProc&) {
        Entered = true;
        while (!Closed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Still reading after the data were closed.
        return Held.GetNoOfSites() == 17;
      });
  EXPECT_EQ(RunningSeqDataWorkers(), 1);  // held from the launch, before the worker starts
  bool Result = false;
  std::thread Worker([&] { Result = Export("/unused", {}); });
  while (!Entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  FreeActiveSeqData();
  EXPECT_FALSE(opened.expired());  // the export's share keeps the set
  Closed = true;
  Worker.join();
  EXPECT_TRUE(Result);
  EXPECT_EQ(RunningSeqDataWorkers(), 0);
  // Once run, the exporter holds nothing and reads nothing.
  EXPECT_FALSE(Export("/unused", {}));
  EXPECT_TRUE(opened.expired());
  try {
    HoldSeqDataForQvlExport(opened, {});
    ADD_FAILURE() << "closed data were accepted";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), MsgQvlDataClosed);
  }
  // A set opened since is not the one the settings window was opened for.
  SetActiveSeqData(std::make_unique<TD_InputSeqData>(true));
  const std::weak_ptr<TD_InputSeqData> later = D_InputSeqData.Share();
  SetActiveSeqData(std::make_unique<TD_InputSeqData>(true));
  try {
    HoldSeqDataForQvlExport(later, {});
    ADD_FAILURE() << "a later data set was taken for the replaced one";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), MsgQvlDataClosed);
  }
  EXPECT_EQ(RunningSeqDataWorkers(), 0);
  // An exporter dropped unrun (a launch that failed later) lets the data go.
  { TQvlFastaExporter Unrun = HoldSeqDataForQvlExport(D_InputSeqData.Share(), {}); }
  EXPECT_EQ(RunningSeqDataWorkers(), 0);
  FreeActiveSeqData();
}

}  // namespace
}  // namespace zova
