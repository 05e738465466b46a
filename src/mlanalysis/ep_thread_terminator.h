#pragma once
// TEpThreadTerminator: the completion handler of the evolutionary-probability
// thread, run on the user-interface thread when the run has ended. A
// successful run asks for an output form (text, CSV or a workbook; the EP
// table has no FASTA form) and writes or shows the table; a failed one shows
// "EP calculation failed: " with the thread's messages; a stopped one says
// so. Nothing escapes it: every failure, saving included, ends in a message.

namespace zova {

class TZOVAThread;

class TEpThreadTerminator {
 public:
  void OnThreadDone(TZOVAThread* Sender);
};

}  // namespace zova
