/*
 * Translates token codes to their two spellings, the member name and the text name, and member
 * names back to codes. One constant table serves both directions, with the numeric code as row
 * index, so the row order has to follow the enum values. Codes outside the table give an empty
 * string, and unknown names give snNoToken.
 */
#include "common/token_codes.h"

#include <array>

#include "common/string_utils.h"

namespace zova {

namespace {

// One table row. The table's length comes from the enum's member count, so a new member needs its
// row at the matching position; a row left out would leave null pointers at the end, which must
// not be turned into a std::string.
struct TTokenCodeNames {
  const char* Member;
  const char* Text;
};

// Indexed by code; the text names of the codes from snVariable on are empty.
constexpr std::array<TTokenCodeNames, EnumMemberCount<TSnTokenCode>> CodeNames = {{
    {"snNoToken", "none"},
    {"snDataType", "data_type"},
    {"snNucleotide", "nucleotide"},
    {"snProtein", "protein"},
    {"snDistance", "distance"},
    {"snGenotypeFreq", "genotype_freq"},
    {"snMicrosatellites", "microsatellites"},
    {"snAlleleFreq", "allele_freq"},
    {"snRestrictionSite", "restriction_site"},
    {"snRFLP", "RFLP"},
    {"snRAPD", "RAPD"},
    {"snMutation", "mutation"},
    {"snTree", "tree"},
    {"snDataFormat", "data_format"},
    {"snContinuous", "continuous"},
    {"snBlockwise", "blockwise"},
    {"snLowerMatrix", "lower_matrix"},
    {"snUpperMatrix", "upper_matrix"},
    {"snColumn", "column"},
    {"snLinear", "linear"},
    {"snDomainType", "domain_type"},
    {"snExon", "exon"},
    {"snIntron", "intron"},
    {"snDomainEnd", "domain_end"},
    {"snCoding", "coding"},
    {"snNoncoding", "noncoding"},
    {"snNOtus", "num_otus"},
    {"snNSites", "num_sites"},
    {"snNLoci", "num_loci"},
    {"snNAlleles", "num_alleles"},
    {"snNTrees", "num_trees"},
    {"snCodonStart", "codon_start"},
    {"snIndel", "indel"},
    {"snMissing", "missing"},
    {"snIdentical", "identical"},
    {"snDomainName", "domain_name"},
    {"snGeneName", "gene_name"},
    {"snCodeTableName", "code_table_name"},
    {"snLocusName", "locus_name"},
    {"snMark", "mark"},
    {"snBLenName", "branch_length_name"},
    {"snConfidenceName", "confidence_name"},
    {"snPValueName", "pvalue_name"},
    {"snStdErrName", "std_err_name"},
    {"snNodeFreqName", "node_freq_name"},
    {"snOtuFreq", "otu_freq"},
    {"snCodingDna", "coding_dna"},
    {"snVariable", ""},
    {"snOption", ""},
    {"snCommand", ""},
    {"snSymbol", ""},
    {"snString", ""},
    {"snTreeType", ""},
    {"snTreeFormat", ""},
    {"snInvalidBase", ""},
    {"snBase", ""},
    {"snInteger", ""},
    {"snJustChar", ""},
    {"snFloat", ""},
    {"snRooted", ""},
    {"snUnrooted", ""},
    {"snBoolean", ""},
}};

// One comparison covers both ends, since a negative value becomes a huge size_t.
bool InRange(TSnTokenCode Code) { return static_cast<size_t>(Code) < CodeNames.size(); }

}  // namespace

// An empty result does not prove a bad code, as valid codes from snVariable on have no text name.
std::string TokenCodeString(TSnTokenCode Code) { return InRange(Code) ? CodeNames[Code].Text : std::string(); }

std::string TokenCodeToString(TSnTokenCode Code) { return InRange(Code) ? CodeNames[Code].Member : std::string(); }

// Searches the member names only, ignoring case: "snexon" gives snExon, while the text name "exon"
// gives snNoToken. That result also stands for the name "snNoToken" itself, so callers cannot tell
// it from a failed search.
TSnTokenCode StringToTokenCode(std::string_view Name) {
  if (Name.empty()) return snNoToken;
  for (size_t i = 0; i < CodeNames.size(); ++i)
    if (SameText(Name, CodeNames[i].Member)) return static_cast<TSnTokenCode>(i);
  return snNoToken;
}

}  // namespace zova
