// The login box of the remote job service and the job runner's polling.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "common/private_files.h"
#include "links/ui/login_form.h"
#include "links/ui/remote_job_runner.h"
#include "loopback_https_server.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(LoginForm, RemembersTheUserNameNeverThePasswordAndTheCloseBoxCancels) {
  {
    // The block destroys the first form before the file is read and before a second form is made,
    // so what the second one knows comes from the file.
    TLoginForm form;
    form.Username->setText(QStringLiteral("ann"));
    form.PasswordEdit->setText(QStringLiteral("s3cret-pw"));
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
    form.ShowPasswordLink->click();
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Normal);
    // exec() blocks, so the click is queued beforehand and fires once the dialog's own event loop
    // is running.
    QTimer::singleShot(0, &form, [&] { form.LoginButton->click(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.Password(), "s3cret-pw");
  }
  std::ifstream in(GetPrivateFile(LoginFileRelativePath, false));
  std::stringstream text;
  text << in.rdbuf();
  // The whole file is compared, so any further line, such as one with the password, would fail
  // here.
  EXPECT_EQ(text.str(), "username=ann\n");
  TLoginForm again;
  EXPECT_EQ(again.UserName(), "ann");
  EXPECT_EQ(again.Password(), "");
  EXPECT_EQ(again.PasswordEdit->echoMode(), QLineEdit::Password);
  QTimer::singleShot(0, &again, [&] { again.close(); });
  EXPECT_EQ(again.exec(), QDialog::Rejected);
}

TEST(RemoteJobRunner, AFailingPollIsShownOnceAndEndsThePolling) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  test::TLoopbackHttpsServer server;
  // The client is given this certificate as its CaFile, so it can verify the loopback server.
  server.SaveCertificate(dir / "ca.pem");
  TRemoteJobSettings s;
  s.ServiceAddress = server.BaseUrl() + "/cipresrest/v1";
  s.AppKey = "zova-0123456789ABCDEF0123456789ABCDEF";
  s.CaFile = dir / "ca.pem";
  s.TotalTimeoutSeconds = 2;
  // The answer to the submission. Its handle J1 is the last part of the address polled later.
  server.Script("/cipresrest/v1/job/ann",
                {200, "<jobstatus><jobHandle>J1</jobHandle><resultsUri><url>" + server.BaseUrl() +
                          "/r</url></resultsUri></jobstatus>"});
  const std::string input = dir / "in.nex";
  std::ofstream(input) << "#NEXUS\n";
  TRemoteJobRunner runner(std::make_unique<TRemoteIQTreeJob>(s, "ann", "pw"));
  // A minute between polls keeps the runner's own timer out of the test, so the single poll is the
  // one made by hand below.
  runner.IntervalMs = 60000;
  ASSERT_TRUE(runner.Start(input, {}));
  EXPECT_TRUE(runner.Polling());
  // Scripted only after the start, so the submission succeeds and the status request is what
  // fails.
  server.Script("/cipresrest/v1/job/ann/J1", {500, ""});
  runner.PollOnce();
  EXPECT_FALSE(runner.Polling());
  // Exactly one dialog: the failed poll is reported once, with its status code in the text.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.Shown()[0].Msg.find("500"), std::string::npos) << dialogs.Shown()[0].Msg;
}

}  // namespace
}  // namespace zova
