// The QVL upload: parameter lines, the archive of the inputs (entries named
// inside "qvl_input_data/" only), the reading of the service's replies, and
// the upload thread against a stand-in server on 127.0.0.1.

#include "links/qvl_upload.h"

#include <gtest/gtest.h>

#include "independent_readers.h"

#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "file_size_limit.h"
#include "loopback_http_server.h"
#include "platform/zip_archive.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using TLines = std::vector<std::string>;

TEST(QvlParams, FixedAndIntervalSparsityAndTheOptionalLines) {
  test::TTempDir Dir;
  TQvlSettings S;
  // The line takes the file's own name without its folder. With no path given the name is
  // zova_newick.nwk, the entry GenerateQvlArchive uses for tree text.
  EXPECT_EQ(QvlTreeBasedParamStrings(S, "/data/x/tree.nwk"), TLines{"tree\ttree.nwk"});
  EXPECT_EQ(QvlTreeBasedParamStrings(S, ""), TLines{"tree\tzova_newick.nwk"});
  EXPECT_EQ(QvlGlobalParamStrings(S), (TLines{"lambda1\t0.10", "lambda2\t0.10", "aln_list\talignment_files.txt",
                                              "method\tlogistic", "smart_sampling\t1", "gene_display_limit\t100"}));
  // Without fixed sparsity the two lambda lines give way to grid_z and grid_y, which have a blank
  // after the name where the other lines have a tab.
  S.FixedSparsity = false;
  // Switching sampling off drops its line instead of writing a 0.
  S.SmartSampling = false;
  // The method is written in lower case: LeastR becomes leastr.
  S.Method = "LeastR";
  S.GeneDisplayCutoff = 0.25;
  S.GenePenaltiesFile = Dir / "penalties.txt";
  std::ofstream(S.GenePenaltiesFile) << "1\n";
  // This file is not created, so no line for it appears, while gene_penalties gets one because
  // penalties.txt exists.
  S.SlepOptionsFile = Dir / "missing.txt";
  EXPECT_EQ(QvlGlobalParamStrings(S),
            (TLines{"grid_z 0.10000000,1.00000000,0.05000000", "grid_y 0.10000000,1.00000000,0.05000000",
                    "aln_list\talignment_files.txt", "gene_penalties\tpenalties.txt", "method\tleastr",
                    "gene_display_limit\t100", "gene_display_cutoff\t0.25000000"}));
}

TEST(QvlReply, SuccessFailureAndMalformedReplies) {
  // An empty LastLog means the log is not compared. Message is compared in each case; it is the
  // whole body when a JSON object lacks one of the two fields.
  struct TCase {
    long Status;
    std::string Body;
    bool Success;
    std::string Message, JobId, LastLog;
  };
  const TCase Cases[] = {
      {200, R"({"success":true,"message":"Job submitted. Your job ID is abc123."})", true,
       "Job submitted. Your job ID is abc123.", "abc123", "Quorvel job submitted successfully"},
      // A refusal's last word is no job id.
      {200, R"({"success":false,"message":"Invalid archive"})", false, "Invalid archive", "", ""},
      // Nor is anything of an error status.
      {500, R"({"success":true,"message":"Your job ID is abc123"})", false, "Your job ID is abc123", "",
       "failed to parse server response: the QVL server answered with HTTP status 500"},
      {200, R"({"success":true})", false, R"({"success":true})", "",
       R"(failed to parse server response: invalid server response ({"success":true}) - missing "message" field)"},
      {200, "  ", false, "", "", "failed to parse server response: the QVL server did not provide a response"},
      {200, "<html>", false, "", "", "failed to parse server response: invalid server response: <html>"},
      {200, "[1]", false, "", "", "failed to parse server response: invalid server response: [1]"},
      {200, R"({"message":"x"})", false, R"({"message":"x"})", "",
       R"(failed to parse server response: invalid server response ({"message":"x"}) - missing "success" field)"},
      {200, R"({"success":true,"message":"ID is "})", true, "ID is ", "", "Quorvel job submitted successfully"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Body);
    const TQvlReply R = ParseQvlReply(C.Status, C.Body);
    EXPECT_EQ(R.Success, C.Success);
    EXPECT_EQ(R.ServerMessage, C.Message);
    // A submitted job may still lack an id: the message "ID is " has no word after its last blank,
    // so Success is true and JobId is empty.
    EXPECT_EQ(R.JobId, C.JobId);
    if (!C.LastLog.empty()) EXPECT_EQ(R.Log.back(), C.LastLog);
  }
  // Quotes do not belong to an id, so 'x9' gives none. In the second text the tab parts the words,
  // the trailing dots are dropped and the hyphen stays, leaving q-17.
  EXPECT_EQ(ExtractQvlJobId("id 'x9'..."), "");
  EXPECT_EQ(ExtractQvlJobId("job\tq-17..."), "q-17");
}

using test::ReadFileBytes;

TEST(QvlArchive, HoldsTheInputsUnderTheirOwnNamesAndNoLocalFolders) {
  test::TTempDir Dir;
  std::filesystem::create_directories(Dir / "deep/fasta");
  TQvlArchiveInput In;
  for (const char* Name : {"g1.fas", "g2.fas"}) {
    In.AlignmentFiles.push_back(Dir / (std::string("deep/fasta/") + Name));
    std::ofstream(In.AlignmentFiles.back()) << ">a\nACGT\n>b\nACGA\n";
  }
  In.TreeOrResponseFile = Dir / "tree_text.nwk";
  // Marks the file as tree text, so it enters the archive as zova_newick.nwk whatever its name on
  // disk, and the tree line of parameters.txt must name that same entry.
  In.TreeIsNewickText = true;
  std::ofstream(In.TreeOrResponseFile) << "(a,b);\n";
  In.Settings.NodeListFile = Dir / "nodes.txt";
  std::ofstream(In.Settings.NodeListFile) << "1\n";
  std::vector<std::string> Log;
  const std::string Archive = Dir / "job.zip";
  GenerateQvlArchive(In, Archive, Log);
  EXPECT_EQ(ZipEntryNames(Archive), (TLines{"qvl_input_data/g1.fas", "qvl_input_data/g2.fas",
                                            "qvl_input_data/parameters.txt", "qvl_input_data/nodes.txt",
                                            "qvl_input_data/alignment_files.txt", "qvl_input_data/zova_newick.nwk"}));
  ExtractZipArchive(Archive, Dir / "out");
  // The list names the files without the qvl_input_data/ prefix, since it lies in that same
  // folder.
  EXPECT_EQ(ReadFileBytes(Dir / "out/qvl_input_data/alignment_files.txt"), "g1.fas\ng2.fas\n");
  EXPECT_EQ(ReadFileBytes(Dir / "out/qvl_input_data/g2.fas"), ">a\nACGT\n>b\nACGA\n");
  const std::string Params = ReadFileBytes(Dir / "out/qvl_input_data/parameters.txt");
  EXPECT_EQ(Params.substr(0, Params.find('\n')), "tree\tzova_newick.nwk");
  EXPECT_NE(Params.find("nodelist\tnodes.txt\n"), std::string::npos);
  EXPECT_EQ(Log.back(), "zip archive generated");

  // A list of files that cannot be written (a full disk) stops the archive and says why.
  In.AlignmentFiles.assign(300, In.AlignmentFiles.front());
  try {
    // The list now has 300 lines of g1.fas plus a line end, 7 bytes each: 2100 bytes, just over
    // the limit of 2000. The limit object lives in this block, so it is gone before the checks
    // that follow.
    test::TFileSizeLimit limit(2000);
    GenerateQvlArchive(In, Dir / "full.zip", Log);
    ADD_FAILURE() << "the archive was made without its list of files";
  } catch (const EZovaError& E) {
    EXPECT_NE(std::string(E.what()).find("larger than this system allows"), std::string::npos) << E.what();
  }

  In.AlignmentFiles.clear();
  EXPECT_THROW(GenerateQvlArchive(In, Dir / "none.zip", Log), EZovaError);
  // The refusal must leave no file behind that could be taken for a finished job.
  EXPECT_FALSE(std::filesystem::exists(Dir / "none.zip"));
}

TEST(QvlThread, PostsTheAddressAndArchiveAndReadsTheJobId) {
  test::TTempDir Dir;
  const std::string Archive = Dir / "job.zip";
  // Not a real zip: the thread sends the bytes as they are, and the request is searched for them
  // below.
  std::ofstream(Archive) << "PK-archive-bytes";
  test::TLoopbackHttpServer Server;
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 200, R"({"success":true,"message":"Your job ID is j42."})");
  TQvlThread T(Server.BaseUrl() + "/qvl_upload.php", Archive, "me@example.org");
  T.Start();
  T.WaitFor();
  EXPECT_TRUE(T.IsSuccess);
  EXPECT_EQ(T.Reply.JobId, "j42");
  // Has to end the test when it fails, because Requests()[0] is read next.
  ASSERT_EQ(Server.Requests().size(), 1u);
  const std::string Req = Server.Requests()[0];
  EXPECT_NE(Req.find("POST /qvl_upload.php"), std::string::npos);
  // In a multipart form a blank line ends a part's headers, so the address must follow directly
  // after two line ends.
  EXPECT_NE(Req.find("name=\"email\"\r\n\r\nme@example.org"), std::string::npos);
  EXPECT_NE(Req.find("filename=\"job.zip\""), std::string::npos);
  EXPECT_NE(Req.find("PK-archive-bytes"), std::string::npos);

  TQvlThread Missing(Server.BaseUrl(), Dir / "gone.zip", "me@example.org");
  Missing.Start();
  Missing.WaitFor();
  EXPECT_FALSE(Missing.IsSuccess);
  // An absent archive fails the thread, and the last log line gives its full path.
  EXPECT_EQ(Missing.Reply.Log.back(), "Archive file missing: " + (Dir / "gone.zip"));
}

}  // namespace
}  // namespace zova
