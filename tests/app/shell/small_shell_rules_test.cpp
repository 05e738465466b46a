// The composition commands' data rules, the job list and the citation texts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/shell/citations.h"
#include "app/shell/composition_commands.h"
#include "app/shell/developer_lock.h"
#include "app/shell/job_queue.h"
#include "data/data_services.h"
#include "launch/composition_threads.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

TEST(CompositionCommands, RefusalsByDataAndView) {
  using S = TCompositionStat;
  TCompositionDataFacts none;
  // The flags are positional: nuc sets the first two, coding adds the third, the translated view
  // adds the fifth, and amino sets only the first and fourth.
  TCompositionDataFacts nuc{true, true, false, false, false};
  TCompositionDataFacts coding{true, true, true, false, false};
  TCompositionDataFacts codingTranslated{true, true, true, false, true};
  TCompositionDataFacts amino{true, false, false, true, false};
  struct TCase {
    S Stat;
    TCompositionDataFacts Facts;
    const char* Message;
  };
  // An empty message means that the command may go on. The same data can pass one command and stop
  // another: translated coding data is refused for nucleotide composition and codon usage but
  // accepted for amino acid composition, while untranslated coding data gets the opposite answers
  // where it is tried.
  const TCase cases[] = {
      {S::NucComposition, amino, "You need to have nucleotide sequences for this function"},
      {S::NucComposition, codingTranslated,
       "The data is currently translated. Please Go to Data Explorer and Untranslate it first."},
      {S::NucComposition, nuc, ""},
      {S::AminoComposition, none, "You need to use sequence data for Amino Acid Composition."},
      {S::AminoComposition, coding,
       "You need to translate your sequences first. Do this by opening the data explorer and clicking the translate "
       "button."},
      {S::AminoComposition, nuc,
       "You need amino acid or TRANSLATED coding DNA sequences to compute amino acid composition."},
      {S::AminoComposition, codingTranslated, ""},
      {S::AminoComposition, amino, ""},
      {S::CodonUsage, nuc, "You need to have protein coding DNA sequences for this function."},
      {S::CodonUsage, codingTranslated,
       "The data explorer currently contains translated amino acid sequences.  Please Untranslate."},
      {S::CodonUsage, coding, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(CompositionCommandRefusal(c.Stat, c.Facts), c.Message);
  EXPECT_EQ(CompositionOutputFileName(S::CodonUsage, "adh"), "adh_codon-usage");
  EXPECT_EQ(CompositionOutputFileName(S::AminoComposition, "adh"), "adh_amino-acid-composition");
  EXPECT_EQ(CompositionOutputFileName(S::NucComposition, "adh"), "adh_nucleotide-composition");
  // With both flags set the first one decides and gives 1; the second counts only without it and
  // gives 2.
  EXPECT_EQ(CompositionSitesPreset(true, true), 1);
  EXPECT_EQ(CompositionSitesPreset(false, true), 2);
  EXPECT_EQ(CompositionSitesPreset(false, false), 0);
}

TEST(JobQueue, EveryLineIsAJobAndIdsAreEncodedIntoOnePathSegment) {
  test::TTempDir dir;
  const std::string file = dir / "JobQueueIDs.ini";
  // The blank middle line is kept as an empty id, while the final line break does not start a
  // fourth entry.
  std::ofstream(file, std::ios::binary) << "abc123\n\nxyz\n";
  TJobQueueList list(file);
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.Ids(), (std::vector<std::string>{"abc123", "", "xyz"}));
  // An id already in the list is refused and reported by false, so the list gets no duplicate from
  // Add.
  EXPECT_FALSE(list.Add("xyz"));
  EXPECT_TRUE(list.Add("new"));
  ASSERT_TRUE(list.Save());
  // A second list object on the same file proves that the new id reached the disk and not just the
  // first object's memory.
  TJobQueueList again(file);
  again.Load();
  EXPECT_EQ(again.Ids().back(), "new");
  EXPECT_FALSE(TJobQueueList(dir / "none.ini").Load());

  EXPECT_EQ(JobResultAddress("https://dm.example", "5f3a"), "https://dm.example/slac/5f3a");
  // Slash, question mark, equals sign and hash are percent-encoded, so the id stays one path
  // segment and cannot start a query or fragment. The dots remain, which is harmless while other
  // characters share the segment.
  EXPECT_EQ(JobResultAddress("https://dm.example", "../admin?x=1#y"), "https://dm.example/slac/..%2Fadmin%3Fx%3D1%23y");
  // Two dots alone contain nothing to encode, yet a URL reader would take them as the parent
  // folder, so no address is made. An empty id or an empty site address gives the same empty
  // result.
  EXPECT_EQ(JobResultAddress("https://dm.example", ".."), "");
  EXPECT_EQ(JobResultAddress("https://dm.example", ""), "");
  EXPECT_EQ(JobResultAddress("", "5f3a"), "");
}

TEST(Citations, LayoutsAndPage) {
  EXPECT_EQ(ZOVA_CITATION("one-line", "T", "2020", "A B", "J", "1:2"), "A B (2020). T. J 1:2");
  EXPECT_EQ(ZOVA_CITATION("html", "T", "2020", "A B", "J", "1:2"),
            "<blockquote>A B (2020) T. <i>J</i> <b></b>1:2.</blockquote></li></p>");
  EXPECT_EQ(ZOVA_CITATION("ini-file", "T", "2020", "A B", "J", "1:2"), ";   A B\n;   T\n;   J (2020) 1:2");
  // Layout names are exact: "HTML" is the three-line form.
  EXPECT_EQ(ZOVA_CITATION("HTML", "T", "2020", "A B", "J", "1:2"), "A B\nT\nJ (2020) 1:2");
  const std::string page = GetCitationHtmlString("https://site.example");
  // rfind with position 0 can match only at the start, so this checks the beginning of the page.
  EXPECT_EQ(page.rfind("<html><head><style type=\"text/css\">body { font-family: Arial", 0), 0u);
  EXPECT_NE(page.find("using ZOVA version 12.1 (The ZOVA developers 2026)."), std::string::npos);
  EXPECT_NE(page.find("<a href=\"https://site.example/citations\">https://site.example</a>"), std::string::npos);
  EXPECT_EQ(page.find('\n'), std::string::npos);
}

// The method papers' records and the caption files that cite them (by key)
// give one reference.
TEST(Citations, CaptionFilesCarryTheRecords) {
  struct TCase {
    const char* Key;
    std::string Record;
  };
  for (const TCase& c : {TCase{"LittleBootstrapsCitation", LittleBootstrapsCitation("one-line")},
                         TCase{"PruvexCitation", PruvexCitation("one-line")}}) {
    SCOPED_TRACE(c.Key);
    std::ifstream in(std::string(ZOVA_SOURCE_DIR) + "/Private/Citations/" + c.Key + ".htm", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search is for this exact text, blank before the bracket included; a caption file that
    // writes the tag differently fails the test.
    const std::string open = "<P class=\"reference\" >";
    const size_t from = text.find(open), to = text.find("</P>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The length runs from the end of the opening tag to the first closing tag in the file, so no
    // other paragraph may close before this one.
    std::string reference = text.substr(from + open.size(), to - from - open.size());
    // The one-line record is plain text, so the italic tags are taken out of the file's reference
    // first. Each pass erases one occurrence until find reports none left.
    for (const std::string tag : {"<i>", "</i>"})
      for (size_t at; (at = reference.find(tag)) != std::string::npos;) reference.erase(at, tag.size());
    // The caption file ends its reference with a full stop that the one-line record does not have.
    EXPECT_EQ(reference, c.Record + ".");
  }
}

TEST(DeveloperLock, OpensOnlyForTheConfiguredDigest) {
  std::vector<std::string> hashed;
  auto md5 = [&hashed](const std::string& S) {
    hashed.push_back(S);
    return S == "secret " ? std::string(32, 'a') : std::string(32, 'b');
  };
  const std::string expected(32, 'a');
  struct TCase {
    const char* Entry;
    std::string Expected;
    bool Opens;
    bool Hashed;
  };
  // The same word without its blank is hashed and gives 32 times b, so the lock stays shut. An
  // entry that is empty or all blanks, or a missing expected digest, is turned down before any
  // hashing.
  for (const TCase& c :
       {TCase{"secret ", expected, true, true}, TCase{"secret", expected, false, true},
        TCase{"   ", expected, false, false}, TCase{"", expected, false, false}, TCase{"secret ", "", false, false}}) {
    SCOPED_TRACE(std::string("'") + c.Entry + "'");
    hashed.clear();
    EXPECT_EQ(DeveloperLockOpens(c.Entry, c.Expected, md5), c.Opens);
    // The entry is hashed as typed, trailing blank included.
    EXPECT_EQ(hashed, c.Hashed ? std::vector<std::string>{c.Entry} : std::vector<std::string>{});
  }
  const test::TTempDir dir;
  const std::string ini = dir / "Settings.ini";
  struct TFile {
    const char* Text;
    const char* Digest;
  };
  // An upper-case digest is read in lower case. One that is too short, holds a non-hexadecimal
  // letter or is absent reads as empty, and the cases above show that an empty digest keeps the
  // lock shut.
  for (const TFile& f :
       {TFile{"[Developer]\nLockDigest=900150983CD24FB0D6963F7D28E17F72\n", "900150983cd24fb0d6963f7d28e17f72"},
        TFile{"[Developer]\nLockDigest=90015098\n", ""},
        TFile{"[Developer]\nLockDigest=zz0150983cd24fb0d6963f7d28e17f72\n", ""},
        TFile{"[Web Addresses]\nWebsite=https://x.example\n", ""}}) {
    // The file is truncated for each case, and the temporary stream closes at the end of the
    // statement, so the text is on disk before it is read.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << f.Text;
    EXPECT_EQ(ReadDeveloperLockDigest(ini), f.Digest) << f.Text;
  }
  EXPECT_EQ(ReadDeveloperLockDigest(dir / "missing.ini"), "");
}

}  // namespace
}  // namespace zova
