// Codon-by-codon selection through the web service, against a stand-in
// server on 127.0.0.1: a good job, a malformed or unusable reply, an error
// status, a server that never answers and one that is not there; the request
// file and its name; the genetic code sent; the job queue; and the whole
// route from the dispatcher. Nothing leaves the machine.

#include "launch/codon_selection.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/seq_data_builders.h"
#include "launch_test_support.h"
#include "loopback_http_server.h"
#include "results/result_recorders.h"
#include "results/workbook_reader.h"

namespace zova {
namespace {

using test::TLoopbackHttpServer;

// Points the writable private files at a scratch folder for the test.
class TScratchUserData {
 public:
  // Reads the old value before writing the new one. The final 1 tells setenv to overwrite; with 0,
  // a value already in the environment would stay in force.
  explicit TScratchUserData(const std::string& Folder) {
    // The comma keeps both assignments under the one if. The value is copied into a string because
    // the pointer from getenv may no longer hold after setenv or unsetenv.
    if (const char* old = std::getenv("ZOVA_USER_DATA_DIR")) FOld = old, FHadOld = true;
    setenv("ZOVA_USER_DATA_DIR", Folder.c_str(), 1);
  }
  ~TScratchUserData() {
    // A variable that was unset is removed again instead of being set to an empty string, since
    // getenv tells the two apart.
    if (FHadOld)
      setenv("ZOVA_USER_DATA_DIR", FOld.c_str(), 1);
    else
      unsetenv("ZOVA_USER_DATA_DIR");
  }

 private:
  std::string FOld;
  // Set only when the variable existed, so an existing but empty value is still put back.
  bool FHadOld = false;
};

// What Biopython and DendroPy find in a request file.
nlohmann::json ReadRequestNexus(const std::string& File) {
  // The argument order is interpreter, script, then the file to read. The script prints one JSON
  // object, keyed by reader, on its standard output.
  std::vector<std::string> argv{test::ReaderPython(),
                                std::string(ZOVA_SOURCE_DIR) + "/tests/launch/read_request_nexus.py", File};
  std::string out, err;
  const int code = test::RunProgram(argv, out, err, File + ".stderr");
  // Removed before the exit code is looked at, so neither outcome leaves the file behind; the
  // failure message uses the text already in err.
  std::filesystem::remove(File + ".stderr");
  if (code != 0) {
    // The ASSERT macros need a void function, so the failure is recorded here and a null JSON
    // value is returned.
    ADD_FAILURE() << "the NEXUS readers failed on " << File << " (exit " << code << "): " << err;
    return {};
  }
  return nlohmann::json::parse(out);
}

TEST(CodonSelection, GeneticCodesAndRequestFileNames) {
  EXPECT_EQ(SelectionServiceGeneticCode("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"), 0);
  EXPECT_EQ(SelectionServiceGeneticCode("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG"), 1);
  EXPECT_EQ(SelectionServiceGeneticCode("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSSSVVVVAAAADDEEGGGG"), 4);
  // The right length but no known table: the answer is -1, which cannot be mistaken for code 0.
  EXPECT_EQ(SelectionServiceGeneticCode(std::string(64, 'A')), -1);

  test::TTempDir dir;
  const TStringList lines({"#NEXUS", ""});
  // The first free name wins: the plain one, then a number counted up from 0. The order of these
  // calls matters, as each leaves a file that the next must step over.
  EXPECT_EQ(CreateRequestFile(dir.Path().string(), lines), dir / "HyPhyNexus.nex");
  EXPECT_EQ(CreateRequestFile(dir.Path().string(), lines), dir / "HyPhyNexus0.nex");
  // A link planted under the next name is never written through.
  std::ofstream(dir / "target") << "keep";
  // The link occupies number 1, so the next call has to move on to 2 and the link's target must
  // keep its text.
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "HyPhyNexus1.nex").c_str()), 0);
  EXPECT_EQ(CreateRequestFile(dir.Path().string(), lines), dir / "HyPhyNexus2.nex");
  std::ifstream target(dir / "target");
  std::string kept;
  target >> kept;
  EXPECT_EQ(kept, "keep");
  // Reads back the second file made, to show that a numbered file gets the lines too.
  std::ifstream made(dir / "HyPhyNexus0.nex");
  std::string first;
  std::getline(made, first);
  EXPECT_EQ(first, "#NEXUS");
}

TEST(CodonSelection, TheJobPathComesFromAWellFormedReplyOnly) {
  test::TTempDir dir;
  const std::string request = dir / "request.nex";
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // it is posted.
  std::ofstream(request) << "#NEXUS\n";
  TLoopbackHttpServer server;
  server.HoldSeconds = 1;
  server.Script(TLoopbackHttpServer::TMode::Reply, 200, R"({"upload_redirect_path":"/slac/abc"})");
  // The service's /slac prefix is checked and cut off: /slac/abc comes back as /abc. The 4 is the
  // genetic code to send.
  EXPECT_EQ(PostSelectionJob(server.BaseUrl(), request, 4, {}), "/abc");
  const std::string sent = server.Requests().back();
  // rfind with position 0 can match only at the start, so 0 means that the request begins with
  // this text.
  EXPECT_EQ(sent.rfind("POST /slac HTTP/1.1", 0), 0u);
  // In a multipart form a blank line parts the header from the value. Matching the line ends on
  // both sides pins the value to exactly 4; 40 or 14 would not match.
  EXPECT_NE(sent.find("name=\"gencodeid\"\r\n\r\n4\r\n"), std::string::npos);
  // The quote right before the name shows that only the file's own name is sent, without its
  // folder.
  EXPECT_NE(sent.find("filename=\"request.nex\""), std::string::npos);

  // Message is a fragment looked for anywhere in the error's text, so a case may give the whole
  // sentence or just a telling word.
  struct TCase {
    const char* Name;
    TLoopbackHttpServer::TMode Mode;
    int Status;
    std::string Body;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"malformed", TLoopbackHttpServer::TMode::Reply, 200, "<html>busy</html>",
       "The selection service answered with something other than a job"},
      {"no job", TLoopbackHttpServer::TMode::Reply, 200, R"({"error":"bad alignment"})",
       "The selection service answered without a job"},
      {"a path out of /slac", TLoopbackHttpServer::TMode::Reply, 200, R"({"upload_redirect_path":"/slac/../admin"})",
       "The selection service answered with an unusable job: /slac/../admin"},
      {"an address instead of a path", TLoopbackHttpServer::TMode::Reply, 200,
       R"({"upload_redirect_path":"https://elsewhere.example/x"})", "unusable job"},
      {"error status", TLoopbackHttpServer::TMode::Reply, 500, "oops",
       "The selection service refused the job (HTTP status 500)"},
      {"no reply", TLoopbackHttpServer::TMode::NeverReply, 0, "", "failed"},
  };
  for (const TCase& c : cases) {
    server.Script(c.Mode, c.Status, c.Body);
    try {
      PostSelectionJob(server.BaseUrl(), request, 0, {});
      // Reached only when the call returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << c.Name << ": a job";
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    }
  }
  try {
    // Nothing listens on this port, so the connection itself fails; the cases above did reach a
    // server. The message must start with the constant, and detail may follow it.
    PostSelectionJob("http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()), request, 0, {});
    ADD_FAILURE() << "offline, yet a job";
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(MsgSelectionServiceUnreachable, 0), 0u) << e.what();
  }
  EXPECT_THROW(PostSelectionJob(server.BaseUrl(), dir / "missing.nex", 0, {}), EZovaError);
}

class CodonSelectionLaunch : public test::LaunchTest {
 protected:
  // Active coding data: one coding domain over every site, codons from site 0.
  void LoadCoding(const std::vector<std::pair<std::string, std::string>>& Seqs) {
    // Drops the set of an earlier call first; the test below loads two sets in turn.
    FreeActiveSeqData();
    auto data = TD_InputSeqData::CreateWithoutGUI();
    data->SetIsNuc(true);
    for (const auto& [name, seq] : Seqs) data->AddTaxon(name, seq);
    // The domain's end is inclusive and comes from the rows just added, so this has to follow
    // AddTaxon: 15 sites give a domain from 0 to 14.
    testing_data::AddDomains(*data, {{0, data->GetNoOfSites() - 1, true, "gene"}});
    data->SetCodeTable("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG");
    // Taken before the move, which leaves data empty; Initialize is then called on the set once it
    // is the active one.
    TD_InputSeqData* active = data.get();
    SetActiveSeqData(std::move(data));
    active->Initialize();
  }
};

TEST_F(CodonSelectionLaunch, AJobIsPostedOpenedAndQueuedOnceAndAFailedPostRecordsNothing) {
  TScratchUserData userData((Scratch / "user").c_str());
  // Codon data: five coding sequences, names with blanks.
  LoadCoding({{"Homo sapiens", "ATGAAACCCGGGTTT"},
              {"Pan troglodytes", "ATGAAACCCGGCTTT"},
              {"Gorilla", "ATGAAGCCCGGGTTC"},
              {"Pongo", "ATGAAACCAGGGTTT"},
              {"Macaca", "ATGCAACCCGGGTTT"}});
  TLoopbackHttpServer server;
  server.Script(TLoopbackHttpServer::TMode::Reply, 200, R"({"upload_redirect_path":"/slac/job42"})");
  // The function hands out a reference, so this assignment holds for every later run until it is
  // replaced or cleared below.
  SelectionServiceAddressOverride() = server.BaseUrl();
  test::TRecordingDocumentOpener opener;
  // Each call builds a fresh request and accepts the options dialog with no choices changed, so
  // two calls ask for the same job.
  auto runOnce = [&] {
    Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
    TProcessPack Pack;
    Pack.AddProcessType(ppEstimateSelectionCodons);
    Pack.PerformAnalysis();
  };
  runOnce();
  // Fatal, because the next line indexes the list.
  ASSERT_EQ(opener.Opened.size(), 1u) << ::testing::PrintToString(Messages());
  // The page address has the /slac prefix that the queue entry further down, /job42, lacks.
  EXPECT_EQ(opener.Opened[0], server.BaseUrl() + "/slac/job42");
  const std::string sent = server.Requests().back();
  // LoadCoding sets the table that maps to code 0.
  EXPECT_NE(sent.find("name=\"gencodeid\"\r\n\r\n0\r\n"), std::string::npos);
  EXPECT_NE(sent.find("TAXLABELS"), std::string::npos);
  EXPECT_NE(sent.find("'Homo sapiens'"), std::string::npos);
  // Five codons of three bases make 15 characters.
  EXPECT_NE(sent.find("DIMENSIONS NCHAR=15;"), std::string::npos);
  // The request file as sent, read by Biopython and by DendroPy: the taxa
  // (names with blanks quoted) and their codons, in order.
  const size_t from = sent.find("#NEXUS");
  ASSERT_NE(from, std::string::npos);
  // The line break before the next boundary belongs to the form, not to the file, so the cut stops
  // in front of it.
  const size_t to = sent.find("\r\n--", from);
  ASSERT_NE(to, std::string::npos);
  const std::string nexus = Scratch / "request.nex";
  std::ofstream(nexus) << sent.substr(from, to - from);
  ZOVA_SKIP_WITHOUT_READER("Bio", "dendropy");
  const nlohmann::json read = ReadRequestNexus(nexus);
  for (const char* reader : {"biopython", "dendropy"}) {
    EXPECT_EQ(read[reader]["names"],
              nlohmann::json::array({"Homo sapiens", "Pan troglodytes", "Gorilla", "Pongo", "Macaca"}))
        << reader;
    // Fatal, since the checks below index up to entry 4. The first and last rows differ in their
    // second codon, AAA against CAA, so swapped rows would show.
    ASSERT_EQ(read[reader]["seqs"].size(), 5u) << reader;
    EXPECT_EQ(read[reader]["seqs"][0], "ATGAAACCCGGGTTT") << reader;
    EXPECT_EQ(read[reader]["seqs"][4], "ATGCAACCCGGGTTT") << reader;
  }
  runOnce();  // the same job again: queued once
  EXPECT_EQ(ReadJobQueue().ToVector(), std::vector<std::string>{"/job42"});
  // The request file never stays behind.
  const std::filesystem::path temp = Scratch / "user";
  for (const auto& e : std::filesystem::recursive_directory_iterator(temp))
    EXPECT_EQ(e.path().filename().string().rfind("HyPhyNexus", 0), std::string::npos) << e.path();

  server.Script(TLoopbackHttpServer::TMode::Reply, 503, "down");
  server.Script(TLoopbackHttpServer::TMode::Reply, 200, R"({"upload_redirect_path":"/slac/job43"})");
  SelectionServiceAddressOverride() = "http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
  // Without this, a message from an earlier run could satisfy the checks below.
  Dialogs.Clear();
  runOnce();
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().rfind(std::string("Oh no! An error has occurred: ") + MsgSelectionServiceUnreachable, 0),
            0u)
      << Messages().back();
  // Two from the two successful runs: the repeated job opens its page again although it is queued
  // once, and the failed run adds none.
  EXPECT_EQ(opener.Opened.size(), 2u);
  EXPECT_EQ(ReadJobQueue().ToVector(), std::vector<std::string>{"/job42"});
  EXPECT_TRUE(AllProgressWindowsGone());
  SelectionServiceAddressOverride().clear();

  // Two taxa are refused before anything is written or sent.
  LoadCoding({{"a", "ATGAAACCC"}, {"b", "ATGAAGCCC"}});
  Dialogs.Clear();
  const size_t requests = server.Requests().size();
  runOnce();
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(server.Requests().size(), requests);
}

}  // namespace
}  // namespace zova
