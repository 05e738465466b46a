#pragma once
// The keyword tokens of the own data format, shared by the whole program:
// data types (nucleotide, protein, distance and older kinds), data layouts,
// gene and domain properties and the format's keywords. Files and keyword
// files store members by ordinal or by name, so order and spelling are
// binding. snNoToken means "not set".

#include <cstdint>
#include <string>
#include <string_view>

#include "common/zova_consts.h"

namespace zova {

enum TSnTokenCode : uint8_t {
  snNoToken,
  snDataType,
  snNucleotide,
  snProtein,
  snDistance,
  snGenotypeFreq,
  snMicrosatellites,
  snAlleleFreq,
  snRestrictionSite,
  snRFLP,
  snRAPD,
  snMutation,
  snTree,
  snDataFormat,
  snContinuous,
  snBlockwise,
  snLowerMatrix,
  snUpperMatrix,
  snColumn,
  snLinear,
  snDomainType,
  snExon,
  snIntron,
  snDomainEnd,
  snCoding,
  snNoncoding,
  snNOtus,
  snNSites,
  snNLoci,
  snNAlleles,
  snNTrees,
  snCodonStart,
  snIndel,
  snMissing,
  snIdentical,
  snDomainName,
  snGeneName,
  snCodeTableName,
  snLocusName,
  snMark,
  snBLenName,
  snConfidenceName,
  snPValueName,
  snStdErrName,
  snNodeFreqName,
  snOtuFreq,
  snCodingDna,
  snVariable,
  snOption,
  snCommand,
  snSymbol,
  snString,
  snTreeType,
  snTreeFormat,
  snInvalidBase,
  snBase,
  snInteger,
  snJustChar,
  snFloat,
  snRooted,
  snUnrooted,
  snBoolean
};
ZOVA_ENUM_COUNT(TSnTokenCode, snBoolean);
static_assert(EnumMemberCount<TSnTokenCode> == 62);
static_assert(snDistance == 4 && snCoding == 24 && snCodingDna == 46 && snVariable == 47);

// ---- Names of the codes (token_codes.cpp) ----

// The lower-case text name the program shows or writes ("nucleotide",
// "branch_length_name"); empty for the codes from snVariable on.
std::string TokenCodeString(TSnTokenCode Code);
// The member's own name as spelled above ("snNucleotide"); empty for a value
// outside the enumeration.
std::string TokenCodeToString(TSnTokenCode Code);
// The code whose member name equals Name ignoring case ("SNPROTEIN" gives
// snProtein); any other text, the empty one included, gives snNoToken. Keyword
// files store member names, never the text names. Never fails.
TSnTokenCode StringToTokenCode(std::string_view Name);

// ---- Data-type captions and tokens (defined in export_kinds.cpp) ----

// "Nucleotide (Non-coding)", "Nucleotide(Coding)", "Amino Acid",
// "Distance Matrix (Zova format)"; empty for any other code.
std::string MapTokenCodeToDataTypeString(TSnTokenCode Code);
// The captions above (exactly) and the words dna, rna, nucleotide,
// snnucleotide, protein, snprotein, distance, sndistance (any case); both
// nucleotide captions give snNucleotide. snNoToken otherwise.
TSnTokenCode MapDataTypeStringToTokenCode(const std::string& S);
// "snNucleotide", "snCoding", "snProtein", "snDistance" (exactly); else snNoToken.
TSnTokenCode MapTsnTokenCodeStringToTokenCode(const std::string& S);

}  // namespace zova
