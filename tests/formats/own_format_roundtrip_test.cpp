// The own-format reader reads what the data set's own-format export writes,
// field for field.

#include <gtest/gtest.h>

#include <cmath>

#include "common/genetic_codes.h"
#include "data/data_export.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "formats/own_format_reader.h"
#include "formats/own_format_test_support.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using own_format_test::KeywordFile;
using test::TTempDir;

// Serves both as input to MakeData and as the expected result after reading. The defaults, such as
// -1 for the year and NoMonth, stand for attributes not given and must come back unchanged too.
struct TTaxon {
  std::string Name;
  std::string Seq;
  std::string Group;
  std::string Species;
  std::string Population;
  std::string Country;
  std::string City;
  int16_t Year = -1;
  TCalendarMonth Month = NoMonth;
  uint8_t Day = 0;
  double Time = 0;
};

// Sites count from zero and both ends are included: 0 to 14 is 15 sites, and the next domain
// starts at 15.
struct TDomain {
  std::string Name;
  std::string Gene;
  int32_t From;
  int32_t To;
  bool Coding;
  int32_t CodonStart;
};

// Taxa with attributes (one with characters the label command escapes), two coding
// genes around a non-coding stretch and site labels.
std::unique_ptr<TD_InputSeqData> MakeData(const std::vector<TTaxon>& Taxa, const std::vector<TDomain>& Domains,
                                          const std::string& Labels) {
  // The steps below depend on their order: taxa first, because they determine the number of sites,
  // then domains and marks, and Initialize once everything is in place.
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  for (const TTaxon& t : Taxa) {
    // The returned pointer is not owned here; the attributes are written straight into the taxon
    // inside the data set.
    TOtuInfo* info = data->AddTaxon(t.Name, t.Seq, t.Group);
    TGeographicalInfo& geo = *info->GeographicalInfo;
    geo.SpName = t.Species;
    geo.PopName = t.Population;
    geo.Country = t.Country;
    geo.City = t.City;
    geo.Year = t.Year;
    geo.Month = t.Month;
    geo.Day = t.Day;
    geo.ReferenceTime = t.Time;
  }
  auto domains = std::make_unique<TAllDomainInfo>();
  auto marks = std::make_unique<TAllSiteDomainMark>();
  // Takes the site count from the data, so it has to follow the loop that adds the taxa.
  marks->SetNoOfSites(data->GetNoOfSites());
  for (const TDomain& d : Domains) {
    auto info = std::make_unique<TDomainInfo>();
    info->Name = d.Name;
    info->GeneName = d.Gene;
    info->FromSite = d.From;
    info->ToSite = d.To;
    info->IsCoding = d.Coding;
    info->CodonStart = d.CodonStart;
    // One coding domain is enough to make the whole data set coding.
    if (d.Coding) data->SetIsCoding(true);
    // Add takes over the domain, so its fields must be filled before this line. Its result links
    // the sites of the range to that domain.
    marks->SetDomainMarks(d.From, d.To, domains->Add(std::move(info)));
  }
  // The position in the string is the site index and an underscore means no label: "a__b" marks
  // sites 0 and 3.
  for (size_t s = 0; s < Labels.size(); ++s)
    if (Labels[s] != '_') marks->SetSiteMark(static_cast<int32_t>(s), Labels[s]);
  // Ownership passes to the data set only now, because the loops above still write to both
  // objects.
  data->SetAllDomainInfo(std::move(domains));
  data->SetDomainMarks(std::move(marks));
  data->SetCodeName("Vertebrate_Mitochondrial");
  data->SetCodeTable(GetVertebrateMtGeneticCode());
  data->Initialize();
  return data;
}

TEST(OwnFormatRoundTrip, TheReaderReadsWhatTheExportWrites) {
  // The rows differ on purpose: one has a full set of attributes, one has a gap and a group name
  // with characters to escape, and one has a missing site and belongs to the outgroup.
  const std::vector<TTaxon> taxa = {
      {"Homo sapiens", "ATGGCCCTGTGGATGCGCCTCCTGCCCCTGCTGGCGCTG", "Hominini", "Homo sapiens", "Nairobi", "Kenya",
       "Nairobi", 1999, March, 14, 0.5},
      {"Pan troglodytes", "ATGGCCCTGTGGATGCGCCTCCTGCCCCTGCTGGCCCTG", "Hominini", "", "", "", "", -1, NoMonth, 0, 0},
      {"Gorilla", "ATGGCCCTGTGGATGCG-CTCCTGCCCCTGCTGGCGCTG", "a|b=c\\d", "", "", "", "", 2004, NoMonth, 0, 0},
      {"Pongo abelii", "ATGGCCCTATGGATGCGCCTCCTACCCCTGCTGGC?CTG", "outgroup", "", "", "", "", -1, NoMonth, 0, 0},
  };
  // The three ranges cover the 39 sites without a hole: 15, 6 and 18 sites.
  const std::vector<TDomain> domains = {
      {"exon1", "INS", 0, 14, true, 0},
      {"intron1", "INS", 15, 20, false, 0},
      {"exon2", "INS", 21, 38, true, 2},
  };
  const std::string labels = "a__b_____________________________c____*";
  auto data = MakeData(taxa, domains, labels);

  TTempDir dir;
  const std::string file = dir / "roundtrip.zov";
  // Four exports in total, each written to the same path and read back by a new reader.
  for (const bool interleaved : {true, false}) {
    for (const bool identical : {true, false}) {
      TSeqExportOptions o;
      o.SetExportFormat(zefZova);
      o.IsInterleaved = interleaved;
      // Far fewer than the 39 sites, so the reader has to join each sequence from several pieces.
      o.SitesPerLine = 9;
      o.IsCodonByCodonWriting = true;
      // Site numbers are extra text around the sequences, which the reader must not take for data.
      o.IsWriteSiteNumAtTop = true;
      o.IsWriteSiteNumAtEnd = true;
      o.FileTitle = "Insulin";
      o.FileDescription = "Four apes, two exons";
      TSeqExplorerView view;
      // When set, the export can write the identical symbol for a base equal to the first row's;
      // the reader has to turn it back into the base, since full sequences are compared below.
      view.UseIdenticalSymbol = identical;
      ASSERT_TRUE(WriteExportDataToFile(*data, o, file, nullptr, nullptr, &view));

      TLexSeq r;
      // Keywords and file are set before ReadHeader, and the header is read before the data, since
      // it tells how to read the rows.
      r.SetKeywords(KeywordFile());
      r.SetDataFile(file);
      r.ReadHeader();
      r.ReadData();
      // Builds the marks per site that the last loop reads through FSiteDomainMark.
      r.ConstructAllSiteDomainMark();
      SCOPED_TRACE(std::string(interleaved ? "interleaved" : "sequential") + (identical ? " identical" : ""));

      EXPECT_EQ(r.FTitle, "Insulin");
      EXPECT_EQ(r.FDescription, "Four apes, two exons");
      EXPECT_EQ(r.FDataType, snNucleotide);
      EXPECT_EQ(r.FCodeTableName, "Vertebrate_Mitochondrial");
      EXPECT_EQ(r.FGapSym, data->GetGapSym());
      EXPECT_EQ(r.FMissingSym, data->GetMissSym());
      EXPECT_EQ(r.FIdenticalSym, data->GetIdenSym());
      // These two stop the test on a mismatch, because the loops below index by the fixed counts 4
      // and 39.
      ASSERT_EQ(r.FNoOfTaxa, 4);
      ASSERT_EQ(r.FNoOfSites, 39);
      for (int32_t i = 0; i < 4; ++i) {
        const TTaxon& t = taxa[static_cast<size_t>(i)];
        EXPECT_EQ(r.GetTaxon(i), t.Name);
        EXPECT_EQ(std::string(r.GetSequence(i).get()), t.Seq) << t.Name;
        EXPECT_EQ(r.GetGpName(i), t.Group);
        // MakeData never sets an outgroup flag; the reader derives it from the group name.
        EXPECT_EQ(r.GetIsOutgroupMember(i), t.Group == "outgroup");
        EXPECT_EQ(r.GetSpName(i), t.Species);
        EXPECT_EQ(r.GetPopName(i), t.Population);
        const TGeographicalInfo& geo = *r.GetGeographicalInfo(i);
        EXPECT_EQ(geo.Country, t.Country);
        EXPECT_EQ(geo.City, t.City);
        EXPECT_EQ(geo.Year, t.Year);
        EXPECT_EQ(geo.Month, t.Month);
        EXPECT_EQ(geo.Day, t.Day);
        // The time passes through text in the file, so a small rounding difference is allowed.
        EXPECT_NEAR(geo.ReferenceTime, t.Time, 1e-6);
      }
      ASSERT_EQ(r.GetNoOfDomains(), 3);
      for (int32_t k = 0; k < 3; ++k) {
        const TDomainInfo& got = *r.FAllDomainInfo->GetDomainInfo(k);
        const TDomain& want = domains[static_cast<size_t>(k)];
        EXPECT_EQ(got.Name, want.Name);
        EXPECT_EQ(got.GeneName, want.Gene);
        EXPECT_EQ(got.FromSite, want.From);
        EXPECT_EQ(got.ToSite, want.To);
        EXPECT_EQ(got.IsCoding, want.Coding);
        // The codon start has a meaning only for coding domains, so the intron's value is not
        // compared.
        if (want.Coding) {
          EXPECT_EQ(got.CodonStart, want.CodonStart);
        }
      }
      for (int32_t s = 0; s < 39; ++s) {
        // The reader reports a site without a label as a blank, not as the underscore used in the
        // string above.
        const char want = labels[static_cast<size_t>(s)] == '_' ? ' ' : labels[static_cast<size_t>(s)];
        EXPECT_EQ(r.FSiteDomainMark->GetOwnSiteMark(s), want) << "site " << s;
      }
    }
  }
}

}  // namespace
}  // namespace zova
