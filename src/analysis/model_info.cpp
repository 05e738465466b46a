/*
 * Copies, stores and reloads the record of one fitted substitution model: its names, fit scores,
 * site counts, rates, frequencies and matrix. The stored form is a plain run of values, so the
 * writer and the reader must list the fields in the same order. Texts come back through ReadText,
 * which bounds their length, and a failed load leaves the record unchanged.
 */
#include "analysis/model_info.h"

#include <istream>
#include <ostream>

#include "analysis/session_records.h"
#include "trees/session_io.h"

namespace zova {

using namespace session_io;
using namespace session_records;

namespace {

// Longest model name or data-type text a record holds.
constexpr int32_t MaxModelText = 4096;

void ReadText(std::istream& F, std::string& Field) {
  const int32_t Length = ReadInt32(F);
  // A length of zero or less has no bytes after it, and Field keeps the text it already held.
  if (Length <= 0) return;
  // The length is checked before it sizes the buffer, so a damaged value is caught ahead of the
  // allocation.
  CheckCount(F, "model name length", Length, MaxModelText, 1);
  std::string s(static_cast<std::size_t>(Length), '\0');
  ReadBytes(F, s.data(), Length);
  Field = std::move(s);
}

}  // namespace

// The four site counts, SiteCoverage and UseInvar are not copied and keep this object's values;
// ReadFromFile, by contrast, replaces them too.
void TModelInfo::Assign(const TModelInfo& Source) {
  ModelName = Source.ModelName;
  FullName = Source.FullName;
  DataType = Source.DataType;
  NoOfParams = Source.NoOfParams;
  NoOfSamples = Source.NoOfSamples;
  LnL = Source.LnL;
  AICc = Source.AICc;
  BIC = Source.BIC;
  Gamma = Source.Gamma;
  Invar = Source.Invar;
  R = Source.R;
  NoOfRates = Source.NoOfRates;
  Rate = Source.Rate;
  Freq = Source.Freq;
  Matrix = Source.Matrix;
}

void TModelInfo::WriteToFile(std::ostream& F) const {
  WriteString(F, ModelName);
  WriteString(F, FullName);
  WriteString(F, DataType);
  WriteInt32(F, NoOfParams);
  WriteInt64(F, static_cast<int64_t>(NoOfSamples));
  for (double v : {LnL, AICc, BIC, Gamma, Invar}) WriteDouble(F, v);
  for (int32_t v : {NoOfSites, NoOfCommonSites, NoOfInvarSites, NoOfGapSites, SiteCoverage}) WriteInt32(F, v);
  WriteBool(F, UseInvar);
  WriteDouble(F, R);
  WriteInt32(F, NoOfRates);
  // No element counts are stored for Rate, Freq and Matrix. The reader loops over its own
  // containers, so their sizes are part of the format.
  for (double v : Rate) WriteDouble(F, v);
  for (double v : Freq) WriteDouble(F, v);
  for (const auto& Row : Matrix)
    for (double v : Row) WriteDouble(F, v);
}

void TModelInfo::ReadFromFile(std::istream& F, int32_t /*SessionVersion*/) {
  // Reads land in this copy, so an exception midway leaves the object as it was.
  TModelInfo Read = *this;
  try {
    ReadText(F, Read.ModelName);
    ReadText(F, Read.FullName);
    ReadText(F, Read.DataType);
    Read.NoOfParams = ReadInt32(F);
    Read.NoOfSamples = static_cast<uint64_t>(ReadInt64(F));
    for (double* v : {&Read.LnL, &Read.AICc, &Read.BIC, &Read.Gamma, &Read.Invar}) *v = ReadDouble(F);
    for (int32_t* v :
         {&Read.NoOfSites, &Read.NoOfCommonSites, &Read.NoOfInvarSites, &Read.NoOfGapSites, &Read.SiteCoverage})
      *v = ReadInt32(F);
    Read.UseInvar = ReadBool(F);
    Read.R = ReadDouble(F);
    Read.NoOfRates = ReadInt32(F);
    for (double& v : Read.Rate) v = ReadDouble(F);
    for (double& v : Read.Freq) v = ReadDouble(F);
    for (auto& Row : Read.Matrix)
      for (double& v : Row) v = ReadDouble(F);
  } catch (...) {
    RethrowAsDamaged("model record");
  }
  *this = std::move(Read);
}

}  // namespace zova
