#pragma once
// Helpers shared by the tests of the own-format readers: readers set up with
// the shipped keyword file over text held in memory, and a scratch folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/own_format_dist_reader.h"
#include "formats/own_format_reader.h"

namespace zova::own_format_test {

inline std::string KeywordFile() { return std::string(ZOVA_SOURCE_DIR) + "/Private/Ini/ZKeywords.ini"; }
inline std::string FixturePath(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/formats/" + Name; }

inline std::unique_ptr<TLexSeq> SeqReader(const std::string& Text) {
  auto r = std::make_unique<TLexSeq>();
  r->SetKeywords(KeywordFile());
  r->SetDataFromText(Text);
  return r;
}

// Header and data of Text; the reader for the results.
inline std::unique_ptr<TLexSeq> ReadSeq(const std::string& Text) {
  auto r = SeqReader(Text);
  r->ReadHeader();
  r->ReadData();
  return r;
}

inline std::unique_ptr<TLexDist> ReadDist(const std::string& Text) {
  auto r = std::make_unique<TLexDist>();
  r->SetKeywords(KeywordFile());
  r->SetDataFromText(Text);
  r->ReadHeader();
  r->ReadData();
  return r;
}

inline std::string Sequence(const TLexSeq& R, int32_t Index) { return std::string(R.GetSequence(Index).get()); }

// The message of what Fn raises; "" when it raises nothing.
template <class F>
std::string ErrorOf(F&& Fn) {
  try {
    Fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

inline void WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream out(Path, std::ios::binary);
  out << Text;
}

}  // namespace zova::own_format_test
