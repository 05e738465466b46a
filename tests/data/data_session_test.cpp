/*
 * Writes sequence and distance data sets as session files, reads them back and compares the result
 * with the live objects, and also feeds the readers damaged and older files. Reading goes in a
 * fixed order on one stream: the header first, because the body reader needs its version, then the
 * body, then the end marker. Full files go through ReadDataSessionFile, while tests that patch
 * bytes or count fields work on string buffers. The fixture installs its own data host, whose
 * title and description end up in the header. Smaller tests take comma lists, domain records and
 * site mark sections through the same write-and-read cycle.
 */
#include "data/data_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/environment_info.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/session_io.h"
#include "data/data_writers_test_support.h"
#include "data/input_seq_data.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test::MakeSeqData;
using test::ReadFileBytes;
using test::TSeqRow;

std::string Fixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/data/" + Name; }

// Swaps in a data host for the length of one test. SetDataHost hands back the host it replaces,
// and TearDown puts that one back before the Host member is destroyed, so no later test is left
// with a pointer to a dead object.
class DataSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevious = SetDataHost(&Host);
    // The title holds a comma to show that header strings are not treated as comma lists. The
    // length of both strings also enters the byte offsets worked out in the damaged-file test.
    Host.DataTitle = "Primates, mostly";
    Host.DataDescr = "a description";
  }
  void TearDown() override { SetDataHost(FPrevious); }
  TDefaultDataHost Host;
  // Collects the messages that would be shown to a user, so a test can check both that a save was
  // silent and what a failed save said.
  TScopedRecordingDialogs Dialogs;
  test::TTempDir Dir;

 private:
  IDataHost* FPrevious = nullptr;
};

// ---- Comma lists ----

TEST(DataSessionCommaLists, PlainListsKeepTheLayoutAndCommasSurvive) {
  // Lists without commas are written exactly as the layout has them.
  EXPECT_EQ(EncodeCommaList({"a"}), "a");
  // A list of n items has n - 1 commas, so three empty items become two commas.
  EXPECT_EQ(EncodeCommaList({"", "", ""}), ",,");
  EXPECT_EQ(EncodeCommaList({"a%b", "c"}), "a%b,c");
  EXPECT_EQ(DecodeCommaList(",,"), (std::vector<std::string>{"", "", ""}));
  // Empty text stands for one empty item, not for no items. A list without items therefore has no
  // text of its own, which is why a distance data set without taxa cannot be saved.
  EXPECT_EQ(DecodeCommaList(""), (std::vector<std::string>{""}));
  // Older files are read as they always were, escapes and all.
  EXPECT_EQ(DecodeCommaList("a%2Cb,c"), (std::vector<std::string>{"a%2Cb", "c"}));

  // Mixes the items that could upset the escaping: a comma inside a name, an empty item, a percent
  // sign next to a comma, and an item that starts with a control character. The commas inside
  // items switch the whole list to the escaped form.
  const std::vector<std::string> items = {"Homo sapiens, strain A", "", "100%,", "\x01x", "plain"};
  const std::string text = EncodeCommaList(items);
  // The mark in front tells the decoder to undo escapes. Without it "a%2Cb" is taken literally, as
  // the check above on older text shows.
  EXPECT_EQ(text[0], EscapedCommaListMark);
  // A reader that only cuts at commas still finds one item per taxon.
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), static_cast<long>(items.size() - 1));
  // Five items give exactly four commas in the text, yet the decoder returns the commas that
  // belong to the names.
  EXPECT_EQ(DecodeCommaList(text), items);
}

// ---- Sequence sessions ----

// Coding data: gene G over sites 0-5 and 12-17 with domain D between,
// a non-coding domain N over 18-20 and sites 21-23 outside every record.
std::unique_ptr<TD_InputSeqData> RichData() {
  // D lies inside the range of G, so the sites form four runs: G on 0-5, D on 6-11, G again on
  // 12-17 and N on 18-20. The rows hold a gap and a missing-data symbol, and the first name and
  // two groups contain commas or repeat, which puts the escaped lists to use.
  auto data = MakeSeqData({{"Homo sapiens, strain A", "ATGAAACCCGGGTTTAAAC-GTTA", "grp, one"},
                           {"Pan", "ATGAAACCCGGGTTTAAACAGTTC", "outgroup"},
                           {"Gorilla", "ATGAAGCCCGGGTTCAA?CAGTTA"},
                           {"Mus", "ATGCAACCCGGATTTAAACAGTTA", "grp, one"}},
                          true, {{"G", 0, 17, true, 0, "G", true}, {"D", 6, 11, true, 0, "G"}, {"N", 18, 20}}, true);
  data->SetCodeName("Standard");
  TAllOtuInfo& taxa = *data->GetOtuInfos();
  // The unused and the hidden flag are set on different taxa, so a writer or reader that mixed up
  // the two would fail the comparison.
  taxa.GetOtuInfo(2)->IsUsed = false;
  taxa.GetOtuInfo(3)->IsHidden = true;
  TGeographicalInfo& geo = *taxa.GetOtuInfo(0)->GeographicalInfo;
  geo.Country = "USA";
  geo.City = "Washington, DC";
  geo.Year = 1999;
  geo.Month = March;
  // The first two taxa fill different geographical fields and the other two none, so a value that
  // slid to a neighbouring taxon or field would show up.
  taxa.GetOtuInfo(1)->GeographicalInfo->SpName = "troglodytes";
  TAllSiteDomainMark& marks = *data->GetDomainMarks();
  marks.SetSiteMark(1, 'a');
  marks.SetSiteMark(7, 'b');
  marks.SetSiteMark(22, 'a');
  std::string msg;
  // This label goes in through the override call instead of SetSiteMark. After reading it is
  // expected as a plain third label type, next to a and b.
  EXPECT_TRUE(marks.AddSiteLabelOverrides('z', "4", msg)) << msg;
  // Set by hand so that the stored flag differs from the state of freshly restored marks. The
  // round trip expects true in the section info and false on the marks themselves.
  marks.IsDirty = true;
  marks.UseIndependentSites = false;
  data->ViewState().CurAttrDisp = zovVar;
  data->UpdateSiteAttrArray(true);
  data->AddSearchResult(std::make_unique<TSearchResult>(2, 1, 5, "gaa", "GAA", "GAA"));
  // The second hit has a comma in its motif, and its three text fields differ from one another, so
  // swapped or cut strings would be noticed.
  data->AddSearchResult(std::make_unique<TSearchResult>(9, 3, 12, "g,g", "GGG", "GGA"));
  return data;
}

// Fills the view with a mix of true and false flags and unusual font values, so that lost or
// swapped fields can be told apart. The view keeps a pointer to a domain record of Data, so Data
// must outlive it.
TSeqExplorerView RichView(const TD_InputSeqData& Data) {
  TSeqExplorerView view;
  view.DispTaxaNames = false;
  view.DispSelTaxaItem = true;
  view.UseIdenticalSymbol = true;
  view.ColorCells = true;
  view.HighlightVariable = true;
  view.CurAttrDisp = zovVar;
  view.HighlightLabelled = true;
  view.StatsHighlightedSitesOnly = true;
  view.StatsAllSelectedSites = false;
  view.StatDispInCsv = true;
  view.StatDispInText = false;
  view.DispSelTaxaRestored = true;
  view.ReservedFlag22 = true;
  view.HideMotifSearchResults = true;
  view.HighlightColor = 0x00FF00;
  view.FontName = "DejaVu Sans Mono";
  view.FontCharset = 161;
  view.FontColor = 0x123456;
  view.FontSize = 11;
  view.FontItalic = true;
  view.FontStrikeOut = true;
  view.MotifQuery = "GAA";
  view.NameQuery = "Pan, maybe";
  view.GridRow = 0;  // never written below 1
  view.GridCol = 7;
  // Any site of D gives the same record. A session cannot hold the pointer, so it stores a site
  // number: site 8 is passed in here and the image is expected to hold 6, where D starts.
  view.StatusBarDomain = Data.GetDomainMark(8);  // D
  return view;
}

TEST_F(DataSessionTest, SequenceSessionRoundTripKeepsEveryField) {
  auto data = RichData();
  const TSeqExplorerView view = RichView(*data);
  const std::string file = Dir / "rich.zdsx";
  ASSERT_TRUE(SaveSession(*data, file, &view));
  EXPECT_TRUE(Dialogs.Shown().empty());
  // The same four bytes open and close a complete file. A different opening marker or a different
  // ending is how the readers tell a broken file from a finished one.
  const std::string bytes = ReadFileBytes(file);
  EXPECT_EQ(bytes.substr(0, 4), "#ZDS");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "#ZDS");

  TDataSessionContents got = ReadDataSessionFile(file);
  EXPECT_EQ(got.Header.Version, 1200);
  EXPECT_EQ(got.Header.Platform, VerifiedTargetPlatform());
  EXPECT_EQ(got.Header.Kind, 1);
  EXPECT_EQ(got.Header.Title, "Primates, mostly");
  EXPECT_EQ(got.Header.Description, "a description");
  EXPECT_FALSE(got.Header.IsOlderVersion());
  // An image holds either sequences or distances. These are ASSERTs because the next line
  // dereferences the pointer.
  ASSERT_TRUE(got.Sequences);
  ASSERT_FALSE(got.Distances);
  const TSeqDataSessionImage& im = *got.Sequences;

  EXPECT_TRUE(im.IsNuc);
  EXPECT_TRUE(im.IsCoding);
  EXPECT_FALSE(im.IsAmino);
  EXPECT_FALSE(im.Translated);
  const int32_t n = data->GetNoOfTaxa();
  const int32_t m = data->GetDomainMarks()->GetNoOfSites();
  ASSERT_EQ(im.OtuInfos->GetNoOfOtus(), n);
  for (int32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const TOtuInfo& a = *data->GetOtuInfos()->GetOtuInfo(i);
    const TOtuInfo& b = *im.OtuInfos->GetOtuInfo(i);
    EXPECT_EQ(b.GetName(), a.GetName());
    EXPECT_EQ(b.GetGpName(), a.GetGpName());
    EXPECT_EQ(b.IsOutgroupMember, a.IsOutgroupMember);
    EXPECT_EQ(b.IsUsed, a.IsUsed);
    EXPECT_EQ(b.IsHidden, a.IsHidden);
    EXPECT_EQ(b.GeographicalInfo->ZovFileCommandString(), a.GeographicalInfo->ZovFileCommandString());
    // Both strings are built with an explicit length of m, the number of sites in the domain
    // marks, so the comparison covers those 24 characters including the gap and missing symbols.
    EXPECT_EQ(std::string(b.GetSequence(), static_cast<size_t>(m)),
              std::string(a.GetSequence(), static_cast<size_t>(m)));
  }
  EXPECT_TRUE(im.OtuInfos->GetOtuInfo(1)->IsOutgroupMember);
  EXPECT_EQ(im.OtuInfos->GetOtuInfo(0)->GetCity(), "Washington, DC");
  EXPECT_EQ(im.OtuInfos->GetOtuInfo(1)->GetSpName(), "troglodytes");

  EXPECT_EQ(im.NoOfSites, data->GetNoOfSites());
  EXPECT_EQ(im.NoOfSitesUsed, data->GetNoOfSitesUsed());
  EXPECT_EQ(im.NoOfMarkedSites, m);
  for (size_t a = 0; a < im.AttrCounts.size(); ++a)
    EXPECT_EQ(im.AttrCounts[a], data->GetAttrCount(static_cast<TSiteAttrType>(a))) << a;
  EXPECT_EQ(im.GapSym, '-');
  EXPECT_EQ(im.MissSym, '?');
  EXPECT_EQ(im.IdenSym, '.');
  ASSERT_TRUE(im.HasCodonPositions);
  EXPECT_EQ(im.CodonPos1.Values(), data->GetCodonPos1()->Values());
  EXPECT_EQ(im.CodonPos2.Values(), data->GetCodonPos2()->Values());
  EXPECT_EQ(im.CodonPos3.Values(), data->GetCodonPos3()->Values());
  EXPECT_EQ(im.DispTaxaList.Values(), data->GetDispTaxaList()->Values());
  ASSERT_EQ(im.SiteAttrs.size(), static_cast<size_t>(m));
  for (int32_t s = 0; s < m; ++s) {
    // A session stores four bytes of attributes per site, which leaves room for members 0 to 31.
    // The live set is cut down to the same members first, or a site with a higher member set would
    // never compare equal.
    TSiteAttr low = data->GetSiteAttr(s);
    low.KeepOnly(32);
    EXPECT_EQ(im.SiteAttrs[static_cast<size_t>(s)], low) << s;
  }
  EXPECT_EQ(im.NoOfCodonSitesUsed, data->GetNoOfCodonSitesUsed());

  // Genes, domains and labels: the split gene comes back as one record with
  // the same sites and codon frame; the override label is kept as a label.
  const TAllSiteDomainMark& before = *data->GetDomainMarks();
  const TAllSiteDomainMark& after = *im.DomainMarks;
  // Runs and records are counted separately: G, D, G and N make four runs, but the two runs of G
  // share a record, so three records are left.
  EXPECT_EQ(im.SiteMarkInfo.RunCount, 4);
  EXPECT_EQ(im.DomainInfos->GetNoOfDomains(), 3);
  for (int32_t s = 0; s < m; ++s) {
    SCOPED_TRACE(s);
    const TDomainInfo* x = before.GetDomainMark(s);
    const TDomainInfo* y = after.GetDomainMark(s);
    // Both sides must agree on whether the site has a record. The ASSERT stops the test before the
    // block below dereferences a null pointer on one side.
    ASSERT_EQ(x == nullptr, y == nullptr);
    if (x) {
      EXPECT_EQ(y->Name, x->Name);
      EXPECT_EQ(y->GeneName, x->GeneName);
      EXPECT_EQ(y->IsGene, x->IsGene);
      EXPECT_EQ(y->IsCoding, x->IsCoding);
      EXPECT_EQ(y->IsUsed, x->IsUsed);
      EXPECT_EQ(y->GetCodonSiteAttr(s), x->GetCodonSiteAttr(s));
    }
    EXPECT_EQ(after.GetSiteMark(s), before.GetSiteMark(s));
  }
  // Compares pointers, not contents: two equal copies of G would pass the name checks above and
  // still be wrong here. The span must also run on across D, from 0 to 17.
  EXPECT_EQ(after.GetDomainMark(0), after.GetDomainMark(12));
  EXPECT_EQ(after.GetDomainMark(0)->FromSite, 0);
  EXPECT_EQ(after.GetDomainMark(0)->ToSite, 17);
  EXPECT_EQ(after.LabelledSiteCount, before.LabelledSiteCount);
  EXPECT_EQ(im.SiteMarkInfo.LabelledSiteCount, before.LabelledSiteCount);
  ASSERT_EQ(after.GetNoOfSiteLabelTypes(), 3);
  EXPECT_EQ(after.GetSiteLabelType(0), 'a');
  EXPECT_EQ(after.GetSiteLabelType(1), 'b');
  EXPECT_EQ(after.GetSiteLabelType(2), 'z');
  // The image keeps the stored flag in SiteMarkInfo, while the rebuilt marks start out clean. Code
  // that needs the saved state has to take it from the info.
  EXPECT_TRUE(im.SiteMarkInfo.IsDirty);
  EXPECT_FALSE(after.IsDirty);
  EXPECT_FALSE(after.UseIndependentSites);

  EXPECT_EQ(im.CodeName, "Standard");
  EXPECT_EQ(im.CodeTable, GetStandardGeneticCode());
  // First site of D, derived from the record that the view pointed to.
  EXPECT_EQ(im.StatusBarDomainSite, 6);
  EXPECT_EQ(im.HighlightColor, 0x00FF00);
  EXPECT_EQ(im.ViewFlags, SeqExplorerViewFlags(view));
  EXPECT_EQ(im.FontName, "DejaVu Sans Mono");
  EXPECT_EQ(im.FontCharset, 161);
  EXPECT_EQ(im.FontColor, 0x123456);
  EXPECT_EQ(im.FontSize, 11);
  // Italic sits in slot 1 and strikeout in slot 3, the two styles RichView turns on.
  EXPECT_EQ(im.FontStyles, (std::array<bool, 4>{false, true, false, true}));
  ASSERT_EQ(im.SearchResults.size(), 2u);
  for (size_t h = 0; h < 2; ++h) {
    const TSearchResult& a = *data->GetSearchResult(static_cast<int32_t>(h));
    const TSearchResult& b = *im.SearchResults[h];
    // Tying the fields into tuples compares a whole hit in one step. A new field of TSearchResult
    // has to be added to both ties to be covered.
    EXPECT_EQ(std::tie(b.StartSite, b.SeqIndex, b.EndSite, b.UserMotif, b.SearchedMotif, b.MatchedText),
              std::tie(a.StartSite, a.SeqIndex, a.EndSite, a.UserMotif, a.SearchedMotif, a.MatchedText));
  }
  EXPECT_EQ(im.MotifQuery, "GAA");
  EXPECT_EQ(im.NameQuery, "Pan, maybe");
  // The view had row 0, and the writer raised it to 1. The column was already in range and comes
  // back as it was.
  EXPECT_EQ(im.GridRow, 1);
  EXPECT_EQ(im.GridCol, 7);
  EXPECT_EQ(im.JobsPending, data->GetJobsPending());

  // The explorer's state comes back (the highlight flags are exclusive).
  TSeqExplorerView restored;
  // Takes the image back to a live view. Comparing the complete flag arrays catches a flag that is
  // written but not restored, and the domain pointer must be resolved again from the stored site
  // number.
  RestoreSeqExplorerView(im, restored);
  EXPECT_EQ(SeqExplorerViewFlags(restored), SeqExplorerViewFlags(view));
  EXPECT_EQ(restored.CurAttrDisp, zovVar);
  EXPECT_EQ(restored.NameQuery, view.NameQuery);
  ASSERT_NE(restored.StatusBarDomain, nullptr);
  EXPECT_EQ(restored.StatusBarDomain->Name, "D");
}

// Reads the buffer by hand in layout order instead of through the body reader. A round trip would
// still pass if writer and reader changed together, but this test would not, so a failure here
// means that existing files are affected. Each read starts where the last one stopped, so a single
// wrong size shifts all that follow.
TEST_F(DataSessionTest, SessionBufferHoldsTheLayoutFieldByField) {
  // One taxon, three sites, no genes: the bytes as the layout gives them.
  auto data = MakeSeqData({{"x", "ACG"}});
  TSeqExplorerView view;
  std::string buffer;
  WriteSeqDataSession(*data, view, buffer);
  std::istringstream in(buffer);
  std::istream& r = in;
  const TDataSessionHeader h = ReadDataSessionHeader(r);
  EXPECT_EQ(h.Kind, 1);
  EXPECT_EQ(session_io::ReadInt32(r), 0);   // reserved
  EXPECT_TRUE(ReadBooleanFromFile(r));      // nucleotide
  EXPECT_FALSE(ReadBooleanFromFile(r));     // coding
  EXPECT_FALSE(ReadBooleanFromFile(r));     // amino
  EXPECT_FALSE(ReadBooleanFromFile(r));     // translated
  EXPECT_EQ(ReadStringFromFile(r), "x");    // one name, no comma
  EXPECT_EQ(ReadStringFromFile(r), "");     // one empty group
  EXPECT_EQ(session_io::ReadInt32(r), 3);   // sites
  // Read to move past the field, without a check of its value.
  session_io::ReadInt32(r);                 // used sites
  EXPECT_EQ(session_io::ReadInt32(r), 3);   // M
  EXPECT_EQ(session_io::ReadInt32(r), 36);  // attribute counts
  // The count comes first, then 36 values of four bytes, 144 bytes in all.
  session_io::SkipBytes(r, 36 * 4);
  char chars[3];
  session_io::ReadBytes(r, chars, 3);
  EXPECT_EQ(std::string(chars, 3), "ACG");
  session_io::ReadBytes(r, chars, 3);
  // The symbols for gap, missing data and identity, in that order.
  EXPECT_EQ(std::string(chars, 3), "-?.");
  TLongintList disp;  // no codon positions for non-coding data
  ReadLongintListFromFile(r, disp);
  EXPECT_EQ(disp.Values(), std::vector<int32_t>{0});
  EXPECT_TRUE(ReadBooleanFromFile(r));
  EXPECT_FALSE(ReadBooleanFromFile(r));
  EXPECT_EQ(ReadStringFromFile(r), NoGeographicalInfo);
  // Three sites at four bytes each, then one four-byte count: 16 bytes.
  session_io::SkipBytes(r, 3 * 4 + 4);      // site attributes, codon used-site count
  EXPECT_EQ(session_io::ReadInt32(r), 0);   // no runs
  // Labels are stored as one character per site, with a space for an unlabelled one, so three
  // sites without labels are three spaces and not an empty string.
  EXPECT_EQ(ReadStringFromFile(r), "   ");  // no labels
}

TEST_F(DataSessionTest, AFailedSaveIsShownNotRaised) {
  auto data = MakeSeqData({{"x", "ACG"}});
  // The folder does not exist, so the file cannot be written. For sequence data the failure comes
  // back as false plus one dialog, whereas the distance SaveSession throws.
  EXPECT_FALSE(SaveSession(*data, Dir / "missing-folder/x.zdsx"));
  // Checks the count before the message is indexed. The rfind call with position 0 then tests for
  // a prefix, since the rest of the text depends on the failure.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg.rfind("Unable to fully write file, please make sure hard disk is not full : ", 0),
            0u);
}

TEST_F(DataSessionTest, ReadersRefuseUnfinishedForeignAndDamagedFiles) {
  // Two taxa give the name list "x,y", a short text that the offset check further down can
  // recognise.
  auto data = MakeSeqData({{"x", "ACGT"}, {"y", "ACGA"}});
  std::string good;
  TSeqExplorerView view;
  WriteSeqDataSession(*data, view, good);
  // Runs the three readers in the order a file needs them, so that damage at the front, in the
  // middle or at the end is met by the reader responsible for it.
  auto read = [](const std::string& Bytes) {
    std::istringstream in(Bytes);
    std::istream& r = in;
    const TDataSessionHeader h = ReadDataSessionHeader(r);
    ReadSeqDataSessionBody(r, h.Version);
    ReadDataSessionEnd(r);
  };
  // Turns an outcome into text that can be compared. EZovaError is the one exception type caught,
  // so anything else a reader lets out ends the test as a failure.
  auto message = [&](const std::string& Bytes) {
    try {
      read(Bytes);
    } catch (const EZovaError& E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };
  // The untouched buffer must pass first, or the refusals below would prove nothing.
  EXPECT_EQ(message(good), "no error");
  EXPECT_EQ(message("#BAD" + good.substr(4)), MsgSessionNotFullySaved);
  EXPECT_EQ(message("#ZDX" + good.substr(4)), MsgNotASessionFile);
  EXPECT_EQ(message("#Z"), MsgNotASessionFile);
  // Swaps the last four bytes for others of the same length, so the body still reads normally and
  // the end check is what refuses the file.
  EXPECT_EQ(message(good.substr(0, good.size() - 4) + "#END"), MsgMissingEndMarker);
  std::string kind = good;
  // Magic, version and platform take four bytes each, which puts the kind at offset 12.
  kind[12] = 7;  // the kind follows magic, version and platform
  EXPECT_EQ(message(kind), MsgUnknownSessionKind);

  // Every shorter file fails with an error, never a crash or a huge allocation.
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_NE(message(good.substr(0, cut)), "no error") << cut;

  // A count far beyond the file is refused before anything is allocated.
  std::string huge = good;
  // Adds up the bytes before the name list: magic, version, platform and kind, the title with its
  // length, the description with its length, the reserved integer and four one-byte flags. With a
  // title of 16 and a description of 13 characters that is 20 + 16 + 4 + 13 + 4 + 4 = 61, where
  // the length of the name list starts.
  const size_t names = 4 + 4 + 4 + 4 + 4 + Host.DataTitle.size() + 4 + Host.DataDescr.size() + 4 + 4;
  // Confirms the offset before anything is overwritten. If the header layout changes, the test
  // stops here and does not patch some other field.
  ASSERT_EQ(huge.substr(names + 4, 3), "x,y");
  // Close to the largest 32-bit value, about two billion characters, and still positive, so a test
  // for negative lengths alone would not refuse it.
  const int32_t big = 0x7FFFFFF0;
  std::memcpy(huge.data() + names, &big, 4);
  EXPECT_NE(message(huge).find("Unable to read string from file Error: "), std::string::npos);
}

// Reads stored files of versions 1011 and 1013, which differ in what they contain. Labels marks
// the fields that the newer one has and the older one lacks. For 1011 the reader must supply
// defaults, such as year -1, an empty country and no codon positions, and still find the fields
// that follow.
TEST_F(DataSessionTest, OlderSequenceSessionsReadByTheirVersion) {
  struct TCase {
    const char* File;
    int32_t Version;
    bool Labels;
    int32_t LastCount;  // attribute count 35
  };
  for (const TCase& c :
       {TCase{"session_seq_v1011.zdsx", 1011, false, 0}, TCase{"session_seq_v1013.zdsx", 1013, true, 6}}) {
    SCOPED_TRACE(c.File);
    TDataSessionContents got = ReadDataSessionFile(Fixture(c.File));
    EXPECT_EQ(got.Header.Version, c.Version);
    EXPECT_TRUE(got.Header.IsOlderVersion());
    EXPECT_EQ(got.Header.Title, "legacy " + std::to_string(c.Version));
    const TSeqDataSessionImage& im = *got.Sequences;
    ASSERT_EQ(im.OtuInfos->GetNoOfOtus(), 2);
    const TOtuInfo& t1 = *im.OtuInfos->GetOtuInfo(0);
    const TOtuInfo& t2 = *im.OtuInfos->GetOtuInfo(1);
    EXPECT_EQ(t1.GetName(), "t1");
    EXPECT_TRUE(t1.IsOutgroupMember);
    EXPECT_EQ(t2.GetGpName(), "");
    EXPECT_TRUE(t1.IsUsed && !t1.IsHidden);
    // The second taxon has both flags the other way round from the first, so flags read in the
    // wrong order or for the wrong taxon would not match.
    EXPECT_TRUE(!t2.IsUsed && t2.IsHidden);
    EXPECT_STREQ(t2.GetSequence(), "ACGTTT");
    EXPECT_EQ(t1.GetYear(), c.Labels ? 1999 : -1);
    EXPECT_EQ(t1.GetCountry(), c.Labels ? "Peru" : "");
    EXPECT_FALSE(t2.GetHasAnyGeographicalInfo());
    EXPECT_EQ(im.NoOfSitesUsed, 5);
    EXPECT_EQ(im.AttrCounts[0], 1);
    EXPECT_EQ(im.AttrCounts[29], 6);
    EXPECT_EQ(im.AttrCounts[30], c.Labels ? 1 : 0);
    EXPECT_EQ(im.AttrCounts[35], c.LastCount);
    EXPECT_EQ(im.HasCodonPositions, c.Labels);
    EXPECT_EQ(im.DispTaxaList.Values(), (std::vector<int32_t>{1, 0}));
    // Site 5 stored bit 31 (zovNucLabelled); the members above 31 are clear.
    EXPECT_EQ(im.SiteAttrs[5], (TSiteAttr{zovUse, zov1stBase, zovNucLabelled}));
    EXPECT_EQ(im.SiteAttrs[0], (TSiteAttr{zovUse, zov0thBase}));
    const TDomainInfo* dom = im.DomainMarks->GetDomainMark(3);
    ASSERT_NE(dom, nullptr);
    EXPECT_EQ(dom->Name, "dom");
    // Zero-based, like the accepted range 0 to 2 that the record tests check.
    EXPECT_EQ(dom->CodonStart, 1);
    EXPECT_EQ(im.DomainMarks->GetDomainMark(1), nullptr);
    EXPECT_EQ(im.DomainMarks->GetDomainMark(5), nullptr);
    EXPECT_EQ(im.DomainMarks->SiteLabelsString(), "__a__b");
    // The first label type is b although a marks an earlier site, so the order of types does not
    // follow the order of sites.
    EXPECT_EQ(im.DomainMarks->GetSiteLabelType(0), 'b');
    EXPECT_FALSE(im.DomainMarks->UseIndependentSites);
    EXPECT_EQ(im.StatusBarDomainSite, 3);
    // Flag 10 exists from version 1013 on.
    EXPECT_EQ(im.ViewFlags[9], c.Labels);
    EXPECT_TRUE(im.ViewFlags[21]);
    EXPECT_EQ(im.FontName, "Arial");
    ASSERT_EQ(im.SearchResults.size(), 1u);
    EXPECT_EQ(im.SearchResults[0]->MatchedText, "GTA");
    EXPECT_EQ(im.GridCol, 4);
    EXPECT_EQ(im.JobsPending, (TToJobsPending{svUpdateCodonSiteType, svUpdateAminoVar}));
    TSeqExplorerView view;
    RestoreSeqExplorerView(im, view);
    // Flags 8 (parsimony-informative) and, from 1013, 10 (labelled) are set.
    EXPECT_EQ(view.CurAttrDisp, zovParsimInfo);
    EXPECT_EQ(view.StatusBarDomain, dom);
  }
}

// ---- Distance sessions ----

TEST_F(DataSessionTest, DistanceSessionRoundTrip) {
  // The pair Pan and Mus has no valid distance, which must come back as the same marker value.
  // Names and groups with commas use the escaped lists here as well.
  auto data = std::make_unique<TD_InputDistdata>();
  data->AddTaxon("Homo sapiens, strain A", {0, 0.25, 0.5}, "grp, one");
  data->AddTaxon("Pan", {0.25, 0, InvalidDistValue}, "outgroup");
  data->AddTaxon("Mus", {0.5, InvalidDistValue, 0});
  data->Initialize();
  TAllOtuInfo& taxa = *data->GetOtuInfos();
  taxa.GetOtuInfo(1)->IsUsed = false;
  taxa.GetOtuInfo(0)->GeographicalInfo->City = "Washington, DC";
  taxa.GetOtuInfo(2)->GeographicalInfo->PopName = "lab";
  // Moving a taxon before saving makes its place in the list differ from its place at input. A
  // writer that confused the two would return the distances of the wrong pairs: Distance(0, 1) is
  // now Mus and Homo, 0.5, no longer Homo and Pan, 0.25.
  taxa.Move(2, 0);  // Mus, Homo, Pan: rows follow their taxa
  data->ViewState().DispGpNamesItem = true;
  data->ViewState().DecimalPlaces = 6;
  data->ViewState().IntegerPartWidth = 33;
  data->ViewState().FontName = "Mono";
  data->ViewState().FontCharset = 2;
  data->ViewState().FontSize = 14;
  // Called after the move and the change of the used flag, because the list compared below has to
  // reflect both.
  data->UpdateDispTaxaList();
  const std::string file = Dir / "dist.zdsx";
  data->SaveSession(file);
  EXPECT_EQ(ReadFileBytes(file).substr(0, 4), "#ZDS");

  TDataSessionContents got = ReadDataSessionFile(file);
  EXPECT_EQ(got.Header.Kind, 2);
  EXPECT_EQ(got.Header.Title, "Primates, mostly");
  ASSERT_TRUE(got.Distances);
  const TD_InputDistdata& back = *got.Distances->Data;
  ASSERT_EQ(back.GetNoOfTaxa(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TOtuInfo& a = *taxa.GetOtuInfo(i);
    const TOtuInfo& b = *back.GetOtuInfos()->GetOtuInfo(i);
    EXPECT_EQ(b.GetName(), a.GetName());
    EXPECT_EQ(b.GetGpName(), a.GetGpName());
    EXPECT_EQ(b.GetSpName(), a.GetSpName());
    EXPECT_EQ(b.GetPopName(), a.GetPopName());
    EXPECT_EQ(b.GeographicalInfo->ZovFileCommandString(), a.GeographicalInfo->ZovFileCommandString());
    // The Id must survive too, not just the order of the taxa.
    EXPECT_EQ(b.Id, a.Id);
    EXPECT_EQ(b.IsUsed, a.IsUsed);
    EXPECT_EQ(b.IsOutgroupMember, a.IsOutgroupMember);
    for (int32_t j = 0; j < 3; ++j) {
      // The diagonal is left out, as a taxon has no distance to itself worth comparing.
      if (i != j) {
        EXPECT_EQ(back.Distance(i, j), data->Distance(i, j)) << j;
      }
    }
  }
  EXPECT_EQ(back.GetOtuInfos()->GetOtuInfo(1)->GetCity(), "Washington, DC");
  EXPECT_EQ(back.GetDispTaxaList()->Values(), data->GetDispTaxaList()->Values());
  // The invalid pair does not count towards the maximum, which is the 0.5 between Homo and Mus.
  EXPECT_EQ(back.GetMaxDistance(), 0.5);
  const TDistExplorerView& v = got.Distances->View;
  EXPECT_FALSE(v.DispSelTaxaItem);
  EXPECT_TRUE(v.DispGpNamesItem);
  EXPECT_EQ(v.DecimalPlaces, 6);
  EXPECT_EQ(v.IntegerPartWidth, 33);
  EXPECT_EQ(v.FontName, "Mono");
  EXPECT_EQ(v.FontCharset, 2);
  EXPECT_EQ(v.FontSize, 14);
}

TEST_F(DataSessionTest, OldDistanceSessionAndBadPositions) {
  TDataSessionContents got = ReadDataSessionFile(Fixture("session_dist_v1000.zdsx"));
  EXPECT_EQ(got.Header.Version, 1000);
  EXPECT_EQ(got.Header.Platform, 0);
  EXPECT_EQ(got.Header.Description, "d");
  const TD_InputDistdata& d = *got.Distances->Data;
  ASSERT_EQ(d.GetNoOfTaxa(), 3);
  EXPECT_EQ(d.GetOtuInfos()->GetOtuInfo(1)->GetGpName(), "g");
  EXPECT_FALSE(d.GetOtuInfos()->GetOtuInfo(2)->IsUsed);
  // x-y 0.3, x-z 0.5, y-z 0.4 through rows indexed by input position.
  EXPECT_DOUBLE_EQ(d.Distance(1, 0), 0.3);
  EXPECT_DOUBLE_EQ(d.Distance(0, 2), 0.5);
  EXPECT_DOUBLE_EQ(d.Distance(2, 1), 0.4);
  EXPECT_EQ(d.GetDispTaxaList()->Values(), (std::vector<int32_t>{2, 1, 0, -1}));
  EXPECT_DOUBLE_EQ(d.GetMaxDistance(), 0.5);
  EXPECT_TRUE(got.Distances->View.DispSelTaxaItem);
  EXPECT_EQ(got.Distances->View.IntegerPartWidth, 40);

  // An input position outside the taxa is refused.
  std::string bytes = ReadFileBytes(Fixture("session_dist_v1000.zdsx"));
  // The group list of the three taxa is ",g,", with the input positions straight after it.
  // Overwriting the first position with 3 goes one past the last valid value, 2.
  const size_t ids = bytes.find(",g,") + 3;
  const int32_t bad = 3;
  std::memcpy(bytes.data() + ids, &bad, 4);
  std::istringstream in(bytes);
  std::istream& r = in;
  const TDataSessionHeader h = ReadDataSessionHeader(r);
  try {
    ReadDistDataSessionBody(r, h.Version);
    // Reached when the reader accepts the bad position, which must fail the test.
    FAIL();
  } catch (const EFileError& E) {
    EXPECT_NE(std::string(E.what()).find("input position 3"), std::string::npos);
  }
}

TEST_F(DataSessionTest, DistanceSaveFailuresAreRaised) {
  // A list of no names would read back as one empty name.
  TD_InputDistdata empty;
  EXPECT_THROW(empty.SaveSession(Dir / "empty.zdsx"), EZovaError);

  auto data = std::make_unique<TD_InputDistdata>();
  data->AddTaxon("a", {0, 1});
  data->AddTaxon("b", {1, 0});
  data->Initialize();
  try {
    // Unlike the sequence version, this save has no return value to look at, so the caller has to
    // catch the exception. Its text starts with a fixed prefix.
    data->SaveSession(Dir / "no-such-folder/d.zdsx");
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()).rfind("Unable to save Distance Data Input Session: ", 0), 0u);
  }
}

// ---- Records ----

TEST(DataSessionRecords, DomainListsStopAtTheFirstEmptySlot) {
  TAllDomainInfo infos;
  for (const char* name : {"one", "two", "three"}) {
    auto d = std::make_unique<TDomainInfo>();
    d->Name = name;
    d->GeneName = "g";
    d->IsCoding = true;
    d->CodonStart = 2;
    d->FromSite = 3;
    d->ToSite = 8;
    d->IsUsed = false;
    infos.Add(std::move(d));
  }
  // Empties the last of three slots, so two records are written.
  infos.SetDomainInfo(2, nullptr);
  std::ostringstream w;
  WriteAllDomainInfoToFile(w, infos);
  std::istringstream in(w.str());
  std::istream& r = in;
  TAllDomainInfo back;
  RestoreAllDomainInfoFromFile(r, back);
  ASSERT_EQ(back.GetNoOfDomains(), 2);
  const TDomainInfo& d = *back[1];
  EXPECT_EQ(d.Name, "two");
  EXPECT_EQ(d.GeneName, "g");
  EXPECT_TRUE(d.IsCoding);
  EXPECT_FALSE(d.IsGene);
  EXPECT_EQ(d.CodonStart, 2);
  EXPECT_EQ(d.FromSite, 3);
  EXPECT_EQ(d.ToSite, 8);
  EXPECT_FALSE(d.IsUsed);
  // Nothing may be left over. A count that disagreed with the records written would leave bytes
  // here or make the reader run short.
  EXPECT_EQ(session_io::RemainingBytes(r), 0);
}

// A codon start outside 0..2 is refused with the 1-based value it holds,
// the largest one included.
TEST(DataSessionRecords, ACodonStartOutOfRangeIsNamedInTheRefusal) {
  // One value just past each end of the range, then both extremes of the type.
  for (const int32_t start : {3, -1, INT32_MAX, INT32_MIN}) {
    TDomainInfo d;
    d.Name = "cox1";
    d.CodonStart = start;
    std::ostringstream w;
    WriteDomainInfoToFile(w, d);
    std::istringstream in(w.str());
    TDomainInfo back;
    try {
      RestoreDomainInfoFromFile(in, back);
      ADD_FAILURE() << start;
    } catch (const EFileError& e) {
      // Widened to 64 bits before adding 1, because INT32_MAX + 1 overflows an int32_t. A start of
      // 3 is reported as 4, and INT32_MAX as 2147483648.
      EXPECT_NE(std::string(e.what()).find("cox1 has the codon start " + std::to_string(int64_t{start} + 1)),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(DataSessionRecords, SectionsOfOlderWritersKeepTheRecordsBetweenASplitGene) {
  // The gene G (sites 0-29) is stored with its whole range once for each
  // of its runs, X (10-19) between them.
  std::ostringstream w;
  // Builds the section by hand: the number of records, the records in site order, one label
  // character per site, two flags, an integer and a string.
  WriteIntToFile(w, 3);
  TDomainInfo g;
  g.Name = "G";
  g.IsGene = true;
  g.FromSite = 0;
  g.ToSite = 29;
  TDomainInfo x;
  x.Name = "X";
  x.FromSite = 10;
  x.ToSite = 19;
  WriteDomainInfoToFile(w, g);
  WriteDomainInfoToFile(w, x);
  WriteDomainInfoToFile(w, g);
  WriteStringToFile(w, std::string(30, ' '));
  session_io::WriteBool(w, false);
  session_io::WriteBool(w, true);
  WriteIntToFile(w, 0);
  WriteStringToFile(w, "");
  std::istringstream in(w.str());
  std::istream& r = in;
  TAllSiteDomainMark marks;
  TAllDomainInfo infos;
  // The second G repeats the range 0-29 of the first. Laying it over the whole range again would
  // wipe out X, so the reader has to keep X on 10-19 and treat both entries as one record.
  RestoreSiteDomainMarkSection(r, 30, marks, infos);
  EXPECT_EQ(infos.GetNoOfDomains(), 2);
  EXPECT_EQ(marks.GetDomainMark(5)->Name, "G");
  EXPECT_EQ(marks.GetDomainMark(15)->Name, "X");
  // Pointer equality: the two runs of G share one object, which also explains the count of two
  // records for three entries.
  EXPECT_EQ(marks.GetDomainMark(25), marks.GetDomainMark(5));
  // This writer stores the three runs the same way: G with its span twice.
  std::ostringstream w2;
  WriteSiteDomainMarkToFile(w2, marks);
  EXPECT_EQ(w2.str(), w.str());

  // A range outside the table is refused.
  std::ostringstream w3;
  WriteIntToFile(w3, 1);
  WriteDomainInfoToFile(w3, g);
  std::istringstream in3(w3.str());
  std::istream& r3 = in3;
  TAllSiteDomainMark small;
  TAllDomainInfo none;
  // G ends at site 29, but this table has the sites 0 to 19.
  EXPECT_THROW(RestoreSiteDomainMarkSection(r3, 20, small, none), EFileError);
}

// Genes and domains as a table of sites: "-" for a site of no record, else
// the name of its record and, when records share a name, which of them.
std::string DomainLayout(const TAllSiteDomainMark& Marks) {
  // Records in the order they are first met. Identity goes by pointer, so two records of one name
  // get separate entries.
  std::vector<const TDomainInfo*> seen;
  std::string out;
  for (int32_t s = 0; s < Marks.GetNoOfSites(); ++s) {
    const TDomainInfo* d = Marks.GetDomainMark(s);
    if (!d) {
      out += " -";
      continue;
    }
    auto it = std::find(seen.begin(), seen.end(), d);
    if (it == seen.end()) it = seen.insert(seen.end(), d);
    // Counts the earlier records with the same name. The first exon gets no number, and the second
    // has one before it and is printed as exon2.
    int32_t sameName = 0;
    for (auto k = seen.begin(); k != it; ++k) sameName += (*k)->Name == d->Name;
    out += " " + d->Name + (sameName ? std::to_string(sameName + 1) : "");
  }
  return out;
}

// Two records that share a name and one record split in two both look like repeated names in the
// file. The layouts show that the reader tells them apart: exon and exon2 stay separate, while G
// stays G on both sides of D.
TEST_F(DataSessionTest, DistinctRecordsOfOneNameStayDistinctAndSplitOnesStayOne) {
  const std::string rows = "ATGAAACCCGGGTTTAAA";
  struct TCase {
    const char* Name;
    std::vector<test::TDomainDef> Domains;
    int32_t Records;  // read back
    const char* Layout;
  };
  const TCase cases[] = {
      // Three records, two of them "exon".
      {"exon intron exon",
       {{"exon", 0, 3, true}, {"intron", 4, 7}, {"exon", 8, 11, true, 2}},
       3,
       " exon exon exon exon intron intron intron intron exon2 exon2 exon2 exon2 - - - - - -"},
      // One gene split by a domain inside it: one record again, its span kept.
      {"gene around a domain",
       {{"G", 0, 11, true, 0, "G", true}, {"D", 4, 7, false, 0, "G"}},
       2,
       " G G G G D D D D G G G G - - - - - -"},
      // Sites of no record inside a record's span: each run comes back on its own.
      {"record with a gap", {{"A", 0, 3}, {"B", 8, 11}, {"A", 12, 15}}, 3, " A A A A - - - - B B B B A2 A2 A2 A2 - -"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto data = MakeSeqData({{"x", rows}, {"y", rows}}, true, c.Domains, true);
    if (std::string(c.Name) == "record with a gap") {
      // Make the two "A" runs one record whose span holds unowned sites.
      TAllSiteDomainMark& marks = *data->GetDomainMarks();
      // Points sites 12-15 at the first A and stretches its range to match. Its span is then 0-15,
      // although sites 4-7 belong to no record and 8-11 belong to B.
      marks.SetDomainMarks(12, 15, marks.GetDomainMark(0));
      marks.GetDomainMark(0)->ToSite = 15;
    }
    std::string buffer;
    WriteSeqDataSession(*data, TSeqExplorerView(), buffer);
    std::istringstream in(buffer);
    const TDataSessionHeader h = ReadDataSessionHeader(in);
    const auto im = ReadSeqDataSessionBody(in, h.Version);
    EXPECT_EQ(im->DomainInfos->GetNoOfDomains(), c.Records);
    // Compares the complete site table as text, so a failure prints both layouts and shows which
    // sites moved.
    EXPECT_EQ(DomainLayout(*im->DomainMarks), c.Layout);
    for (int32_t s = 0; s < data->GetNoOfSites(); ++s) {
      const TDomainInfo* a = data->GetDomainMarks()->GetDomainMark(s);
      const TDomainInfo* b = im->DomainMarks->GetDomainMark(s);
      if (a && b) {
        // The codon position of a site must hold even where a record was split or its runs came
        // back as separate records.
        EXPECT_EQ(b->GetCodonSiteAttr(s), a->GetCodonSiteAttr(s)) << s;
      }
    }
    if (std::string(c.Name) != "record with a gap") {
      // Each record comes back with its own range.
      for (const auto& d : im->DomainInfos->DomainInfos()) {
        // The value -1 means that no site of this record has been met yet. For G around D the scan
        // gives 0 and 11, which its stored range has to equal despite the sites of D in between.
        int32_t first = -1, last = -1;
        for (int32_t s = 0; s < data->GetNoOfSites(); ++s)
          if (im->DomainMarks->GetDomainMark(s) == d.get()) {
            if (first < 0) first = s;
            last = s;
          }
        EXPECT_EQ(d->FromSite, first) << d->Name;
        EXPECT_EQ(d->ToSite, last) << d->Name;
      }
    }
  }
}

// The group of a taxon is stored twice, in the group list and in its label command. The test makes
// the two disagree and expects the command to win, without losing the country that the same
// command carries.
TEST_F(DataSessionTest, ALabelCommandDecidesTheGroupItNames) {
  auto data = MakeSeqData({{"x", "ACGT", "AAAA"}, {"y", "ACGA", "CCCC"}});
  data->GetOtuInfos()->GetOtuInfo(0)->SetCountry("Peru");
  std::string buffer;
  WriteSeqDataSession(*data, TSeqExplorerView(), buffer);
  // The group list says BBBB, the label command group=AAAA.
  const size_t at = buffer.find("AAAA");
  // Makes sure that the first AAAA found is the one in the group list, as patching the command
  // would test the opposite case.
  ASSERT_LT(at, buffer.find("group=AAAA"));
  // The replacement has the same length, so the length stored in front of the list stays correct.
  buffer.replace(at, 4, "BBBB");
  std::istringstream in(buffer);
  const TDataSessionHeader h = ReadDataSessionHeader(in);
  const auto im = ReadSeqDataSessionBody(in, h.Version);
  EXPECT_EQ(im->OtuInfos->GetOtuInfo(0)->GetGpName(), "AAAA");
  EXPECT_EQ(im->OtuInfos->GetOtuInfo(0)->GetCountry(), "Peru");
  EXPECT_EQ(im->OtuInfos->GetOtuInfo(1)->GetGpName(), "CCCC");
}

}  // namespace
}  // namespace zova
