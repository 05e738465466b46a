#pragma once
// The installation of read sequence data asks the user for the genetic code
// of protein-coding data; until the genetic-code dialog of the data
// explorers exists, this host asks with a plain choice of the code tables.
// The application installs it at start-up.

#include "formats/install_seq_data.h"

namespace zova {

class TQtSeqDataInstallHost : public ISeqDataInstallHost {
 public:
  // A modal list of the code tables with the current one selected; true on OK.
  bool ShowGeneticCodeDialog() override;
};

}  // namespace zova
