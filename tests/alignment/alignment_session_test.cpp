#include "alignment/alignment_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "alignment_files_test_support.h"
#include "common/errors.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "independent_readers.h"
#include "platform/recording_dialogs.h"
#include "platform/replace_file.h"
#include "session_limit_values.h"

namespace zova {
namespace {

using test::ReadFileBytes;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using test::AlignFixture;

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << Bytes;
}

std::vector<const TSequence*> RowsOf(const TSequenceList& List) {
  std::vector<const TSequence*> rows;
  for (const auto& s : List.Items()) rows.push_back(s.get());
  return rows;
}

// Count rows of Length A's: a session large enough to be stopped or to fill a disk.
void AddManyRows(TSequenceList& List, int Count, size_t Length) {
  for (int i = 0; i < Count; ++i) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = "s" + std::to_string(i);
    s->RawData = std::string(Length, 'A');
    List.Add(std::move(s));
  }
}

void Save(const std::string& File, const TAlignSessionContent& C) {
  SaveAlignmentSession(File, C.Grid, RowsOf(*C.Sequences), C.ClustalW);
}

TAlignSessionContent Read(const std::string& File) {
  TAlignSessionContent c;
  EXPECT_EQ(ReadAlignmentSession(File, c), TAlignSessionReadResult::Read);
  return c;
}

// The fixture was written by a script with Python's struct and zlib.crc32:
// its trailer passes the check, every field reads back as the script wrote
// it, and the program's writer gives the same bytes again.
TEST(AlignSession, ReadsTheIndependentWritersFileAndWritesItBackByteForByte) {
  TScopedRecordingDialogs dialogs;
  const TAlignSessionContent c = Read(AlignFixture("session_v1200.zas"));
  EXPECT_TRUE(dialogs.Shown().empty());  // no CRC question
  ASSERT_EQ(c.Sequences->Count(), 3);
  const TSequence& h = *c.Sequences->GetItems(0);
  EXPECT_EQ(h.SeqName, "Homo sapiens");
  EXPECT_EQ(h.SeqInfo, "isolate 5");
  EXPECT_EQ(h.UId, "1234");
  EXPECT_EQ(h.Accession, "NM_000546.6");
  EXPECT_EQ(h.RawData, "ACGT-ACGTN");
  EXPECT_EQ(h.MarkedSite, 3);
  EXPECT_EQ(h.TraceFileName, "/traces/h.ab1");
  EXPECT_EQ(c.Sequences->GetItems(2)->RawData, "");
  EXPECT_EQ(c.Grid.Title, "Primates");
  EXPECT_TRUE(c.Grid.IsDNA);
  EXPECT_TRUE(c.Grid.IsProteinCoding);
  EXPECT_EQ(c.Grid.CodeTableName, "Standard");
  EXPECT_EQ(c.Grid.CodeTable.size(), 64u);
  EXPECT_EQ(c.Grid.SearchBox, "ACG");
  EXPECT_TRUE(c.Grid.HighlightSearchBox);
  EXPECT_FALSE(c.Grid.AlignEnabled);
  EXPECT_FALSE(c.Grid.ShowColor);
  EXPECT_EQ(c.Grid.FontName, "Courier New");
  EXPECT_EQ(c.Grid.FontColor, 0xFF);
  EXPECT_EQ(c.Grid.FontSize, 11);
  EXPECT_EQ(c.Grid.FontStyle, 3);  // the unknown flag 16 dropped
  EXPECT_EQ(c.Grid.LeftCol, 2);
  EXPECT_EQ(c.Grid.TopRow, 1);
  EXPECT_EQ(c.Grid.SelLeft, 3);
  EXPECT_EQ(c.Grid.SelRight, 7);
  EXPECT_EQ(c.Grid.SelTop, 1);
  EXPECT_EQ(c.Grid.SelBottom, 2);
  EXPECT_TRUE(c.Grid.ShowConservedSites);
  EXPECT_EQ(c.Grid.ConservedLevel, 80);
  EXPECT_EQ(c.ClustalW.DNAMatrix, TDNAMatrix::clustalw);
  EXPECT_EQ(c.ClustalW.ProteinMatrix, TProteinMatrix::blosum);
  EXPECT_EQ(c.ClustalW.ProteinPWGapExtendPenalty, 0.15);
  EXPECT_EQ(c.ClustalW.DivergentCutoff, 40);
  EXPECT_EQ(c.ClustalW.TransitionWeight, 0.75);
  EXPECT_FALSE(c.ClustalW.ResidueSpecificPenalty);
  EXPECT_EQ(c.ClustalW.GapSeparationDistance, 6);
  EXPECT_FALSE(c.ClustalW.ResetGaps);

  test::TTempDir dir;
  // The fixture's font style carried an unknown flag, which is not kept.
  TAlignSessionContent same = Read(AlignFixture("session_v1200.zas"));
  Save(dir / "a.zas", same);
  std::string expected = ReadFileBytes(AlignFixture("session_v1200.zas"));
  const std::string written = ReadFileBytes(dir / "a.zas");
  ASSERT_EQ(written.size(), expected.size());
  // Patch the fixture's style word (3|16 -> 3) and its trailer for the comparison.
  const size_t style = expected.find("Courier New") + 11 + 8;
  expected[style] = 3;
  const uint32_t crc = AlignSessionCrc(expected.data(), expected.size() - 4);
  for (int i = 0; i < 4; ++i) expected[expected.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  EXPECT_TRUE(written == expected);
  // Open and save again: the same bytes.
  Save(dir / "b.zas", Read(dir / "a.zas"));
  EXPECT_TRUE(ReadFileBytes(dir / "b.zas") == written);
}

TEST(AlignSession, OlderLayoutsReadAsTheirVersionsSay) {
  TScopedRecordingDialogs dialogs;
  const TAlignSessionContent v1010 = Read(AlignFixture("session_v1010.zas"));
  EXPECT_EQ(v1010.FileVersion, 1000);
  EXPECT_EQ(v1010.GridBlockVersion, 1010);
  ASSERT_EQ(v1010.Sequences->Count(), 3);
  EXPECT_EQ(v1010.Sequences->GetItems(0)->Accession, "");
  EXPECT_EQ(v1010.Sequences->GetItems(0)->RawData, "ACGT-ACGTN");
  EXPECT_EQ(v1010.Grid.ConservedLevel, 80);
  const TAlignSessionContent v112 = Read(AlignFixture("session_v112.zas"));
  EXPECT_EQ(v112.FileVersion, 112);
  EXPECT_EQ(v112.GridBlockVersion, 109);
  EXPECT_EQ(v112.Grid.FontStyle, 3);
  EXPECT_EQ(v112.Grid.SelBottom, 2);
  EXPECT_FALSE(v112.Grid.ShowConservedSites);  // absent: defaults stay
  EXPECT_EQ(v112.Grid.ConservedLevel, 100);
  EXPECT_EQ(v112.ClustalW.DNAMatrix, TDNAMatrix::clustalw);
  EXPECT_TRUE(dialogs.Shown().empty());

  TAlignSessionContent kept = Read(AlignFixture("session_v1200.zas"));
  EXPECT_EQ(ReadAlignmentSession(AlignFixture("session_v111.zas"), kept), TAlignSessionReadResult::OldVersion);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, MsgOldAlignSession);
  EXPECT_EQ(kept.Sequences->Count(), 3);  // nothing lost
  EXPECT_EQ(GetAlignSessionVersion(AlignFixture("session_v111.zas")), 111);
  EXPECT_EQ(GetAlignSessionVersion(AlignFixture("make_session_fixtures.py")), -1);
}

TEST(AlignSession, EmptySessionAndDefaultsRoundTrip) {
  test::TTempDir dir;
  TAlignGridSessionState grid;
  grid.FontName = "";
  SaveAlignmentSession(dir / "empty.zas", grid, {}, TClustalSessionSettings{});
  const std::string bytes = ReadFileBytes(dir / "empty.zas");
  // Matrix names carry their zero byte: "iub" is the count 4 and four bytes.
  EXPECT_NE(bytes.find(std::string("\x04\x00\x00\x00iub\x00", 8)), std::string::npos);
  TAlignSessionContent c = Read(dir / "empty.zas");
  EXPECT_EQ(c.Sequences->Count(), 0);
  EXPECT_EQ(c.Grid, grid);
  EXPECT_EQ(c.ClustalW, TClustalSessionSettings{});
}

// Every byte before the trailer is covered: a change anywhere asks the
// question, and No reads nothing.
TEST(AlignSession, DamageAsksAndNoKeepsWhatWasThere) {
  test::TTempDir dir;
  const std::string good = ReadFileBytes(AlignFixture("session_v1200.zas"));
  TAlignSessionContent kept = Read(AlignFixture("session_v1200.zas"));
  for (size_t pos : {size_t{12}, good.size() / 2, good.size() - 5}) {
    std::string bad = good;
    bad[pos] = static_cast<char>(bad[pos] ^ 0x40);
    WriteBytes(dir / "bad.zas", bad);
    TScopedRecordingDialogs dialogs;
    dialogs.PushReply(mrNo);
    EXPECT_EQ(ReadAlignmentSession(dir / "bad.zas", kept), TAlignSessionReadResult::Declined) << pos;
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg, MsgAlignSessionCrcFailed);
  }
  // Cut short: the same question; Yes reads as far as it can and names the damage.
  WriteBytes(dir / "short.zas", good.substr(0, good.size() - 40));
  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrYes);
  try {
    ReadAlignmentSession(dir / "short.zas", kept);
    FAIL() << "a short file read";
  } catch (const EFileError& E) {
    EXPECT_THAT(E.what(), HasSubstr("Damaged session data: "));
  }
  EXPECT_EQ(kept.Sequences->GetItems(0)->SeqName, "Homo sapiens");
}

// Counts and lengths are checked against the file before anything is
// allocated: a huge count in a small file is refused at once.
TEST(AlignSession, HugeCountsAreRefusedBeforeAllocating) {
  test::TTempDir dir;
  std::string bytes = ReadFileBytes(AlignFixture("session_v1200.zas"));
  const size_t countPos = bytes.find("GGGG") + 4 + 8;  // after the code table and the reserved words
  ASSERT_EQ(bytes[countPos], 3);
  struct TCase {
    size_t Pos;
    uint32_t Value;
    const char* Names;
  } cases[] = {{countPos, 0x7FFFFFFF, "sequence count"},
               {countPos + 4, 0x7FFFFFF0, "text length"},
               {countPos + 4, 0xFFFFFFF0, "text length"}};
  for (const TCase& c : cases) {
    std::string bad = bytes;
    for (int i = 0; i < 4; ++i) bad[c.Pos + i] = static_cast<char>((c.Value >> (8 * i)) & 0xFF);
    const uint32_t crc = AlignSessionCrc(bad.data(), bad.size() - 4);
    for (int i = 0; i < 4; ++i) bad[bad.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    WriteBytes(dir / "huge.zas", bad);
    TAlignSessionContent out;
    try {
      ReadAlignmentSession(dir / "huge.zas", out);
      FAIL() << c.Names;
    } catch (const EFileError& E) {
      EXPECT_THAT(E.what(), HasSubstr("Damaged session data: "));
      EXPECT_THAT(E.what(), HasSubstr(c.Names));
    }
    EXPECT_EQ(out.Sequences, nullptr);
  }
  // An unknown matrix name is damage too.
  std::string bad = bytes;
  bad.replace(bad.find("blosum"), 6, "blosux");
  const uint32_t crc = AlignSessionCrc(bad.data(), bad.size() - 4);
  for (int i = 0; i < 4; ++i) bad[bad.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  WriteBytes(dir / "matrix.zas", bad);
  TAlignSessionContent out;
  EXPECT_THROW(ReadAlignmentSession(dir / "matrix.zas", out), EFileError);
  EXPECT_EQ(ReadAlignmentSession(AlignFixture("make_session_fixtures.py"), out), TAlignSessionReadResult::NotASession);
}

// A save that fails or is stopped leaves the old file as it was and says why.
TEST(AlignSession, FailedOrStoppedSaveKeepsTheOldFile) {
  test::TTempDir dir;
  const TAlignSessionContent c = Read(AlignFixture("session_v1200.zas"));
  Save(dir / "s.zas", c);
  const std::string before = ReadFileBytes(dir / "s.zas");
  TSequenceList many;
  AddManyRows(many, 200, 200);
  int calls = 0;
  EXPECT_THROW(SaveAlignmentSession(
                   dir / "s.zas", c.Grid, RowsOf(many), c.ClustalW,
                   [&](int32_t) {
                     ++calls;
                     return true;
                   },
                   0),
               EAbort);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ReadFileBytes(dir / "s.zas") == before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zas"});  // no temporary file left
  // A folder in the target's place is refused, not replaced.
  std::filesystem::create_directory(dir / "f.zas");
  EXPECT_THROW(Save(dir / "f.zas", c), EFileError);
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir / "ro");
    chmod((dir / "ro").c_str(), 0500);
    try {
      Save(dir / "ro/x.zas", c);
      FAIL() << "wrote into a read-only folder";
    } catch (const EFileError& E) {
      EXPECT_THAT(E.what(), HasSubstr("Permission denied"));
    }
  }
  // A "folder" that is a file: refused with the reason, nothing left behind.
  WriteBytes(dir / "plain", "x");
  try {
    Save(dir / "plain/x.zas", c);
    FAIL() << "wrote below a file";
  } catch (const EFileError& E) {
    EXPECT_THAT(E.what(), HasSubstr("Not a directory"));
  }
  try {
    Save(dir / "missing/x.zas", c);
    FAIL() << "wrote into a missing folder";
  } catch (const EFileError& E) {
    EXPECT_THAT(E.what(), HasSubstr("No such file or directory"));
  }
}

// A disk that takes no more data: the message names the file and the
// reason in a user's words and says what to do; no library text reaches the
// user, and the old file stays as it was.
TEST(AlignSession, AFullDiskIsNamedWithTheFileAndWhatToDo) {
  test::TTempDir dir;
  const TAlignSessionContent c = Read(AlignFixture("session_v1200.zas"));
  Save(dir / "s.zas", c);
  const std::string before = ReadFileBytes(dir / "s.zas");
  TSequenceList many;
  AddManyRows(many, 200, 400);
  // In a child whose files may not grow past 4 KB its writes fail as on a full disk.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    std::string message;
    try {
      SaveAlignmentSession(dir / "s.zas", c.Grid, RowsOf(many), c.ClustalW);
    } catch (const EFileError& E) {
      message = E.what();
    } catch (const std::exception& E) {
      message = std::string("other: ") + E.what();
    }
    (void)!write(fds[1], message.data(), message.size());
    _exit(message.empty() ? 1 : 0);
  }
  close(fds[1]);
  std::string message;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "cannot limit file sizes here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail";
  EXPECT_THAT(message, HasSubstr("Cannot save \"" + dir / "s.zas" + "\": "));
  EXPECT_THAT(message, HasSubstr("try again"));
  EXPECT_THAT(message, Not(HasSubstr("basic_ios")));
  EXPECT_THAT(message, Not(HasSubstr("iostream")));
  EXPECT_TRUE(ReadFileBytes(dir / "s.zas") == before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zas"});

  // The reasons as the user reads them.
  EXPECT_THAT(WriteFailureText(ENOSPC), StartsWith("the disk is full. "));
  EXPECT_THAT(WriteFailureText(EDQUOT), StartsWith("the disk is full. "));
  EXPECT_THAT(WriteFailureText(EIO), HasSubstr("(Input/output error)"));
  EXPECT_THAT(WriteFailureText(0), StartsWith("the disk refused the data. "));
}

TEST(AlignSession, SessionExtensions) {
  for (const char* name : {"a.zas", "b.ZAS", "c.zasx", "/x/d.ZasX"}) EXPECT_TRUE(IsAlignmentSessionFileExt(name));
  for (const char* name : {"a.zov", "a.zas.fas", "zas", "a.zasxx"}) EXPECT_FALSE(IsAlignmentSessionFileExt(name));
}

// The limits of each field's type at every offset of a session (every
// offset under ZOVA_EVERY_BYTE, else about 400): the damaged trailer is
// asked about and answered Yes, and the file is then refused naming the
// damage, or read with every value in the range the grid and the aligner
// work in.
TEST(AlignSession, EveryFieldAtTheLimitsOfItsTypeIsRefusedOrInItsRange) {
  test::TTempDir dir;
  const std::string good = ReadFileBytes(AlignFixture("session_v1200.zas"));
  const size_t stride = std::getenv("ZOVA_EVERY_BYTE") ? 1 : std::max<size_t>(1, good.size() / 400);
  int read = 0;
  int refused = 0;
  test::SweepLimitValues(
      good, good.size() % stride, stride, [&](const std::string& Bytes, size_t At, const test::TLimitValue& V) {
        const std::string where = std::string(V.Name) + " at " + std::to_string(At);
        WriteBytes(dir / "limit.zas", Bytes);
        TScopedRecordingDialogs dialogs;
        dialogs.PushReply(mrYes);
        TAlignSessionContent c;
        try {
          if (ReadAlignmentSession(dir / "limit.zas", c) != TAlignSessionReadResult::Read) {
            ++refused;
            return;
          }
        } catch (const EFileError& E) {
          ++refused;
          EXPECT_THAT(E.what(), StartsWith("Damaged session data: ")) << where;
          return;
        }
        ++read;
        EXPECT_LE(std::abs(static_cast<int64_t>(c.Grid.FontSize)), 1000) << where;
        EXPECT_TRUE(c.Grid.ConservedLevel >= 0 && c.Grid.ConservedLevel <= 100) << where;
        for (const auto& row : c.Sequences->Items())
          EXPECT_TRUE(row->MarkedSite >= 0 && row->MarkedSite <= static_cast<int64_t>(row->RawData.size())) << where;
        std::string error;
        EXPECT_TRUE(CheckClustalSettings(c.ClustalW, error)) << where << ": " << error;
      });
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zova
