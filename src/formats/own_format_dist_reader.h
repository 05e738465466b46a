#pragma once
// TLexDist reads a distance-matrix file of the program's own text format:
// the same header as a sequence file ("#zova", title, description and a
// "!Format" statement whose data type is distance), then the taxon labels,
// then the pairwise distances as a lower-left or upper-right triangle of
// numbers, "?" for a missing one:
//
//   #zova
//   !Title Primates;
//   !Format DataType=Distance DataFormat=LowerLeft NTaxa=3;
//   #Human
//   #Chimp
//   #Gorilla
//   0.012
//   0.021 0.019
//
// It keeps the taxa, their groups and attribute records and a lower-
// triangular matrix (row i holds columns 0..i; a distance of taxa i > j is at
// [i][j]). Missing and negative values become InvalidDistValue.
//
// Use: create, SetKeywords, SetDataFile (or SetDataFromStringList);
// ReadHeader; when no "!Format" statement was read the caller may write the
// data type and layout; ReadData; GetDist for every pair.

#include <cstdint>
#include <string>

#include "common/distance_matrix.h"
#include "formats/own_format_tokenizer.h"

namespace zova {

class TLexDist : public TTokenizer {
 public:
  TLexDist();
  ~TLexDist() override;

  bool ReadHeader();
  bool ReadData();
  void UpdateOptions(const std::string& Variable, const std::string& Value);
  void UpdateDefaults();

  // 0 for I = J, else the stored value of the pair. Raises "Index overrun in
  // TLexDist." for an index outside the taxa.
  double GetDist(int32_t I, int32_t J) const;
  const TDistanceMatrix& GetDistMatrix() const { return FDistMatrix; }

 private:
  void ReadDistMatrix();
  // The value of the current token; advances to the next value token.
  double ReadCellValue();

  TDistanceMatrix FDistMatrix;
};

}  // namespace zova
