/*
 * Feeds GenBank records and FASTA texts to the sequence factory and compares the sequences,
 * regions and labels that come out. Whole records are read from fixture files and held against
 * expected.json, while locations, gene lists, gap lines and missing parts use small records built
 * in place. The usual path runs from record lines through GetCDSsForData, which finds the regions,
 * to ExtractAllGenbankData, which fills a TSequence from the regions passed to it. FASTA titles,
 * validation, reverse complement and data type detection follow as static calls.
 */
#include "data/sequence_factory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {
namespace {

std::string GenbankFixturePath(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/data/genbank/" + Name; }

// The lines of a record as the web import hands them over: trimmed, blank ones left out.
TStringList GenbankRecordLines(const std::string& File) {
  TStringList lines;
  std::ifstream in(GenbankFixturePath(File));
  for (std::string line; std::getline(in, line);)
    if (!Trim(line).empty()) lines.Add(Trim(line));
  return lines;
}

TStringList GenbankLinesOf(const std::vector<std::string>& Lines) {
  TStringList list;
  for (const auto& l : Lines) list.Add(l);
  return list;
}

// Parses the file anew on each call and returns the document by value, so a reference into the
// result lasts no longer than the result itself.
nlohmann::json GenbankExpected() {
  std::ifstream in(GenbankFixturePath("expected.json"));
  return nlohmann::json::parse(in);
}

// ---- Whole records against Biopython ----

TEST(SequenceFactoryGenbank, RecordsReadAsBiopythonReadsThem) {
  TSequenceFactory factory;
  for (const auto& rec : GenbankExpected()) {
    SCOPED_TRACE(rec["file"].get<std::string>());
    const TStringList lines = GenbankRecordLines(rec["file"]);
    ASSERT_TRUE(factory.ValidateGenbank(lines));
    auto seq = factory.GenerateGenbankSequenceObject(lines);
    EXPECT_EQ(seq->Accession, rec["accession"]);
    // Biopython drops the definition's final full stop.
    EXPECT_EQ(seq->SeqName, rec["definition"].get<std::string>() + ".");
    EXPECT_EQ(seq->Organism, rec["organism"]);
    EXPECT_EQ(seq->Strain, rec["strain"]);
    EXPECT_EQ(seq->Host, rec["host"]);
    EXPECT_EQ(seq->GetSeqData(), rec["seq"]);
  }
}

TEST(SequenceFactoryGenbank, EachCodingRegionEqualsBiopythonExtract) {
  TSequenceFactory factory;
  for (const auto& rec : GenbankExpected()) {
    // Without coding regions GetCDSsForData still returns one entry for the full sequence, so the
    // size check below would compare 1 with 0.
    if (rec["cds"].empty()) continue;
    const TStringList lines = GenbankRecordLines(rec["file"]);
    const TCdsArray regions = factory.GetCDSsForData(lines);
    ASSERT_EQ(regions.size(), rec["cds"].size()) << rec["file"];
    for (size_t i = 0; i < regions.size(); ++i) {
      const auto& want = rec["cds"][i];
      SCOPED_TRACE(want["location"].get<std::string>());
      EXPECT_EQ(regions[i].Gene, want["gene"]);
      EXPECT_EQ(regions[i].Allele, want["allele"]);
      TSequence seq;
      // Each region is extracted alone into a new sequence, so the result holds that region's
      // bases and gene without the gaps that join several regions.
      ASSERT_TRUE(factory.ExtractAllGenbankData(lines, {regions[i]}, seq));
      EXPECT_EQ(seq.GetSeqData(), want["seq"]);
      EXPECT_EQ(seq.Gene, want["gene"]);
    }
  }
}

TEST(SequenceFactoryGenbank, LocationWithMoreRangesThanAFixedTableKeepsThemAll) {
  TSequenceFactory factory;
  const TCdsArray regions = factory.GetCDSsForData(GenbankRecordLines("ZV000003.gb"));
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].NumRanges, 120);
  // Ranges count from 1 and include both ends, so 716 to 718 is one codon. The third value is the
  // complement flag of the single range.
  EXPECT_EQ(regions[0].Ranges.back(), (TCdsRange{716, 718, false}));
}

TEST(SequenceFactoryGenbank, RecordWithoutCodingRegionsGivesTheFullSequence) {
  TSequenceFactory factory;
  const TStringList lines = GenbankRecordLines("ZV000002.gb");
  EXPECT_FALSE(factory.CheckHasCDSs(lines));
  const TCdsArray regions = factory.GetCDSsForData(lines);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].Gene, "full sequence");
  EXPECT_EQ(regions[0].Accession, "ZV000002");
  // The full-sequence entry has NumRanges 0 although Ranges holds one element, so NumRanges cannot
  // stand in for Ranges.size() here.
  EXPECT_EQ(regions[0].NumRanges, 0);
  ASSERT_EQ(regions[0].Ranges.size(), 1u);
  EXPECT_EQ(regions[0].Ranges[0], (TCdsRange{1, 730, false}));
  EXPECT_TRUE(factory.CheckHasCDSs(GenbankRecordLines("ZV000001.gb")));
}

TEST(SequenceFactoryGenbank, SeveralRegionsAreJoinedWithGapsAndTheirGenesListed) {
  TSequenceFactory factory;
  const TStringList lines = GenbankRecordLines("ZV000001.gb");
  TCdsArray regions = factory.GetCDSsForData(lines);
  // The copy is needed: the parsed document is a temporary that ends with this statement, and a
  // reference into it would dangle.
  const auto expected = GenbankExpected()[0]["cds"];
  regions[2].Gene.clear();  // an empty gene is not listed
  TSequence seq;
  // Regions are joined in the order given, with "---" between neighbours. The gap is one codon
  // wide, so it does not shift the reading frame of what follows.
  ASSERT_TRUE(factory.ExtractAllGenbankData(lines, {regions[0], regions[2], regions[3]}, seq));
  EXPECT_EQ(seq.GetSeqData(), expected[0]["seq"].get<std::string>() + "---" + expected[2]["seq"].get<std::string>() +
                                  "---" + expected[3]["seq"].get<std::string>());
  EXPECT_EQ(seq.Gene, "abcA, abcD");
  EXPECT_EQ(seq.Allele, "");
}

TEST(SequenceFactoryGenbank, RegionCoveringAllDataChangesNothing) {
  TSequenceFactory factory;
  const TStringList lines = GenbankRecordLines("ZV000002.gb");
  TCds whole;
  whole.Gene = "w";
  // The range spans the 730 sites of the record. Such a region leaves the sequence as it was read,
  // and its gene name "w" is not taken over either.
  whole.Ranges = {{1, 730, false}};
  whole.NumRanges = 1;
  TSequence seq;
  ASSERT_TRUE(factory.ExtractAllGenbankData(lines, {whole}, seq));
  EXPECT_EQ(seq.GetNoOfSites(), 730);
  EXPECT_EQ(seq.Gene, "");
}

// ---- Locations ----

TEST(SequenceFactoryGenbank, LocationsReadAsWritten) {
  // Complement applies to the location as a whole. A complement inside a join is flagged on its
  // own range instead, as the fourth case has it.
  struct TCase {
    const char* Location;
    bool Complement;
    std::vector<TCdsRange> Ranges;
  };
  // The signs < and > are dropped, a single position such as 7 becomes 7 to 7, and 10^11, a point
  // between two bases, adds no range. An outer complement leaves the ranges in written order with
  // their own flags false, so a reader of the result has to look at both flags.
  const std::vector<TCase> cases = {
      {"complement(join(12..34,56..78))", true, {{12, 34, false}, {56, 78, false}}},
      {"<1..>206", false, {{1, 206, false}}},
      {"join(1..5,7,9..20)", false, {{1, 5, false}, {7, 7, false}, {9, 20, false}}},
      {"join(complement(1..5),6..8)", false, {{1, 5, true}, {6, 8, false}}},
      {"join(1..4, 10^11, 20..22)", false, {{1, 4, false}, {20, 22, false}}},
      {"order(1..3,7..9)", false, {{1, 3, false}, {7, 9, false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Location);
    TCds cds;
    ParseCdsLocation(c.Location, cds);
    EXPECT_EQ(cds.IsComplement, c.Complement);
    EXPECT_EQ(cds.Ranges, c.Ranges);
    EXPECT_EQ(cds.NumRanges, static_cast<int32_t>(c.Ranges.size()));
  }
}

TEST(SequenceFactoryGenbank, UnreadableLocationsAreRefusedByName) {
  // In turn: an unclosed parenthesis, a range in another record, an end that is no number, a
  // number too large for 32 bits, and a surplus closing parenthesis.
  for (const char* bad : {"join(1..5", "AB012345.1:1..20", "join(1..x)", "99999999999..3", "1..5)"}) {
    TCds cds;
    try {
      ParseCdsLocation(bad, cds);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const EZovaError& e) {
      // The message quotes the location as passed in, not just the piece that failed.
      EXPECT_EQ(std::string(e.what()), std::string("Invalid CDS location: ") + bad);
    }
  }
}

// ---- Features, definition and data on small records ----

TStringList SmallGenbankRecord(const std::vector<std::string>& Features, const std::vector<std::string>& Data = {"1 acgtacgtac"}) {
  // Lines are already trimmed, as GenbankRecordLines delivers them. The fixed frame puts FEATURES
  // at index 3 and, with no features given, ORIGIN at index 4; tests that check a line index rely
  // on this.
  std::vector<std::string> lines = {"LOCUS x", "DEFINITION  A small record", "ACCESSION   AB000001",
                                    "FEATURES Location/Qualifiers"};
  lines.insert(lines.end(), Features.begin(), Features.end());
  lines.push_back("ORIGIN");
  lines.insert(lines.end(), Data.begin(), Data.end());
  lines.push_back("//");
  return GenbankLinesOf(lines);
}

TEST(SequenceFactoryGenbank, GeneValuesAccumulateOverGeneFeatures) {
  TSequenceFactory factory;
  // Gene grows from "a" to "a, b". The second b is appended because the text begins with a, giving
  // "a, b, b", and for the same reason the final a is skipped.
  const TStringList lines = SmallGenbankRecord({"gene 1..3", "/gene=\"a\"", "gene 4..6", "/gene=\"b\"", "gene 7..9",
                                         "/gene=\"b\"", "/allele=\"x2\"", "gene 1..2", "/gene=\"a\""});
  TSequence seq;
  ASSERT_TRUE(factory.ExtractAllGenbankData(lines, seq));
  // A value that Gene already begins with is not added again; a later repeat is.
  EXPECT_EQ(seq.Gene, "a, b, b");
  EXPECT_EQ(seq.Allele, "x2");
  // Gene features do not count as coding regions.
  EXPECT_EQ(factory.CdsCount, 0);
}

TEST(SequenceFactoryGenbank, SourceQualifiersStopAtALineMentioningAGene) {
  TSequenceFactory factory;
  // The word "gene" inside the note ends the reading of source qualifiers. The host on that same
  // line and the one on the next line are therefore both passed over. The isolate value fills
  // Strain.
  const TStringList lines = SmallGenbankRecord({"source 1..10", "/organism=\"Mus musculus\"", "/isolate=\"i1\"",
                                         "/note=\"near gene x\" /host=\"cow\"", "/host=\"goat\""});
  TSequence seq;
  // Extraction does not clear a label for which the record has no qualifier, so a reused sequence
  // keeps its earlier value.
  seq.SubSpecies = "kept";
  ASSERT_TRUE(factory.ExtractAllGenbankData(lines, seq));
  EXPECT_EQ(seq.Organism, "Mus musculus");
  EXPECT_EQ(seq.Strain, "i1");
  EXPECT_EQ(seq.Host, "");
  EXPECT_EQ(seq.SubSpecies, "kept");
}

TEST(SequenceFactoryGenbank, GapLinesBecomeRunsOfN) {
  TSequenceFactory factory;
  TSequence seq;
  // The numbers that open data lines are skipped, not compared with the running length: "11 tt"
  // follows only 4 + 5 = 9 characters and is still accepted.
  const int32_t stop = factory.ExtractSequenceData(SmallGenbankRecord({}, {"1 acgt", "[gap 5 bp]", "11 tt"}), seq);
  EXPECT_EQ(seq.GetSeqData(), "ACGTNNNNNTT");
  EXPECT_EQ(stop, 8);  // the "//" line
  TSequence bad;
  // The gap length is converted as a number, so a gap line without one throws instead of adding a
  // guessed run.
  EXPECT_THROW(factory.ExtractSequenceData(SmallGenbankRecord({}, {"[gap unknown]"}), bad), EConvertError);
}

TEST(SequenceFactoryGenbank, MissingPartsStopTheRecordEarly) {
  TSequenceFactory factory;
  TSequence noDefinition;
  EXPECT_FALSE(factory.ExtractAllGenbankData(GenbankLinesOf({"ACCESSION   AB1", "FEATURES x", "ORIGIN", "1 acgt", "//"}),
                                             noDefinition));
  // A false result can leave the sequence partly filled: the accession is set although no bases
  // were read.
  EXPECT_EQ(noDefinition.Accession, "AB1");
  EXPECT_EQ(noDefinition.GetSeqData(), "");
  TSequence noOrigin;
  TCds region;
  region.Ranges = {{1, 2, false}};
  region.NumRanges = 1;
  try {
    // With a definition present but no ORIGIN the call throws, whereas a missing definition
    // returns false. Callers have to handle both outcomes.
    factory.ExtractAllGenbankData(GenbankLinesOf({"DEFINITION  d", "FEATURES x", "//"}), {region}, noOrigin);
    ADD_FAILURE() << "no error without ORIGIN";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "failed to find sequence data ORIGIN in Genbank result");
  }
}

TEST(SequenceFactoryGenbank, ValidationAndHeaderHelpers) {
  TSequenceFactory factory;
  // A valid record needs ORIGIN, data after it and then the closing "//". The first list has no
  // data and the second has its "//" too early.
  EXPECT_FALSE(factory.ValidateGenbank(GenbankLinesOf({"ORIGIN", "//"})));
  EXPECT_FALSE(factory.ValidateGenbank(GenbankLinesOf({"//", "ORIGIN", "1 acgt"})));
  EXPECT_TRUE(factory.ValidateGenbank(GenbankLinesOf({"LOCUS", "ORIGIN", "1 acgt", "//"})));
  // The number after "GI:" wins over the accession version AB1.1. The second text has no GI part
  // and yields the number it starts with.
  EXPECT_EQ(TSequenceFactory::ExtractVersion("VERSION     AB1.1  GI:12345"), "12345");
  EXPECT_EQ(TSequenceFactory::ExtractVersion("  123 rest"), "123");
  EXPECT_TRUE(TSequenceFactory::IsBoundary("journal x"));
  EXPECT_FALSE(TSequenceFactory::IsBoundary("complete cds."));
  // The rest of the ACCESSION line is returned whole, secondary numbers included.
  EXPECT_EQ(TSequenceFactory::FindGenbankAccessionNum(GenbankLinesOf({"LOCUS", "ACCESSION   X12345 Y1"})), "X12345 Y1");
}

// ---- FASTA ----

TEST(SequenceFactoryFasta, TitlesGiveNameAndIdentifier) {
  struct TCase {
    const char* Title;
    const char* Name;
    const char* Source;
    const char* Id;
  };
  // The name is the text after the last bar, description included, or the whole title if there is
  // no bar. The source is returned in lower case, but the number is found only under a lower-case
  // "gi": "GI" gives the source gi with an undefined number.
  const std::vector<TCase> cases = {
      {">gi|123|gb|AB1|name", "name", "gi", "123"},
      {">sp|P1|X_Y desc", "X_Y desc", "sp", "P1"},
      {">seq1 desc", "seq1 desc", "undefined", "undefined"},
      {">GI|123|x", "x", "gi", "undefined"},
      {">tr|Q9|Q9_HUMAN", "Q9_HUMAN", "tr", "Q9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    auto seq = TSequenceFactory::GenerateFastaSequenceObject(c.Title, "  ACGT \n");
    EXPECT_EQ(seq->SeqName, c.Name);
    EXPECT_EQ(seq->IdSource, c.Source);
    EXPECT_EQ(seq->IdNumber, c.Id);
    EXPECT_EQ(seq->GetSeqData(), "ACGT");
  }
}

TEST(SequenceFactoryFasta, Validation) {
  // Empty data passes, while a blank inside the data and the letters J and O are refused.
  EXPECT_TRUE(TSequenceFactory::ValidateSequenceData(""));
  EXPECT_TRUE(TSequenceFactory::ValidateSequenceData("acgt-*N"));
  EXPECT_FALSE(TSequenceFactory::ValidateSequenceData("ACG T"));
  EXPECT_FALSE(TSequenceFactory::ValidateSequenceData("ACGJ"));
  EXPECT_FALSE(TSequenceFactory::ValidateSequenceData("acgo"));
  EXPECT_TRUE(TSequenceFactory::ValidateFastaSequenceId("text >x"));

  // ValidateFasta edits the list it is given: six lines go in and five remain, the blank one among
  // them. A caller that needs the original lines must keep a copy.
  TStringList lines = GenbankLinesOf({">a", "ACGT", "", "External LINK to somewhere", ">b", "MKV*"});
  EXPECT_TRUE(TSequenceFactory::ValidateFasta(lines));
  EXPECT_EQ(lines.Count(), 5);  // the link line is gone
  TStringList bad = GenbankLinesOf({">a", "AC GT"});
  EXPECT_FALSE(TSequenceFactory::ValidateFasta(bad));

  // Page text before the first title and after the data is tolerated, but a blank inside the data
  // right after a title is not. Two titles without data pass; a text without a title fails.
  EXPECT_TRUE(TSequenceFactory::ValidateMessyFasta(GenbankLinesOf({"Some page text 1 2", ">a", "ACGT", "more text"})));
  EXPECT_FALSE(TSequenceFactory::ValidateMessyFasta(GenbankLinesOf({">a", "AC GT"})));
  EXPECT_FALSE(TSequenceFactory::ValidateMessyFasta(GenbankLinesOf({"no records here"})));
  EXPECT_TRUE(TSequenceFactory::ValidateMessyFasta(GenbankLinesOf({">a", ">b"})));
}

TEST(SequenceFactory, ReverseComplementCoversEveryIupacCode) {
  // Biopython: Seq("ACGTRYKMSWBDHVN-").reverse_complement() == "-NBDHVWSKMRYACGT".
  EXPECT_EQ(TSequenceFactory::ReverseComplement("ACGTRYKMSWBDHVN-"), "-NBDHVWSKMRYACGT");
  // Lower case comes back as upper case. U pairs with A, and A yields T, so the result is DNA even
  // for RNA input.
  EXPECT_EQ(TSequenceFactory::ReverseComplement("acgu"), "ACGT");
  // Characters without a complement are kept and just change places: of "A*X?" only the A is
  // altered, to T.
  EXPECT_EQ(TSequenceFactory::ReverseComplement("A*X?"), "?X*T");
  EXPECT_EQ(TSequenceFactory::ReverseComplement(""), "");
}

TEST(SequenceFactory, DataTypeFromTheFirst500Characters) {
  // Upper-case N and gaps do not count against nucleotides, so a text made up of them alone is
  // still taken for nucleotide data.
  EXPECT_EQ(TSequenceFactory::DetermineDataType("---NNN"), snNucleotide);
  EXPECT_EQ(TSequenceFactory::DetermineDataType("ACGTN-"), snNucleotide);
  EXPECT_EQ(TSequenceFactory::DetermineDataType("acgtnnnnnn"), snProtein);  // lower-case n counts against
  EXPECT_EQ(TSequenceFactory::DetermineDataType("MKVLAAGIVA"), snProtein);
  // Half of these 1000 letters are L, but they lie beyond the part that is examined.
  EXPECT_EQ(TSequenceFactory::DetermineDataType(std::string(500, 'A') + std::string(500, 'L')), snNucleotide);
  EXPECT_EQ(TSequenceFactory::DetermineDataType("ACGTACGTAL"), snNucleotide);  // 9 of 10
}

}  // namespace
}  // namespace zova
