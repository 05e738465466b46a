#include "common/csv_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using V = std::vector<std::string>;

V Parse(const std::string& line, char sep = ',') {
  TStringList values;
  ParseCsvLine(line, values, sep);
  return values.ToVector();
}

// Expected fields agree with Python's csv module for the same lines.
TEST(CsvLine, ParseCsvLineFields) {
  const std::pair<std::string, V> cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"\"x\"\"y\",z", {"x\"y", "z"}},
      {",", {"", ""}},
      {"", {}},
      {"\"a,b\",\"c\"", {"a,b", "c"}},
      {" a , b ", {" a ", " b "}},
      {"a\"b,c", {"a\"b", "c"}},
      {"\"\",x", {"", "x"}},
      {"single", {"single"}},
      {"x,\"\"", {"x", ""}},
  };
  for (const auto& [line, fields] : cases) EXPECT_EQ(Parse(line), fields) << line;
  EXPECT_EQ(Parse("a\tb c\t\"d\te\"", '\t'), (V{"a", "b c", "d\te"}));
}

// Text after a closing quote and a quote that never closes used to lose the
// field (and with it the rest of the line); both keep their text now.
TEST(CsvLine, MalformedQuotesKeepTheirText) {
  EXPECT_EQ(Parse("a,\"b,c"), (V{"a", "b,c"}));
  EXPECT_EQ(Parse("\"unclosed"), (V{"unclosed"}));
  EXPECT_EQ(Parse("a,\""), (V{"a", ""}));
  EXPECT_EQ(Parse("\"a\"\""), (V{"a\""}));
  EXPECT_EQ(Parse("\"x\"y,z"), (V{"xy", "z"}));
  EXPECT_EQ(Parse("\"x\" ,y"), (V{"x ", "y"}));
  EXPECT_EQ(Parse("\"x\"y"), (V{"xy"}));
}

TEST(CsvLine, ParserReadsFileLineByLine) {
  const auto path = test::ScratchDir() / "zova_csv_line_test.csv";
  {
    std::ofstream out(path, std::ios::binary);
    out << "name,value\r\n\"Homo sapiens\",1.5\r\n\r\nMus,\"2,5\"\n";
  }
  TwpsCsvParser p;
  EXPECT_FALSE(p.ReadLn());  // nothing open
  p.SetSkipHeader(true);
  p.LoadFromFile(path.string());
  EXPECT_TRUE(p.IsOpen());
  ASSERT_TRUE(p.ReadLn());
  EXPECT_EQ(p.Values().ToVector(), (V{"Homo sapiens", "1.5"}));
  ASSERT_TRUE(p.ReadLn());
  EXPECT_EQ(p.Values().Count(), 0);  // an empty line has no field
  ASSERT_TRUE(p.ReadLn());
  EXPECT_EQ(p.Values().ToVector(), (V{"Mus", "2,5"}));
  EXPECT_FALSE(p.ReadLn());
  EXPECT_EQ(p.Values().Count(), 0);
  p.Close();
  EXPECT_FALSE(p.IsOpen());

  // Without SkipHeader the header is a line like any other; tabs on request.
  {
    std::ofstream out(path, std::ios::binary);
    out << "a\tb\n1\t2";
  }
  TwpsCsvParser t;
  t.SetValueSeparatorType(vsTab);
  EXPECT_EQ(t.Separator(), '\t');
  t.LoadFromFile(path.string());
  ASSERT_TRUE(t.ReadLn());
  EXPECT_EQ(t.Values().ToVector(), (V{"a", "b"}));
  ASSERT_TRUE(t.ReadLn());
  EXPECT_EQ(t.Values().ToVector(), (V{"1", "2"}));
  EXPECT_EQ(t.CurrentLine(), "1\t2");
  EXPECT_FALSE(t.ReadLn());
  std::filesystem::remove(path);
  EXPECT_THROW(t.LoadFromFile(path.string()), EFileError);
}

}  // namespace
}  // namespace zova
