// Where the trace window's save and export dialogs start and what they
// propose: the dialog's last folder, else the read's own, but never the
// program's own folders.

#include "traces/trace_window_rules.h"

#include <gtest/gtest.h>

#include "common/private_files.h"
#include "traces/trace_data.h"

namespace zova {
namespace {

TTraceData Read(const std::string& FileName) {
  TTraceData D;
  D.FileName = FileName;
  D.SampleName = TraceSampleNameFromPath(FileName);
  return D;
}

TEST(TraceDialogs, ShippedExamplesAreSavedInTheUsersFolder) {
  std::string home = GetHomeDirectory();
  home.pop_back();  // the folder, without its last "/"
  const TTraceData example = Read(GetPrivateFilesDir() + "Examples/ABI01.abi");
  const TTraceData own = Read("/data/runs/ABI01.abi");
  const struct {
    const TTraceData* Data;
    std::string LastFolder;
    std::string Folder;
    std::string Scf;
  } cases[] = {
      {&example, "", home, home + "/ABI01.scf"},
      {&own, "", "/data/runs", "/data/runs/ABI01.scf"},
      {&own, "/elsewhere", "/elsewhere", "/elsewhere/ABI01.scf"},
      // A folder the dialog took in the program's folders is not proposed again.
      {&own, GetPrivateFilesDir() + "Examples", home, home + "/ABI01.scf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Data->FileName + " / " + c.LastFolder);
    EXPECT_EQ(TraceDialogFolder(*c.Data, c.LastFolder), c.Folder);
    EXPECT_EQ(ProposedTraceFileName(*c.Data, c.LastFolder, ".scf"), c.Scf);
  }
  EXPECT_EQ(ProposedTraceFileName(example, "", ".fas"), home + "/ABI01.fas");
  // A read that came from no file proposes its name alone.
  TTraceData pasted;
  pasted.SampleName = "read";
  EXPECT_EQ(TraceDialogFolder(pasted, ""), "");
  EXPECT_EQ(ProposedTraceFileName(pasted, "", ".scf"), "read.scf");
}

}  // namespace
}  // namespace zova
