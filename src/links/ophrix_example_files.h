#pragma once
// The example data of the Ophrix analysis: a worker that unpacks the archive
// shipped with the program into the user's example-files folder, unless the
// examples are there already (their marker file exists).
//
// The archive is read as outside input: an entry that would land outside the
// folder (absolute, or with a ".." segment) refuses the whole archive, and
// nothing is written. Results are read by the completion handler: IsSuccess
// and, after a failure, Message.

#include <string>

#include "common/zova_thread.h"

namespace zova {

inline constexpr char OphrixExampleArchivePath[] = "Private/OphrixExample/Ophrix_Example.zip";

// The file whose presence says that the examples are in ExampleFolder.
std::string OphrixExampleMarker(const std::string& ExampleFolder);

class TOphrixExampleFiles : public TZOVAThread {
 public:
  // Archive: the archive to unpack; empty means the one shipped with the program.
  explicit TOphrixExampleFiles(std::string ExampleFolder, std::string Archive = {});
  ~TOphrixExampleFiles() override;
  std::string Message;

 protected:
  void Execute() override;

 private:
  std::string FFolder, FArchive;
};

}  // namespace zova
