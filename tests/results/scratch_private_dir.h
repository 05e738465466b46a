#pragma once
// A private folder of a test's own: the program's read-only files (caption
// templates, citations, constants) come from a scratch folder while the
// object lives, and the test writes what it needs into it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/private_files.h"
#include "scratch_dir.h"

namespace zova::test {

// Points the program's read-only folder at a scratch folder for the life of
// the object; Write puts files into it ("Templates/x.htm").
class TScratchPrivateDir {
 public:
  TScratchPrivateDir() {
    std::filesystem::create_directories(FDir.Path() / "Private" / "Templates");
    std::filesystem::create_directories(FDir.Path() / "Private" / "Citations");
    if (const char* old = std::getenv(PrivateDirEnvVar)) FOld = old, FHadOld = true;
    setenv(PrivateDirEnvVar, (FDir.Path() / "Private").c_str(), 1);
    Write("Citations/ZTemplateConstants.ini", "");
  }
  ~TScratchPrivateDir() {
    if (FHadOld)
      setenv(PrivateDirEnvVar, FOld.c_str(), 1);
    else
      unsetenv(PrivateDirEnvVar);
  }
  TScratchPrivateDir(const TScratchPrivateDir&) = delete;
  TScratchPrivateDir& operator=(const TScratchPrivateDir&) = delete;

  void Write(const std::string& RelativePath, const std::string& Text) const {
    std::ofstream(FDir.Path() / "Private" / RelativePath, std::ios::binary) << Text;
  }
  void Remove(const std::string& RelativePath) const {
    std::filesystem::remove(FDir.Path() / "Private" / RelativePath);
  }
  // A citation file holding one reference paragraph.
  void WriteCitation(const std::string& Key, const std::string& Text) const {
    Write("Citations/" + Key + ".htm", "<html><body><P class=\"reference\" >" + Text + "</P></body></html>\n");
  }

 private:
  TTempDir FDir;
  std::string FOld;
  bool FHadOld = false;
};

}  // namespace zova::test
