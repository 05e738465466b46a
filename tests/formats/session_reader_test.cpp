/*
 * Builds sequence and distance sessions in memory or on disk, whole or damaged, and passes them to
 * ProcessDataSessionFile, which returns whether the read succeeded. The results show up in
 * process-wide state: the active data sets D_InputSeqData and D_InputDistData, and the two
 * installed hosts, which receive titles, explorer views and the end-of-test call. The fixture
 * swaps its own hosts in before a test and the previous ones back after it. Tests of refused files
 * first install a small data set and then check that the same pointer is still active and that a
 * message was recorded.
 */
#include "formats/session_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

#include "common/session_io.h"
#include "common/zova_switches.h"
#include "data/data_export.h"
#include "data/data_session.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "formats/formats_test_files.h"
#include "formats/open_data_file.h"
#include "formats/recording_opener_host.h"
#include "platform/recording_dialogs.h"
#include "session_limit_values.h"

namespace zova {
namespace {

// Keeps what the reader tells the windows.
class TSessionReaderTest : public ::testing::Test {
 protected:
  // The active data are globals, so whatever an earlier test left is freed before this one starts.
  // Each setter returns the host it replaces, and TearDown needs those pointers.
  void SetUp() override {
    FreeActiveSeqData();
    FreeActiveDistData();
    FPreviousHost = SetDataFileOpenerHost(&Host);
    FPreviousDataHost = SetDataHost(&DataTexts);
  }
  // Host and DataTexts are members of the fixture, so the globals must stop pointing at them
  // before the fixture is destroyed. IsSessionTest is process-wide too: left set, it would silence
  // the old-version warning in later tests.
  void TearDown() override {
    SetDataFileOpenerHost(FPreviousHost);
    SetDataHost(FPreviousDataHost);
    FreeActiveSeqData();
    FreeActiveDistData();
    IsSessionTest = false;
  }

  // Three taxa of ten sites: a coding gene over sites 0-5, a domain over
  // 6-9, a labelled site, an outgroup and geographical labels.
  static std::unique_ptr<TD_InputSeqData> MakeSeqData() {
    auto data = std::make_unique<TD_InputSeqData>();
    data->SetIsNuc(true);
    data->AddTaxon("Human", "ACGTACGTAC", "apes");
    data->AddTaxon("Chimp", "ACGTACGTTC", "apes");
    // The group name alone makes Mouse an outgroup member; no flag is set here, yet the round trip
    // expects IsOutgroupMember after reading. The sequence holds a gap and a missing symbol, so
    // both must survive the file.
    TOtuInfo* mouse = data->AddTaxon("Mouse", "ACGAACG-A?", "Outgroup");
    mouse->SetCountry("Peru");
    mouse->SetYear(1998);
    auto domains = std::make_unique<TAllDomainInfo>();
    auto gene = std::make_unique<TDomainInfo>();
    gene->Name = "cox1";
    gene->IsCoding = true;
    // Site numbers start at 0 and both ends count: 0 to 5 is six sites, or two whole codons.
    gene->CodonStart = 0;
    gene->FromSite = 0;
    gene->ToSite = 5;
    auto domain = std::make_unique<TDomainInfo>();
    domain->Name = "tail";
    domain->FromSite = 6;
    domain->ToSite = 9;
    // Add takes ownership and returns the plain pointer, which the site marks below use to refer
    // to the domain. The marks therefore depend on the domain list, and both are handed to the
    // same data set.
    TDomainInfo* g = domains->Add(std::move(gene));
    TDomainInfo* d = domains->Add(std::move(domain));
    auto marks = std::make_unique<TAllSiteDomainMark>();
    marks->SetNoOfSites(10);
    marks->SetDomainMarks(0, 5, g);
    marks->SetDomainMarks(6, 9, d);
    marks->SetSiteMark(2, 'a');
    data->SetDomainMarks(std::move(marks));
    data->SetAllDomainInfo(std::move(domains));
    data->SetIsCoding(true);
    data->SetCodeName("Standard");
    data->Initialize();
    return data;
  }

  // WriteSeqDataSession is given only the data and the view, so the title and description are set
  // on the installed data host first. The data set is local and never made active, so a later read
  // has nothing but the file to restore from.
  std::string WriteSeqSession(const std::string& Name) {
    DataTexts.DataTitle = "Primates";
    DataTexts.DataDescr = "three taxa";
    auto data = MakeSeqData();
    TSeqExplorerView view;
    view.DispSelTaxaItem = false;
    view.HighlightVariable = true;
    view.CurAttrDisp = zovVar;
    view.FontName = "Mono";
    view.GridRow = 3;
    std::string bytes;
    WriteSeqDataSession(*data, view, bytes);
    return test::WriteScratch(Name, bytes);
  }

  // Installs a data set that a failed read must leave active.
  TD_InputSeqData* InstallKeptData() {
    auto kept = std::make_unique<TD_InputSeqData>();
    kept->AddTaxon("kept", "AC");
    kept->Initialize();
    SetActiveSeqData(std::move(kept));
    // SetActiveSeqData has taken ownership, so callers use this pointer only to compare identity.
    // After a successful read the object may be gone and must not be dereferenced.
    return D_InputSeqData;
  }

  test::TRecordingOpenerHost Host;
  TDefaultDataHost DataTexts;
  // Records for the whole life of the fixture, so messages of several reads add up. A test that
  // counts messages over repeated reads has to call Clear before each one.
  TScopedRecordingDialogs Dialogs;

 private:
  // Not owned: these are held only between SetUp and TearDown.
  IDataFileOpenerHost* FPreviousHost = nullptr;
  IDataHost* FPreviousDataHost = nullptr;
};

TEST_F(TSessionReaderTest, SequenceSessionRoundTrip) {
  const std::string path = WriteSeqSession("round.zdsx");
  // On failure the first recorded message is printed as the reason; the empty check keeps the
  // index valid when nothing was shown.
  ASSERT_TRUE(ProcessDataSessionFile(path)) << (Dialogs.Shown().empty() ? "" : Dialogs.Shown()[0].Msg);
  EXPECT_TRUE(Dialogs.Shown().empty());
  ASSERT_NE(D_InputSeqData, nullptr);
  const TD_InputSeqData& data = *D_InputSeqData;
  ASSERT_EQ(data.GetNoOfTaxa(), 3);
  EXPECT_EQ(data.GetNoOfSites(), 10);
  EXPECT_TRUE(data.GetIsNuc());
  EXPECT_TRUE(data.GetIsCoding());
  EXPECT_FALSE(data.GetIsAmino());
  const TAllOtuInfo& taxa = *data.GetOtuInfos();
  EXPECT_EQ(taxa.GetOtuInfo(0)->GetName(), "Human");
  EXPECT_EQ(taxa.GetOtuInfo(1)->GetGpName(), "apes");
  EXPECT_STREQ(taxa.GetOtuInfo(2)->GetSequence(), "ACGAACG-A?");
  EXPECT_TRUE(taxa.GetOtuInfo(2)->IsOutgroupMember);
  EXPECT_FALSE(taxa.GetOtuInfo(0)->IsOutgroupMember);
  EXPECT_EQ(taxa.GetOtuInfo(2)->GetCountry(), "Peru");
  EXPECT_EQ(taxa.GetOtuInfo(2)->GetYear(), 1998);
  EXPECT_FALSE(taxa.IsDirty);
  EXPECT_EQ(data.GetGapSym(), '-');
  EXPECT_EQ(data.GetMissSym(), '?');
  EXPECT_EQ(data.GetCodeName(), "Standard");
  ASSERT_EQ(data.GetAllDomainInfo()->GetNoOfDomains(), 2);
  // Site 3 lies in the gene's range 0-5 and site 7 in the domain's range 6-9. The coding checks
  // below use sites 0 and 9, the outer ends of the two ranges.
  EXPECT_EQ(data.GetDomainName(3), "cox1");
  EXPECT_EQ(data.GetDomainName(7), "tail");
  EXPECT_TRUE(data.GetDomainMark(0)->IsCoding);
  EXPECT_FALSE(data.GetDomainMark(9)->IsCoding);
  EXPECT_EQ(data.GetDomainMarks()->GetOwnSiteMark(2), 'a');
  EXPECT_FALSE(data.GetDomainMarks()->IsDirty);
  // The main window and the explorer get what the session kept.
  EXPECT_EQ(Host.DataFile, path);
  EXPECT_EQ(Host.DataTitle, "Primates");
  EXPECT_EQ(Host.DataDescription, "three taxa");
  EXPECT_EQ(Host.DataType, snNucleotide);
  ASSERT_NE(Host.SeqView, nullptr);
  EXPECT_TRUE(Host.SeqView->HighlightVariable);
  EXPECT_EQ(Host.SeqView->FontName, "Mono");
  EXPECT_EQ(Host.SeqView->GridRow, 3);
}

// Comparing the bytes of two saves covers every field that is written, including those without an
// accessor check in the round trip above. A field that is restored differently from how it was
// saved shows up as a difference.
TEST_F(TSessionReaderTest, ASessionSavedRestoredAndSavedAgainIsTheSameFile) {
  DataTexts.DataTitle = "Primates";
  auto data = MakeSeqData();
  // Some attributes computed, others pending: codon positions and the
  // variable sites are current; translation, degeneracy and the amino-acid
  // classes wait.
  data->UpdateAACodonStarts();
  data->ViewState().CurAttrDisp = zovVar;
  data->UpdateSiteAttrArray(false);
  // These three checks prove that the state really is mixed before it is saved. If everything were
  // computed or everything pending, equal files would say less about how pending jobs are
  // restored.
  ASSERT_GT(data->GetCodonPos1()->Count(), 0);
  ASSERT_TRUE(data->GetJobsPending().Contains(svUpdateAASeq));
  ASSERT_GT(data->CountAttrSites(zovVar), 0);
  data->GetDomainMarks()->IsDirty = false;  // a restored table is never dirty
  TSeqExplorerView view;
  view.HighlightVariable = true;
  view.CurAttrDisp = zovVar;
  view.FontName = "Mono";
  view.StatusBarDomain = data->GetDomainMark(0);
  std::string first;
  WriteSeqDataSession(*data, view, first);
  // The original goes before the read, so the restored set cannot lean on it. view.StatusBarDomain
  // points into that data, so view must not be used from here on; the second save takes the view
  // the host received.
  data.reset();

  ASSERT_TRUE(ProcessDataSessionFile(test::WriteScratch("first.zdsx", first)));
  ASSERT_NE(Host.SeqView, nullptr);
  const TD_InputSeqData& restored = *D_InputSeqData;
  EXPECT_GT(restored.CountAttrSites(zovVar), 0);
  // The gene covers sites 0-5 with codon start 0, so its third positions are sites 2 and 5, which
  // makes two.
  EXPECT_EQ(restored.GetCodonPos3()->Count(), 2);
  std::string second;
  WriteSeqDataSession(*D_InputSeqData, *Host.SeqView, second);
  EXPECT_EQ(second, first);
}

TEST_F(TSessionReaderTest, DistanceSessionRoundTrip) {
  DataTexts.DataTitle = "Distances";
  {
    // The inner block frees the set before the file is read, so the distances checked below can
    // only come from the session.
    auto dist = std::make_unique<TD_InputDistdata>();
    dist->AddTaxon("A", {0.0, 0.1, 0.2}, "g1");
    dist->AddTaxon("B", {0.1, 0.0, 0.3}, "g1");
    dist->AddTaxon("C", {0.2, 0.3, 0.0}, "g2");
    dist->Initialize();
    dist->SaveSession((test::ScratchDir() / "dist.zdsx").string());
  }
  ASSERT_TRUE(ProcessDataSessionFile((test::ScratchDir() / "dist.zdsx").string()));
  ASSERT_NE(D_InputDistData, nullptr);
  EXPECT_EQ(D_InputDistData->GetNoOfTaxa(), 3);
  // Row C is {0.2, 0.3, 0.0}, so the entry for taxa 2 and 1 is 0.3, which is also the largest
  // distance in the matrix.
  EXPECT_DOUBLE_EQ(D_InputDistData->Distance(2, 1), 0.3);
  EXPECT_DOUBLE_EQ(D_InputDistData->GetMaxDistance(), 0.3);
  EXPECT_EQ(D_InputDistData->GetGpName(2), "g2");
  EXPECT_EQ(Host.DataType, snDistance);
  EXPECT_EQ(Host.DataTitle, "Distances");
  EXPECT_NE(Host.DistView, nullptr);
}

TEST_F(TSessionReaderTest, TheLargeDataSwitchStaysWithTheDataThatRemainActive) {
  const std::string good = test::ReadFileBytes(WriteSeqSession("small.zdsx"));
  // Only the counts are set and no taxon is added, so the set claims 40001 sites for 50000 taxa
  // without holding any sequences. The check after the first call confirms that this size turns
  // the explorers off.
  auto installLarge = [] {
    auto large = std::make_unique<TD_InputSeqData>();
    large->SetIsNuc(true);
    large->SetNoOfSites(40001);
    large->SetNoOfTaxa(50000);
    large->Initialize();
    SetActiveSeqData(std::move(large));
  };
  installLarge();
  ASSERT_TRUE(DataTexts.GetExplorersDisabledForLargeData());
  // A session read whole but refused at its end marker: the large set stays, switch and all.
  std::string noEnd = good;
  // The last byte belongs to the end marker, so the three-taxon data before it are intact. The
  // switch must follow the data that are active after the call, not the data that were being read.
  noEnd.back() = 'X';
  EXPECT_FALSE(ProcessDataSessionFile(test::WriteScratch("noend.zdsx", noEnd)));
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 50000);
  EXPECT_TRUE(DataTexts.GetExplorersDisabledForLargeData());
  // Restored over it, the small data switch the explorers on.
  EXPECT_TRUE(ProcessDataSessionFile(test::WriteScratch("small.zdsx", good)));
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  EXPECT_FALSE(DataTexts.GetExplorersDisabledForLargeData());
}

TEST_F(TSessionReaderTest, DamagedFilesAreRefusedWithTheirReasonAndTheActiveDataStay) {
  const std::string good = test::ReadFileBytes(WriteSeqSession("good.zdsx"));
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Message;  // after "Unable to open Zova Session file : "
  };
  std::string bad = good;
  // The first four bytes decide between two messages: #BAD is reported as a session that was not
  // fully saved, while other unknown bytes are reported as not being a session file.
  bad.replace(0, 4, "#BAD");
  std::string other = good;
  other.replace(0, 4, "PK\x03\x04");
  std::string noEnd = good;
  noEnd.back() = 'X';
  std::string kind = good;
  // Offset 12 comes after the four-byte marker and two four-byte integers (4 + 4 + 4), the same
  // order OldSessionBytes writes. The value there selects the type of session, and 3 is not
  // accepted.
  kind[12] = 3;
  // Two bytes are too few for the four-byte marker, so that case gets the same message as a
  // foreign file. For the halved file Message is empty, which means only the common prefix is
  // checked, because the reason depends on the field the cut falls in.
  const TCase cases[] = {
      {"bad.zdsx", bad,
       "The file selected is a ZOVA session file, but appears to have been not fully saved when it was created"},
      {"other.zdsx", other, "The file selected does not appear to be a Zova Session File, it may be corrupt"},
      {"noend.zdsx", noEnd, "Data integrity marker at the end of the file was not found"},
      {"kind.zdsx", kind,
       "Can not identify Type of Zova Session, please upgrade to the newest version of Zova to open this file"},
      {"short.zdsx", good.substr(0, 2),
       "The file selected does not appear to be a Zova Session File, it may be corrupt"},
      {"half.zdsx", good.substr(0, good.size() / 2), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Clear();
    // A new set is installed for every case, so the pointer comparison below concerns this read
    // alone.
    TD_InputSeqData* kept = InstallKeptData();
    EXPECT_FALSE(ProcessDataSessionFile(test::WriteScratch(c.Name, c.Bytes)));
    EXPECT_EQ(D_InputSeqData, kept);
    const auto shown = Dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtError);
    const std::string prefix = "Unable to open Zova Session file : ";
    // rfind with position 0 can match only at the start, so this is a starts-with test. It has to
    // be fatal, because substr below throws if the message is shorter than the prefix.
    ASSERT_EQ(shown[0].Msg.rfind(prefix, 0), 0u) << shown[0].Msg;
    if (*c.Message) {
      EXPECT_EQ(shown[0].Msg.substr(prefix.size()), c.Message);
    }
  }
  // A file that cannot be opened goes through the same error path and gets the same prefix,
  // followed by the system's own text for the failure.
  Dialogs.Clear();
  EXPECT_FALSE(ProcessDataSessionFile((test::ScratchDir() / "missing.zdsx").string()));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg,
            "Unable to open Zova Session file : Unable to open Zova Session file for reading : No such file or "
            "directory");
}

// A version-1011 session written field by field: no taxon labels, no
// labelled-sites flag, 30 attribute counters.
std::string OldSessionBytes() {
  // The fields carry no names or tags, so the order of the writes is the format. Adding, dropping
  // or moving one shifts everything after it, and the reader would take later values for the wrong
  // fields.
  std::ostringstream w;
  session_io::WriteBytes(w, "#ZDS", 4);
  WriteIntToFile(w, 1011);
  WriteIntToFile(w, 4);
  WriteIntToFile(w, 1);
  WriteStringToFile(w, "Old title");
  WriteStringToFile(w, "");
  WriteIntToFile(w, 0);  // reserved block
  for (bool flag : {true, false, false, false}) session_io::WriteBool(w, flag);
  // Taxon names and group names are comma-separated lists in the same order. The second list ends
  // in a comma, so taxon a is in OUTGROUP and taxon b has an empty group name.
  WriteStringToFile(w, "a,b");
  WriteStringToFile(w, "OUTGROUP,");
  WriteIntToFile(w, 4);
  WriteIntToFile(w, 4);
  WriteIntToFile(w, 4);
  // The number of counters comes first, then the counters themselves. i % 5 runs through 0 to 4,
  // so none exceeds the four sites.
  WriteIntToFile(w, 30);
  for (int i = 0; i < 30; ++i) WriteIntToFile(w, i % 5);  // counts of sites: at most the 4 sites
  // Two taxa of four sites make 8 bytes. This block has no length in front of it, so its size has
  // to agree with the counts written earlier.
  session_io::WriteBytes(w, "ACGTACGA", 8);
  session_io::WriteBytes(w, "-?.", 3);
  // The list length comes first, then one taxon index per entry: both taxa in their file order.
  WriteIntToFile(w, 2);  // display order
  WriteIntToFile(w, 0);
  WriteIntToFile(w, 1);
  // One flag per taxon in each group of two: both taxa are used and neither is hidden.
  for (bool flag : {true, true, false, false}) session_io::WriteBool(w, flag);  // used, hidden
  for (int s = 0; s < 4; ++s) WriteIntToFile(w, 0);
  WriteIntToFile(w, 0);  // codon used sites
  WriteIntToFile(w, 0);  // no genes or domains
  WriteStringToFile(w, "    ");
  session_io::WriteBool(w, false);
  session_io::WriteBool(w, true);
  WriteIntToFile(w, 0);
  WriteStringToFile(w, "");
  WriteStringToFile(w, "");  // code table name
  WriteStringToFile(w, "");  // code table
  WriteIntToFile(w, 0);
  WriteIntToFile(w, 65535);
  for (int f = 0; f < 21; ++f) session_io::WriteBool(w, f == 0);
  WriteStringToFile(w, "Courier");
  WriteIntToFile(w, 0);
  WriteIntToFile(w, 0);
  WriteIntToFile(w, 10);
  for (int f = 0; f < 4; ++f) session_io::WriteBool(w, false);
  WriteIntToFile(w, 0);  // motif hits
  WriteStringToFile(w, "");
  WriteStringToFile(w, "");
  WriteIntToFile(w, 1);
  WriteIntToFile(w, 1);
  WriteIntToFile(w, 1);
  // The length is passed explicitly because the byte is zero and would end a C string at once. The
  // stream's str() keeps such bytes too.
  session_io::WriteBytes(w, "\0", 1);
  // The opening marker is repeated as the end marker; without it the reader refuses the file even
  // when every field was read.
  session_io::WriteBytes(w, "#ZDS", 4);
  return w.str();
}

TEST_F(TSessionReaderTest, OlderVersionsAreReadAfterAWarning) {
  const std::string path = test::WriteScratch("old.zdsx", OldSessionBytes());
  ASSERT_TRUE(ProcessDataSessionFile(path));
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
  EXPECT_EQ(shown[0].Msg,
            "This Zova Session file was created with an older version of Zova; only settings that are compatable "
            "with this version of Zova will be restored");
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 2);
  // The file spells the group in capitals, while MakeSeqData uses "Outgroup"; both must mark the
  // taxon as an outgroup member.
  EXPECT_TRUE(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->IsOutgroupMember);
  EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetOtuInfo(1)->GetGpName(), "");
  EXPECT_EQ(Host.DataTitle, "Old title");
  // IsSessionTest is off here, so the reader must not report the end of a self-test.
  EXPECT_EQ(Host.TestFinished, 0);
}

TEST_F(TSessionReaderTest, TheSelfTestIsNotWarnedAndHearsTheEndAfterSuccessOrFailure) {
  // With the switch on, the old version passes without its warning. The host is told about the end
  // once per file, so the count goes to 1 after the good file and to 2 after the refused one.
  IsSessionTest = true;
  ASSERT_TRUE(ProcessDataSessionFile(test::WriteScratch("old_test.zdsx", OldSessionBytes())));
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(Host.TestFinished, 1);
  EXPECT_FALSE(ProcessDataSessionFile(test::WriteScratch("broken_test.zdsx", "#BAD")));
  EXPECT_EQ(Host.TestFinished, 2);
}

// Randomised corruption of a good session: each mutation gives the data set
// or a clear error, and a refused file leaves the active data in place.
TEST_F(TSessionReaderTest, CorruptedSessionsEndInAResultOrAClearError) {
  const std::vector<std::string> seeds = {test::ReadFileBytes(WriteSeqSession("seed.zdsx")), OldSessionBytes()};
  // A constant seed makes a failing round come back when the same build runs again.
  std::mt19937 rng(1103);
  int accepted = 0;
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    // Even rounds damage the current sequence session and odd rounds the version-1011 one.
    std::string bytes = seeds[static_cast<size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 3);
    // Erasing can use up the whole string, and rng() % 0 is undefined, so the loop stops once
    // nothing is left.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0:
          bytes[at] = static_cast<char>(rng());
          break;
        case 1:
          // Flips the top bit of one byte, for example 0x05 to 0x85. In the highest byte of an
          // integer this turns the sign.
          bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
          break;
        case 2:
          // Removes 1 to 6 bytes, or fewer near the end, since erase stops at the end of the
          // string. Unlike the two cases above, this shifts all later fields, as the insertion
          // below does.
          bytes.erase(at, 1 + rng() % 6);
          break;
        default:
          bytes.insert(at, 1 + rng() % 3, static_cast<char>(rng()));
          break;
      }
    }
    Dialogs.Clear();
    TD_InputSeqData* kept = InstallKeptData();
    const bool ok = ProcessDataSessionFile(test::WriteScratch("fuzz.zdsx", bytes));
    const auto shown = Dialogs.Shown();
    if (ok) {
      ++accepted;
      ASSERT_NE(D_InputSeqData, nullptr);
      const int32_t sites = D_InputSeqData->GetNoOfSites();
      // A damaged file may still be accepted, but then no sequence may be longer than the site
      // count the data set reports, or code that walks by site would disagree with the strings.
      for (const auto& taxon : D_InputSeqData->GetOtuInfos()->Items())
        ASSERT_LE(std::strlen(taxon->GetSequence()), static_cast<size_t>(sites));
    } else {
      ++refused;
      ASSERT_EQ(D_InputSeqData, kept);
      ASSERT_FALSE(shown.empty());
      // The last message is checked rather than the first, because a damaged old-version session
      // may show its warning before the error.
      ASSERT_EQ(shown.back().Msg.rfind("Unable to open Zova Session file : ", 0), 0u) << shown.back().Msg;
    }
  }
  // Both counts must be above zero: if every file were accepted or every file refused, one of the
  // two branches would have tested nothing.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

// The limits of each field's type at every offset of a sequence and a
// distance session (every offset under ZOVA_EVERY_BYTE, else about 400 spread
// over each file): refused with the reader's message and the active data
// kept, or read into a data set whose counts and positions lie within it and
// an explorer view the windows can show.
TEST_F(TSessionReaderTest, EveryFieldAtTheLimitsOfItsTypeIsRefusedOrWithinItsData) {
  std::string dist;
  {
    auto d = std::make_unique<TD_InputDistdata>();
    d->AddTaxon("A", {0.0, 0.1, 0.2}, "g1");
    d->AddTaxon("B", {0.1, 0.0, 0.3}, "g1");
    d->AddTaxon("C", {0.2, 0.3, 0.0}, "g2");
    d->Initialize();
    d->SaveSession((test::ScratchDir() / "limit_seed_dist.zdsx").string());
    dist = test::ReadFileBytes((test::ScratchDir() / "limit_seed_dist.zdsx").string());
  }
  const std::string seq = test::ReadFileBytes(WriteSeqSession("limit_seed.zdsx"));
  for (const std::string& good : {seq, dist}) {
    // A file of 2003 bytes gives 2003 / 400 = 5, so every fifth offset is tried, with 2003 % 5 = 3
    // as the starting offset. Below 400 bytes the division gives 0, and max raises the stride to
    // 1.
    const size_t stride = std::getenv("ZOVA_EVERY_BYTE") ? 1 : std::max<size_t>(1, good.size() / 400);
    int read = 0;
    int refused = 0;
    test::SweepLimitValues(
        good, good.size() % stride, stride, [&](const std::string& Bytes, size_t At, const test::TLimitValue& V) {
          const std::string where = std::string(V.Name) + " at " + std::to_string(At);
          Dialogs.Clear();
          // The host outlives each read, so the old views are dropped first. Otherwise the checks
          // below could judge a view left by an earlier file.
          Host.SeqView.reset();
          Host.DistView.reset();
          TD_InputSeqData* kept = InstallKeptData();
          if (!ProcessDataSessionFile(test::WriteScratch("limit.zdsx", Bytes))) {
            ++refused;
            // A fatal check inside this lambda leaves only the lambda, so the test function itself
            // goes on. The where text names the value and offset that failed.
            ASSERT_EQ(D_InputSeqData, kept) << where;
            ASSERT_FALSE(Dialogs.Shown().empty()) << where;
            EXPECT_EQ(Dialogs.Shown().back().Msg.rfind("Unable to open Zova Session file : ", 0), 0u)
                << where << ": " << Dialogs.Shown().back().Msg;
            return;
          }
          ++read;
          // A distance session need not replace the sequence data, so the kept set may still be
          // active; it did not come from the file and is skipped.
          if (D_InputSeqData && D_InputSeqData != kept) {
            const TD_InputSeqData& d = *D_InputSeqData;
            const int32_t sites = d.GetNoOfSites();
            EXPECT_GE(d.GetNoOfSitesUsed(), 0) << where;
            EXPECT_LE(d.GetNoOfSitesUsed(), sites) << where;
            EXPECT_GE(d.GetNoOfCodonSitesUsed(), 0) << where;
            EXPECT_LE(d.GetNoOfCodonSitesUsed(), sites) << where;
            for (int32_t k = 0; k < d.GetNumOfSearchRes(); ++k) {
              const TSearchResult& hit = *d.GetSearchResult(k);
              EXPECT_TRUE(hit.SeqIndex >= 0 && hit.SeqIndex < d.GetNoOfTaxa()) << where;
              // EndSite may equal the site count but not pass it: with 10 sites, a hit from 7 to
              // 10 is accepted and one from 7 to 11 is not.
              EXPECT_TRUE(hit.StartSite >= 0 && hit.StartSite <= hit.EndSite && hit.EndSite <= sites) << where;
            }
          }
          if (Host.SeqView) {
            // Widened to 64 bits before abs, because the lowest 32-bit value, -2147483648, has no
            // positive counterpart in 32 bits. Negative font sizes down to -1000 are allowed.
            EXPECT_LE(std::abs(static_cast<int64_t>(Host.SeqView->FontSize)), 1000) << where;
            EXPECT_GE(Host.SeqView->GridRow, 0) << where;
            EXPECT_GE(Host.SeqView->GridCol, 0) << where;
          }
          if (Host.DistView) {
            EXPECT_LE(std::abs(static_cast<int64_t>(Host.DistView->FontSize)), 1000) << where;
            EXPECT_TRUE(Host.DistView->DecimalPlaces >= 0 && Host.DistView->DecimalPlaces <= 18) << where;
            EXPECT_TRUE(Host.DistView->IntegerPartWidth >= 0 && Host.DistView->IntegerPartWidth <= (1 << 16)) << where;
          }
          if (D_InputDistData) {
            // Only pairs with j below i are visited; for three taxa these are (1,0), (2,0) and
            // (2,1). isfinite turns down both infinities and NaN.
            for (int32_t i = 0; i < D_InputDistData->GetNoOfTaxa(); ++i)
              for (int32_t j = 0; j < i; ++j) EXPECT_TRUE(std::isfinite(D_InputDistData->Distance(i, j))) << where;
          }
        });
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
}  // namespace zova
