// The remote IQ-TREE job against a stand-in HTTPS service on 127.0.0.1 with
// a test certificate authority: a good job, malformed XML, 401, 500, a
// silent service, an unreachable one, hostile results lists and downloads,
// and where the credentials and the key go.
#include "links/remote_iqtree_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "file_size_limit.h"
#include "loopback_https_server.h"
#include "platform/http_client.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;
using test::TLoopbackHttpsServer;

// Runs TRemoteIQTreeJob against a loopback HTTPS server whose replies each test scripts by path,
// then checks the thrown messages, the requests the server recorded and the files left on disk.
// SetUp points the settings at that server, while SubmitReply and ResultsList build the XML it
// sends back. A job goes through submit, poll and fetch in that order, because the reply to the
// submission supplies the handle and the results address the later steps use. A scripted path also
// answers for longer paths that begin with it, and scripting a path again replaces its reply. Two
// table tests at the side check origins and file names without a server.
class RemoteJob : public ::testing::Test {
 protected:
  // The certificate is saved before any job is made, since CaFile must name a readable authority
  // for the TLS connection to the test server to be accepted.
  void SetUp() override {
    Server.SaveCertificate(Dir / "ca.pem");
    Settings.ServiceAddress = Server.BaseUrl() + "/cipresrest/v1";
    Settings.AppKey = "zova-0123456789ABCDEF0123456789ABCDEF";
    Settings.CaFile = Dir / "ca.pem";
    // The silent service case has to wait this limit out, so a larger value lengthens that test by
    // as much, and a very small one could cut off good replies on a busy machine.
    Settings.TotalTimeoutSeconds = 2;
    Input = Dir / "data.nex";
    std::ofstream(Input) << "#NEXUS\nBEGIN DATA;\nEND;\n";
  }
  // ResultsHost changes the host in the results address and nothing else. With "localhost" the
  // same server is reached under a name that differs from the one in ServiceAddress, which makes
  // it a foreign origin to the client.
  std::string SubmitReply(const std::string& ResultsHost = "127.0.0.1") const {
    return "<jobstatus>\n <jobHandle>NGBW-JOB-IQTREE_XSEDE-1</jobHandle>\n <resultsUri>\n        <url>" +
           Server.BaseUrl(ResultsHost) +
           "/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output</url>\n        <rel>results</rel>\n "
           "</resultsUri>\n <terminalStage>false</terminalStage>\n</jobstatus>\n";
  }
  // A results list of (file name, address or path on the stand-in).
  std::string ResultsList(const std::vector<std::pair<std::string, std::string>>& Files) const {
    // Names and addresses go into the XML unescaped, so a test must not pass one holding "&" or
    // "<". An entry that starts with "/" gets the server's base address in front; anything else is
    // used as it stands, which lets a case name another port or scheme.
    std::string xml = "<results><jobfiles>";
    for (const auto& [name, where] : Files)
      xml += "<jobfile><downloadUri><url>" + (where[0] == '/' ? Server.BaseUrl() + where : where) +
             "</url><title>" + name + "</title></downloadUri><filename>" + name + "</filename></jobfile>";
    return xml + "</jobfiles></results>";
  }
  // A file that cannot be opened gives an empty string, so a missing result shows up as a failed
  // comparison and not as an exception.
  static std::string ReadAll(const std::string& File) {
    std::ifstream in(File);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  test::TTempDir Dir;
  // GoogleTest builds a new fixture for each test, so the request log starts empty. The tests that
  // index into Requests() or compare its size rely on that.
  TLoopbackHttpsServer Server;
  TRemoteJobSettings Settings;
  std::string Input;
};

TEST_F(RemoteJob, AJobIsSubmittedPolledAndItsResultsFetchedIntoAFolderOfItsOwn) {
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply()});
  TRemoteIQTreeJob job(Settings, "ann", "s3cret");
  // The first two entries must reach the service as form fields. The third names a local path and
  // must not: the uploaded file is the one given to Submit.
  TStringList params({"vparam.specify_dnamodel_=HKY", "bayestest=-abayes", "input.infile_=/tmp/x.nex"});
  job.Submit(Input, params);
  EXPECT_EQ(job.JobHandle(), "NGBW-JOB-IQTREE_XSEDE-1");
  const std::string submit = Server.Requests().at(0);
  // rfind with position 0 matches at the start of the text and nowhere else. The blank that ends
  // the pattern closes the path, so a longer path would fail too.
  EXPECT_EQ(submit.rfind("POST /cipresrest/v1/job/ann ", 0), 0u);
  EXPECT_NE(submit.find("cipres-appkey: zova-0123456789ABCDEF0123456789ABCDEF"), std::string::npos);
  // Basic authentication sends the user name and password joined by a colon in Base64, so this
  // text must change whenever the job's constructor arguments above do.
  EXPECT_NE(submit.find("Authorization: Basic YW5uOnMzY3JldA=="), std::string::npos);
  // The grid's remote parameters and the prepared NEXUS travel with the job.
  for (const char* field : {"name=\"tool\"\r\n\r\nIQTREE_XSEDE", "name=\"vparam.specify_runtype_\"\r\n\r\n1",
                            "name=\"vparam.specify_dnamodel_\"\r\n\r\nHKY", "name=\"bayestest\"\r\n\r\n-abayes",
                            "name=\"input.infile_\"; filename=\"data.nex\"", "#NEXUS"})
    EXPECT_NE(submit.find(field), std::string::npos) << field;
  EXPECT_EQ(submit.find("/tmp/x.nex"), std::string::npos);

  // The shortened path is enough because the job handle begins with it.
  Server.Script("/cipresrest/v1/job/ann/NGBW", {200, "<jobstatus><terminalStage>false</terminalStage></jobstatus>"});
  std::string error;
  EXPECT_EQ(PollRemoteJob(job, error), TPollOutcome::Running);
  Server.Script("/cipresrest/v1/job/ann/NGBW", {200, "<jobstatus><terminalStage>true</terminalStage></jobstatus>"});
  EXPECT_EQ(PollRemoteJob(job, error), TPollOutcome::Finished);

  // This path also begins with the one scripted for polling, so the server has to prefer this
  // entry, or the fetch would receive a job status in place of a results list.
  Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output",
                {200, ResultsList({{"output.iqtree", "/files/1"}, {"output.treefile", "/files/2"}})});
  Server.Script("/files/1", {200, "IQ-TREE report"});
  Server.Script("/files/2", {200, "(a,b,c);"});
  const std::string root = Dir / "CIPRES_output";
  // The paths come back in the order of the results list, so files[0] is the report and files[1]
  // the tree.
  const std::vector<std::string> files = job.FetchResults(root);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(fs::path(files[0]).filename(), "output.iqtree");
  EXPECT_EQ(ReadAll(files[1]), "(a,b,c);");
  for (const std::string& f : files) EXPECT_EQ(fs::path(f).parent_path(), fs::path(job.OutputFolder()));
  EXPECT_EQ(fs::path(job.OutputFolder()).parent_path(), fs::path(root));
  // A second job of the same name gets a folder of its own.
  const std::string first = job.OutputFolder();
  // OutputFolder() tells of the latest fetch, which is why the first folder's path was copied
  // before this call.
  job.FetchResults(root);
  EXPECT_NE(job.OutputFolder(), first);
  EXPECT_TRUE(fs::exists(fs::path(first) / "output.iqtree"));
}

// A results list or a download that breaks a rule stores nothing: no error
// page as a result file, no file that overwrites another, nothing outside
// the job's folder, no unbounded download.
TEST_F(RemoteJob, AResultsListThatBreaksARuleStoresNothing) {
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply()});
  // The limits are small so that short lists cross them: four files against three, and two
  // downloads of 600 bytes, 1200 together, against 1000. The first of those two still fits, so the
  // message must name the second.
  TRemoteJobSettings capped = Settings;
  capped.MaxResultFiles = 3;
  capped.MaxResultBytes = 1000;
  TRemoteIQTreeJob job(capped, "ann", "pw");
  job.Submit(Input, {});
  Server.Script("/files/ok", {200, "fine"});
  Server.Script("/files/error", {500, "<html>Internal Server Error</html>"});
  Server.Script("/files/missing", {404, "not here"});
  Server.Script("/files/big", {200, std::string(600, 'x')});
  const std::string base = Server.BaseUrl();
  // Message is a fragment looked for anywhere in the error text, so a case can check the part that
  // tells its reason from the others.
  struct TCase {
    std::vector<std::pair<std::string, std::string>> Files;
    std::string Message;
  } cases[] = {
      {{{"output.iqtree", "/files/ok"}, {"output.log", "/files/error"}},
       "answered the download of \"output.log\" with status 500"},
      {{{"output.log", "/files/missing"}}, "with status 404"},
      {{{"output.iqtree", "/files/ok"}, {"output.iqtree", "/files/ok"}}, "two result files named \"output.iqtree\""},
      {{{"../../evil.sh", "/files/ok"}}, "\"../../evil.sh\" that is not a plain file name"},
      {{{"sub/output.log", "/files/ok"}}, "that is not a plain file name"},
      {{{"a\\b.txt", "/files/ok"}}, "that is not a plain file name"},
      {{{"..", "/files/ok"}}, "that is not a plain file name"},
      {{{"a", "/files/ok"}, {"b", "/files/ok"}, {"c", "/files/ok"}, {"d", "/files/ok"}},
       "lists 4 result files; at most 3 are fetched"},
      {{{"a", "/files/big"}, {"b", "/files/big"}}, "larger than 1000 bytes together (at \"b\")"},
      {{{"a", "http://127.0.0.1:1/files/ok"}}, "an address that is not https"},
  };
  const std::string root = Dir / "out";
  for (const TCase& c : cases) {
    // The job was submitted once and keeps its results address; each case just swaps the list
    // served there.
    Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output", {200, ResultsList(c.Files)});
    try {
      job.FetchResults(root);
      // ADD_FAILURE records the failure without throwing, so the folder checks below still run for
      // this case and the loop goes on.
      ADD_FAILURE() << c.Message;
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    // Not even the job's folder is left.
    EXPECT_TRUE(!fs::exists(root) || fs::is_empty(root)) << c.Message;
    // The job's folder lies directly in root, which is Dir / "out". Two steps up from there is Dir
    // itself, the place where "../../evil.sh" would land if the name were joined unchecked.
    EXPECT_FALSE(fs::exists(Dir / "evil.sh"));
  }

  // A result file the disk does not take: the message gives the system's reason.
  Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output", {200, ResultsList({{"a", "/files/big"}})});
  // The file of 600 bytes is within the job's cap of 1000 but above the limit of 500 set here, so
  // the download passes and the write is what fails. The limit object ends with the try block,
  // before the checks.
  try {
    test::TFileSizeLimit limit(500);
    job.FetchResults(root);
    ADD_FAILURE() << "a result was taken as saved";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than this system allows"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(!fs::exists(root) || fs::is_empty(root));
}

TEST_F(RemoteJob, CredentialsGoOnlyToTheServiceHost) {
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply("localhost")});
  TRemoteIQTreeJob job(Settings, "ann", "s3cret");
  job.Submit(Input, {});
  // Here the address and name sit directly in the jobfile element, unlike the nested form
  // ResultsList writes, so the reader has to accept both shapes.
  Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output",
                {200, "<results><jobfile><filename>a.txt</filename><url>" + Server.BaseUrl("localhost") +
                          "/files/a</url></jobfile></results>"});
  Server.Script("/files/", {200, "x"});
  job.FetchResults(Dir / "out");
  auto requests = Server.Requests();
  // Request 0 is the submission, 1 the results list and 2 the file.
  ASSERT_EQ(requests.size(), 3u);
  // The results list and the file sit on another host name: neither the
  // credentials nor the application key go there.
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(requests[i].find("Authorization:"), std::string::npos) << i;
    EXPECT_EQ(requests[i].find("cipres-appkey"), std::string::npos) << i;
  }
  // Without this check of the submission, a client that sent no credentials at all would pass the
  // two checks above.
  EXPECT_NE(requests[0].find("Authorization:"), std::string::npos);
  EXPECT_NE(requests[0].find("cipres-appkey"), std::string::npos);
  // A file on the service's own origin gets both; the same host on another
  // port is another service.
  Server.Script("/cipresrest/v1/job/ann/NGBW-JOB-IQTREE_XSEDE-1/output",
                {200, ResultsList({{"own.txt", Server.BaseUrl() + "/files/own"},
                                   {"port.txt", "https://127.0.0.1:1/files/x"}})});
  try {
    job.FetchResults(Dir / "out2");
  } catch (const std::exception&) {
    // The second address does not answer: what matters is what the first request carried.
  }
  // The earlier vector is a copy taken before the second fetch, so it has to be read again. Index
  // 3 is now the results list and 4 is own.txt, which must stand first in the list, before the
  // address that fails.
  requests = Server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_NE(requests[4].find("cipres-appkey: zova-0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(requests[4].find("Authorization: Basic"), std::string::npos);
}

// An origin is the scheme, the host in lower case and the port, with 443 or 80 filled in when none
// is given; path, query and fragment are dropped. User information stays in, so such an address
// differs from the plain host. An empty result stands for another scheme, no scheme or no host.
TEST(RemoteJobNames, OriginsTellServicesApart) {
  struct TCase {
    const char* Url;
    const char* Origin;
  } cases[] = {{"https://Host.example/a/b", "https://host.example:443"},
               {"https://host.example:443/x", "https://host.example:443"},
               {"https://host.example:8443?q", "https://host.example:8443"},
               {"http://host.example#f", "http://host.example:80"},
               {"https://[::1]/x", "https://[::1]:443"},
               {"https://[::1]:9/x", "https://[::1]:9"},
               {"https://user@host.example/", "https://user@host.example:443"},
               {"ftp://host.example/", ""},
               {"host.example/x", ""},
               {"https:///x", ""}};
  for (const TCase& c : cases) EXPECT_EQ(HttpOriginOf(c.Url), c.Origin) << c.Url;
}

TEST_F(RemoteJob, BadRepliesAndAbsentServicesAreClearErrors) {
  // The first reply breaks off inside a tag and fails as XML; the second is well formed but has no
  // jobHandle. The two must give different messages.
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
    // A refused connection and a reply that does not come in time share this opening text, so it
    // is compared at the start and the rest is left free.
    EXPECT_EQ(std::string(e.what()).rfind(MsgJobServiceUnreachable, 0), 0u) << e.what();
  }
  // A failing poll ends the polling with one error.
  Server.Script("/cipresrest/v1/job/ann", {200, SubmitReply()});
  TRemoteIQTreeJob polled(Settings, "ann", "pw");
  polled.Submit(Input, {});
  Server.Script("/cipresrest/v1/job/ann/NGBW", {500, ""});
  std::string error;
  // PollRemoteJob does not let the error escape as an exception: it returns Failed and puts the
  // message into its second argument.
  EXPECT_EQ(PollRemoteJob(polled, error), TPollOutcome::Failed);
  EXPECT_NE(error.find("500"), std::string::npos);
  // Plain http and a missing key are refused before anything is sent.
  TRemoteJobSettings plain = Settings;
  plain.ServiceAddress = "http://127.0.0.1:1/cipresrest/v1";
  EXPECT_THROW(TRemoteIQTreeJob(plain, "a", "b"), std::exception);
  // Starting again from the good settings leaves the empty key as the one thing the constructor
  // can object to.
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

// Blanks at both ends are trimmed, and an empty result means the name is refused. A name with a
// folder part is refused whole and not cut down to its last part: "a\\b\\c.txt" gives "" and not
// "c.txt". Control characters, "." and ".." are refused as well, while a colon is accepted.
TEST(RemoteJobNames, OnlyPlainFileNamesAreTaken) {
  struct TCase {
    const char* In;
    const char* Out;
  } cases[] = {{"output.iqtree", "output.iqtree"}, {" output.log ", "output.log"}, {"../../x.sh", ""},
               {"a\\b\\c.txt", ""},                {"..", ""},                     {".", ""},
               {"/", ""},                          {"  ", ""},                     {"dir/", ""},
               {"t\nab", ""},                      {"c:name", "c:name"}};
  for (const TCase& c : cases) EXPECT_EQ(SafeResultFileName(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace zova
