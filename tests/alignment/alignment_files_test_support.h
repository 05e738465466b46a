/*
 * Turns literals into what the tests start from: exact bytes on disk or a ready row list.
 */
#pragma once
// Shared by the tests of the alignment explorer's files: fixtures, scratch
// files and small row lists.

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/sequence.h"
#include "data/sequence_list.h"
#include "scratch_dir.h"

namespace zova::test {

inline std::string AlignFixture(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/alignment/" + Name;
}

// The stream is a temporary that closes at the semicolon, so the file is complete before its path
// is returned. Binary mode keeps CRLF and NUL bytes as given.
inline std::string WriteScratchFile(const TTempDir& Dir, const std::string& Name, const std::string& Bytes) {
  std::ofstream(Dir / Name, std::ios::binary | std::ios::trunc) << Bytes;
  return Dir / Name;
}

struct TAlignRow {
  std::string Name;
  std::string Text;
  std::string Info = {};
  std::string Group = {};
};

// Rows are not padded, so their lengths may differ. Expected export texts contain the title set
// here.
inline std::unique_ptr<TSequenceList> MakeRows(std::initializer_list<TAlignRow> Rows, bool IsDNA = true) {
  auto list = std::make_unique<TSequenceList>();
  for (const TAlignRow& r : Rows) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = r.Name;
    s->RawData = r.Text;
    s->SeqInfo = r.Info;
    s->GroupName = r.Group;
    list->Add(std::move(s));
  }
  list->IsDNA = IsDNA;
  list->IsProteinCoding = false;
  list->Title = "Test";
  return list;
}

}  // namespace zova::test
