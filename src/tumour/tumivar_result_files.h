#pragma once
// Result files of a clone analysis read back for the tumour window: clone
// trees (Newick), clone frequencies and their p-values (the frequency table
// formats), and clone sequences (own-format alignment lines). The normal
// sample, written "hg19" by the analysis, is called "Normal" once loaded.
//
// Each reader raises EZovaError with the reason (a parser's own message
// included) and changes nothing it was given when it fails. Plain
// functions; no shared state.

#include <memory>
#include <string>
#include <vector>

namespace zova {

class TTreeList;
class TTumorCloneFrequenciesList;

// The outcome of reading a clone tree file. Trees is set on success;
// otherwise Failure holds the text for the user.
struct TCloneTreeFile {
  std::unique_ptr<TTreeList> Trees;
  std::string Failure;
  TCloneTreeFile();
  ~TCloneTreeFile();
  TCloneTreeFile(TCloneTreeFile&&) noexcept;
};

// Every tree of a Newick file, with taxon "hg19" renamed "Normal", flagged as
// outgroup and every tree rooted on it. A missing file gives the Failure
// "Oh no! The specified newick file does not exist"; a file the reader
// refuses gives "Oh no! Failed to load the newick tree." and a line feed,
// then each message of the reader and a line feed, the whole trimmed of
// blanks and line breaks. A file that cannot be read raises.
TCloneTreeFile ReadCloneTrees(const std::string& FileName);

// The clone frequency table of FileName; raises the parser's message.
std::unique_ptr<TTumorCloneFrequenciesList> ReadCloneFrequencies(const std::string& FileName);

// The p-values of FileName written into List (a table of the same tumours);
// raises the parser's message, List unchanged.
void ReadClonePValues(const std::string& FileName, TTumorCloneFrequenciesList& List);

// The lines of a clone sequence file, the first "#hg19" (any letter case)
// becoming "#Normal". Raises EFileError when the file cannot be read.
std::vector<std::string> ReadCloneSequences(const std::string& FileName);

}  // namespace zova
