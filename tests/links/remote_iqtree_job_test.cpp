// The remote IQ-TREE job against a stand-in HTTPS service on 127.0.0.1 with
// a test certificate authority: a good job, malformed XML, 401, 500, a
// silent service, an unreachable one, hostile result names, and where the
// credentials go.
#include "links/remote_iqtree_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loopback_https_server.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;
using test::TLoopbackHttpsServer;

class RemoteJob : public ::testing::Test {
 protected:
  void SetUp() override {
    Server.SaveCertificate(Dir / "ca.pem");
    Settings.ServiceAddress = Server.BaseUrl() + "/cipresrest/v1";
    Settings.AppKey = "zova-0123456789ABCDEF0123456789ABCDEF";
    Settings.CaFile = Dir / "ca.pem";
    Settings.TotalTimeoutSeconds = 2;
    Input = Dir / "data.nex";
    std::ofstream(Input) << "#NEXUS\nBEGIN DATA;\nEND;\n";
  }
  std::string SubmitReply(const std::string& ResultsHost = "127.0.0.1") const {
    return "<jobstatus>\n <jobHandle>NGBW-JOB-IQTREE_XSEDE-1</jobHandle>\n <resultsUri>\n        <url>" +
           Server.BaseUrl(ResultsHost) +
           "/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output</url>\n        <rel>results</rel>\n "
           "</resultsUri>\n <terminalStage>false</terminalStage>\n</jobstatus>\n";
  }
  test::TTempDir Dir;
  TLoopbackHttpsServer Server;
  TRemoteJobSettings Settings;
  std::string Input;
};

TEST_F(RemoteJob, AJobIsSubmittedPolledAndItsResultsFetchedIntoAFolderOfItsOwn) {
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply()});
  TRemoteIQTreeJob job(Settings, "ann", "s3cret");
  TStringList params({"vparam.specify_dnamodel_=HKY", "bayestest=-abayes", "input.infile_=/tmp/x.nex"});
  job.Submit(Input, params);
  EXPECT_EQ(job.JobHandle(), "NGBW-JOB-IQTREE_XSEDE-1");
  const std::string submit = Server.Requests().at(0);
  EXPECT_EQ(submit.rfind("POST /cipresrest/v1/job/ann ", 0), 0u);
  EXPECT_NE(submit.find("cipres-appkey: zova-0123456789ABCDEF0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(submit.find("Authorization: Basic YW5uOnMzY3JldA=="), std::string::npos);
  // The grid's remote parameters and the prepared NEXUS travel with the job.
  for (const char* field : {"name=\"tool\"\r\n\r\nIQTREE_XSEDE", "name=\"vparam.specify_runtype_\"\r\n\r\n1",
                            "name=\"vparam.specify_dnamodel_\"\r\n\r\nHKY", "name=\"bayestest\"\r\n\r\n-abayes",
                            "name=\"input.infile_\"; filename=\"data.nex\"", "#NEXUS"})
    EXPECT_NE(submit.find(field), std::string::npos) << field;
  EXPECT_EQ(submit.find("/tmp/x.nex"), std::string::npos);

  Server.Script("/cipresrest/v1/job/ann/NGBW", {200, "<jobstatus><terminalStage>false</terminalStage></jobstatus>"});
  std::string error;
  EXPECT_EQ(PollRemoteJob(job, error), TPollOutcome::Running);
  Server.Script("/cipresrest/v1/job/ann/NGBW", {200, "<jobstatus><terminalStage>true</terminalStage></jobstatus>"});
  EXPECT_EQ(PollRemoteJob(job, error), TPollOutcome::Finished);

  Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output",
                {200, "<results><jobfiles><jobfile><filename>output.iqtree</filename><downloadUri><url>" +
                          Server.BaseUrl() + "/files/1</url></downloadUri></jobfile><jobfile><filename>../../evil.sh"
                          "</filename><downloadUri><url>" +
                          Server.BaseUrl() + "/files/2</url></downloadUri></jobfile><jobfile><filename>..</filename>"
                          "<downloadUri><url>" + Server.BaseUrl() + "/files/3</url></downloadUri></jobfile>"
                          "</jobfiles></results>"});
  Server.Script("/files/", {200, "IQ-TREE report"});
  const std::string root = Dir / "CIPRES_output";
  const std::vector<std::string> files = job.FetchResults(root);
  // Hostile names become base names inside the job's folder; ".." is dropped.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(fs::path(files[0]).filename(), "output.iqtree");
  EXPECT_EQ(fs::path(files[1]).filename(), "evil.sh");
  for (const std::string& f : files) EXPECT_EQ(fs::path(f).parent_path(), fs::path(job.OutputFolder()));
  EXPECT_EQ(fs::path(job.OutputFolder()).parent_path(), fs::path(root));
  EXPECT_FALSE(fs::exists(Dir / "evil.sh"));
  // A second job of the same name gets a folder of its own.
  const std::string first = job.OutputFolder();
  job.FetchResults(root);
  EXPECT_NE(job.OutputFolder(), first);
  EXPECT_TRUE(fs::exists(fs::path(first) / "output.iqtree"));
}

TEST_F(RemoteJob, CredentialsGoOnlyToTheServiceHost) {
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply("localhost")});
  TRemoteIQTreeJob job(Settings, "ann", "s3cret");
  job.Submit(Input, {});
  Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output",
                {200, "<results><jobfile><filename>a.txt</filename><url>" + Server.BaseUrl("localhost") +
                          "/files/a</url></jobfile></results>"});
  Server.Script("/files/", {200, "x"});
  job.FetchResults(Dir / "out");
  const auto requests = Server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The results list and the file sit on another host name: no credentials.
  EXPECT_EQ(requests[1].find("Authorization:"), std::string::npos);
  EXPECT_EQ(requests[2].find("Authorization:"), std::string::npos);
  EXPECT_NE(requests[0].find("Authorization:"), std::string::npos);
}

TEST_F(RemoteJob, BadRepliesAndAbsentServicesAreClearErrors) {
  struct TCase {
    TLoopbackHttpsServer::TReply Reply;
    std::string Message;
  } cases[] = {
      {{200, "<jobstatus><jobHandle>NGBW-1</jobHandle", false}, "could not be read"},
      {{200, "<jobstatus><terminalStage>false</terminalStage></jobstatus>", false}, "names no job"},
      {{401, "", false}, "refused the user name or password (401)"},
      {{500, "", false}, "with status 500"},
  };
  for (const TCase& c : cases) {
    Server.Script("/cipresrest/v1/job/ann", c.Reply);
    TRemoteIQTreeJob job(Settings, "ann", "pw");
    try {
      job.Submit(Input, {});
      ADD_FAILURE() << c.Message;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
  TRemoteJobSettings gone = Settings;
  gone.ServiceAddress = "https://127.0.0.1:1/cipresrest/v1";
  TRemoteIQTreeJob job(gone, "ann", "pw");
  try {
    job.Submit(Input, {});
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(MsgJobServiceUnreachable, 0), 0u) << e.what();
  }
  // A failing poll ends the polling with one error.
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply()});
  TRemoteIQTreeJob polled(Settings, "ann", "pw");
  polled.Submit(Input, {});
  Server.Script("/cipresrest/v1/job/ann/NGBW", {500, ""});
  std::string error;
  EXPECT_EQ(PollRemoteJob(polled, error), TPollOutcome::Failed);
  EXPECT_NE(error.find("500"), std::string::npos);
  // Plain http and a missing key are refused before anything is sent.
  TRemoteJobSettings plain = Settings;
  plain.ServiceAddress = "http://127.0.0.1:1/cipresrest/v1";
  EXPECT_THROW(TRemoteIQTreeJob(plain, "a", "b"), std::exception);
  plain = Settings;
  plain.AppKey.clear();
  EXPECT_THROW(TRemoteIQTreeJob(plain, "a", "b"), std::exception);
  // A silent service (last: it holds the stand-in's one line busy for a while).
  Server.Script("/cipresrest/v1/job/ann", {200, "", true});
  TRemoteIQTreeJob silent(Settings, "ann", "pw");
  try {
    silent.Submit(Input, {});
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(MsgJobServiceUnreachable, 0), 0u) << e.what();
  }
}

TEST(RemoteJobNames, ResultNamesBecomeBaseNames) {
  struct TCase {
    const char* In;
    const char* Out;
  } cases[] = {{"output.iqtree", "output.iqtree"}, {"../../x.sh", "x.sh"}, {"a\\b\\c.txt", "c.txt"},
               {"..", ""},                         {"/", ""},                {"  ", ""},
               {"dir/", ""},                       {"c:evil", "cevil"},      {"t\nab", "tab"}};
  for (const TCase& c : cases) EXPECT_EQ(SafeResultFileName(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace zova
