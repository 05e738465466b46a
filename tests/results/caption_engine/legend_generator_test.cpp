/*
 * Writes small templates and citation files into a scratch folder, runs them through
 * TLegendGenerator and compares the caption and the recorded dialogs with exact text. Data reaches
 * a template in two ways: objects bound with BindData fill tags that start with their class name,
 * and values assigned by name fill tags that start with TLegendGenerator. A template is loaded
 * first, then data is bound, then the legend is generated, sometimes more than once to see what
 * state stays behind. Tests of failing loads build a local generator, while the others share the
 * one of the fixture and clear or flush it between steps.
 */
#include "results/caption_engine/legend_generator.h"

#include <gtest/gtest.h>

#include "common/published_properties.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/template_tokenizer.h"
#include "results/caption_test_support.h"

namespace zova {
namespace {

using test::TFakePublished;
using test::TScratchPrivateDir;

// Describes the enumeration by a function from ordinal to name and a count of 3, so ttNone is 0,
// ttBootstrap 1 and ttCPTest 2. The static keeps the returned reference valid for values that hold
// on to it.
const TEnumMembers& TestTypeMembers() {
  static const TEnumMembers Members{[](int32_t i) -> std::string {
                                      static const char* Names[] = {"ttNone", "ttBootstrap", "ttCPTest"};
                                      // The range check keeps an ordinal outside 0 to 2 from
                                      // reading past Names.
                                      return i >= 0 && i < 3 ? Names[i] : "";
                                    },
                                    3};
  return Members;
}

// A scratch private folder, recorded dialogs and a generator; Render writes
// the template, loads it, lets the test bind, and generates.
class LegendGenerator : public ::testing::Test {
 protected:
  // Every call overwrites the same t.htm, so a later GenerateLegend in a test still works on the
  // template rendered last. A failed load is an EXPECT and not an ASSERT, because ASSERT cannot be
  // used in a function that returns a value; generation therefore goes on and the caption
  // comparison may fail too.
  std::string Render(const std::string& Template, const std::function<void(TLegendGenerator&)>& Bind = {}) {
    FPrivate.Write("Templates/t.htm", Template);
    EXPECT_TRUE(FGenerator.LoadTemplateFromFile("t.htm")) << Messages();
    if (Bind) Bind(FGenerator);
    return FGenerator.GenerateLegend();
  }
  // Joins the recorded dialog texts, one per line, so that a failed expectation prints what the
  // generator complained about.
  std::string Messages() const {
    std::string all;
    for (const auto& d : FDialogs.Shown()) all += d.Msg + "\n";
    return all;
  }

  // Members are built in this order and destroyed in reverse, so the folder and the dialog
  // recorder are in place before the generator is built and outlive it.
  TScratchPrivateDir FPrivate;
  TScopedRecordingDialogs FDialogs;
  TLegendGenerator FGenerator;
};

TEST_F(LegendGenerator, TagsAreReplacedOnlyInTheirCanonicalForm) {
  TFakePublished info("TAnalysisInfo");
  // An Integer is shown with thousands separators, 1,234,567, while the Int64 below comes out as
  // plain digits, 5000000000, and the Float as 0.1.
  info.Values.emplace("NoOfSites", TPublishedValue::Integer(1234567));
  info.Values.emplace("OrigNumSites", TPublishedValue::Int64(5000000000LL));
  info.Values.emplace("TargetPrecisionStdDev", TPublishedValue::Float(0.1));
  // Bound on purpose: the tag for it is still left as written in the caption, so the stray brace
  // pair before it is the cause and not a missing value.
  info.Values.emplace("Other", TPublishedValue::String("v"));
  const std::string caption = Render(
      "a{TAnalysisInfo.NoOfSites}b{TAnalysisInfo.Unknown}c{TTreeBox.NoOfTrees}d\n"
      "{ TAnalysisInfo.NoOfSites } {TAnalysisInfo.OrigNumSites} {TAnalysisInfo.TargetPrecisionStdDev}\n"
      "{ } {TAnalysisInfo.Other}",
      [&](TLegendGenerator& g) { g.BindData(&info); });
  // Unbound tags vanish; a tag with blanks, or one whose first tokens a
  // stray brace pair swallowed, stays as written.
  EXPECT_EQ(caption, "a1,234,567bcd\n{ TAnalysisInfo.NoOfSites } 5000000000 0.1\n{ } {TAnalysisInfo.Other}\n");
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages();
}

// Values are outside text (names of sequences, files, labels): they show
// as written, escaped where they are substituted, whether assigned by name or
// published by an object; braces in them make no tag and no citation marker.
// Only what the program built as HTML goes in as it is.
TEST_F(LegendGenerator, ValuesAreEscapedAndOnlyMarkupGoesInAsItIs) {
  TFakePublished info("TAnalysisInfo");
  info.Values.emplace("Name", TPublishedValue::String("<img src=x onerror=alert(1)>"));
  // The citation marker sits inside markup, so it is still expanded and becomes [1]. The same
  // marker in the plain value T below has its braces escaped and takes no number.
  info.Values.emplace("Sentence", TPublishedValue::Markup("<i>+G</i> [{POST_PROCESS_CITATION:A}]"));
  FPrivate.WriteCitation("A", "Author A.");
  const std::string caption = Render(
      "<p>{TLegendGenerator.V}|{TAnalysisInfo.Name}|{TLegendGenerator.T}|{TAnalysisInfo.Sentence}|"
      "{TLegendGenerator.M}</p>",
      [&](TLegendGenerator& g) {
        g.AssignData("V", "</script><script>x('\"&')</script>");
        g.AssignData("T", "{TLegendGenerator.M} {POST_PROCESS_CITATION:A}");
        g.AssignMarkup("M", "<b>bold</b>");
        g.BindData(&info);
      });
  EXPECT_EQ(caption,
            "<p>&lt;/script&gt;&lt;script&gt;x(&#39;&quot;&amp;&#39;)&lt;/script&gt;|"
            "&lt;img src=x onerror=alert(1)&gt;|&#123;TLegendGenerator.M&#125; &#123;POST_PROCESS_CITATION:A&#125;|"
            "<i>+G</i> [1]|<b>bold</b></p>\n"
            "<P class=\"reference\" >1. Author A.</P>");
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages();
  TStringList lines;
  // The plain text undoes the escaping, so outside text reads as it was given, while real tags go:
  // the markup "<i>+G</i> [1]" becomes "+G [1]".
  FGenerator.GenerateNoteAsText(lines);
  EXPECT_EQ(lines[0],
            "</script><script>x('\"&')</script>|<img src=x onerror=alert(1)>|{TLegendGenerator.M} "
            "{POST_PROCESS_CITATION:A}|+G [1]|bold");

  // A guard puts back whether a value was markup.
  {
    // Inside the block M turns from markup into plain text. If the guard restored the text without
    // its kind, the legend after the block would show escaped tags instead of <b>bold</b>.
    const TAssignedDataGuard guard(FGenerator);
    FGenerator.AssignData("M", "<b>text</b>");
  }
  EXPECT_NE(FGenerator.GenerateLegend().find("|<b>bold</b></p>"), std::string::npos);
}

// The expected captions differ in their last newline because "{endif}" swallows one character. At
// the end of a template that is the newline, giving "many"; with "!" behind it the "!" goes and
// the newline stays, giving "one\n".
TEST_F(LegendGenerator, ConditionsChooseOneBranchOfEachChain) {
  TFakePublished info("TAnalysisInfo");
  info.Values.emplace("NoOfTaxa", TPublishedValue::Integer(1234));
  info.Values.emplace("DataFilename", TPublishedValue::String("ABC"));
  TFakePublished a("A");
  // With B at 1 and C at 7 both conditions of the "one" case hold, which shows that the order of
  // the branches decides. In the nested case the inner condition holds but the outer one does not,
  // so "out" is shown.
  a.Values.emplace("B", TPublishedValue::Integer(1));
  a.Values.emplace("C", TPublishedValue::Integer(7));
  TFakePublished pack("TTreePack");
  // Ordinal 2 is ttCPTest, so "> ttBootstrap" compares 2 with 1 and holds, while "> ttCPTest"
  // compares 2 with 2 and does not.
  pack.Values.emplace("TestType", TPublishedValue::Enumeration(2, TestTypeMembers()));
  const struct {
    const char* Template;
    const char* Expected;
  } cases[] = {
      // "1,234" loses its comma before a numeric comparison.
      {"{if TAnalysisInfo.NoOfTaxa > 4}many{else}few{endif}", "many"},
      {"{if TAnalysisInfo.NoOfTaxa < 1235}less{endif}", "less"},
      // Object values compare without regard to case, named values exactly.
      {"{if TAnalysisInfo.DataFilename = abc}yes{else}no{endif}", "yes"},
      {"{if TLegendGenerator.Kind = abc}yes{else}no{endif}", "no"},
      {"{if TAnalysisInfo.DataFilename ! abc}differs{else}same{endif}", "same"},
      // A condition on an object never bound stays false.
      {"{if TTreeBox.isAncState = True}yes{else}no{endif}", "no"},
      // The first true branch wins; the character after "{endif}" goes with it.
      {"{if A.B = 1}one{elseif A.C = 7}two{else}three{endif}!", "one\n"},
      {"{if A.B = 2}one{elseif A.C = 7}two{else}three{endif}.", "two\n"},
      // A nested chain under a hidden branch is hidden whatever it says.
      {"{if A.B = 2}{if A.C = 7}in{endif}{else}out{endif}", "out"},
      // Enumerations compare by the ordinals of their members.
      {"{if TTreePack.TestType > ttBootstrap}after{else}not{endif}", "after"},
      {"{if TTreePack.TestType > ttCPTest}after{else}not{endif}", "not"},
      // Without "endif" nothing of a false branch is hidden.
      {"{if A.B = 2}x", "{if A.B = 2}x\n"},
      // The same tag in a shown and a hidden branch.
      {"{if A.B = 1}{A.C}{else}[{A.C}]{endif}", "7\n"},
  };
  for (const auto& c : cases) {
    // The cases share one generator, so data and conditions of the case before are dropped first;
    // the callback then binds all objects anew after the load.
    FGenerator.ClearAllCaptionData();
    const std::string caption = Render(c.Template, [&](TLegendGenerator& g) {
      g.BindData(&info);
      g.BindData(&a);
      g.BindData(&pack);
      g.AssignData("Kind", "ABC");
    });
    EXPECT_EQ(caption, c.Expected) << c.Template;
  }
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages();
}

TEST_F(LegendGenerator, NamedValuesAndFlushing) {
  const std::string t =
      "{if TLegendGenerator.DisplayingDivTimes = True}times{else}none{endif}. "
      "{if TLegendGenerator.Other = True}on{else}off{endif}.\n{TLegendGenerator.V}";
  const std::string caption = Render(t, [](TLegendGenerator& g) {
    // Both names get "True" and then "false", so the different results, "none" and "on", come from
    // the names alone.
    g.AssignData("DisplayingDivTimes", "True");
    g.AssignData("DisplayingDivTimes", "false");
    g.AssignData("Other", "True");
    g.AssignData("Other", "false");
    // The caret and the tab do not reach the caption: "12^3\tx" is shown as "123x".
    g.AssignData("V", "12^3\tx");
  });
  // The display switches follow the last value; other conditions once true stay true.
  EXPECT_EQ(caption, "none on\n123x\n");

  // Flushing an object resets its conditions before it is bound again.
  TFakePublished a("A");
  a.Values.emplace("B", TPublishedValue::Integer(1));
  FGenerator.ClearAllCaptionData();
  Render("{if A.B = 1}one{else}other{endif}", [&](TLegendGenerator& g) { g.BindData(&a); });
  // insert_or_assign is needed here, since emplace would leave the existing value 1 in place.
  a.Values.insert_or_assign("B", TPublishedValue::Integer(2));
  FGenerator.FlushTemplate(&a);
  FGenerator.BindData(&a);
  EXPECT_EQ(FGenerator.GenerateLegend(), "other");
  // The name is found in spite of its case, as the object publishes "B"; "D" was never bound.
  EXPECT_TRUE(FGenerator.HasData("b"));
  EXPECT_FALSE(FGenerator.HasData("D"));

  // Named values: flushing forgets true conditions but keeps the release,
  // which every template may name; a guard puts back what it found.
  FGenerator.ClearAllCaptionData();
  // The test never assigns MajorVersion, so "ZOVA 12" is a value the generator brings along
  // itself.
  EXPECT_EQ(Render("{TLegendGenerator.MajorVersion}: {if TLegendGenerator.Kind = x}x{else}y{endif}",
                   [](TLegendGenerator& g) { g.AssignData("Kind", "x"); }),
            "ZOVA 12: x\n");
  {
    const TAssignedDataGuard guard(FGenerator);
    FGenerator.FlushAssignedData();
    EXPECT_EQ(FGenerator.GenerateLegend(), "ZOVA 12: y\n");
    // Both assignments are there for the guard to undo: after the block the release must not read
    // "other".
    FGenerator.AssignData("Kind", "x");
    FGenerator.AssignData("MajorVersion", "other");
  }
  // The guard has just brought back Kind = x with its condition true. A true condition stays true,
  // so assigning "z" without this flush would still show "x".
  FGenerator.FlushAssignedData();
  FGenerator.AssignData("Kind", "z");
  EXPECT_EQ(FGenerator.GenerateLegend(), "ZOVA 12: y\n");
  {
    const TAssignedDataGuard guard(FGenerator);
    FGenerator.AssignData("Kind", "x");
    EXPECT_EQ(FGenerator.GenerateLegend(), "ZOVA 12: x\n");
  }
  // Getting "y" again shows that the guard restores the outcome of conditions too, not just the
  // value "z".
  EXPECT_EQ(FGenerator.GenerateLegend(), "ZOVA 12: y\n");
}

// HumanizeArrayIndex turns the zero-based 4 into 5. ExtractCaptionInfo drops the text up to the
// colon but keeps the blank after it, hence two blanks before "Tree". An unknown function leaves
// the value alone and warns.
TEST_F(LegendGenerator, TagFunctions) {
  TFakePublished box("TTreeBox");
  box.Values.emplace("SiteIndex", TPublishedValue::Integer(4));
  box.Values.emplace("Big", TPublishedValue::Integer(1233));
  const std::string t =
      "{TTreeBox.SiteIndex:HumanizeArrayIndex} {TTreeBox.Big:HumanizeArrayIndex} "
      "{TLegendGenerator.Title:ExtractCaptionInfo}|{TLegendGenerator.Plain:NoSuchFunction}";
  const std::string caption = Render(t, [&](TLegendGenerator& g) {
    g.BindData(&box);
    g.AssignData("Title", "Z12: Tree Explorer (woodmouse)");
    g.AssignData("Plain", "kept");
  });
  // A value with thousands separators is no index and stays as it is.
  EXPECT_EQ(caption, "5 1,233  Tree Explorer (woodmouse)|kept\n");
  // A second generation does not add one again.
  EXPECT_EQ(FGenerator.GenerateLegend(), "5 1,233  Tree Explorer (woodmouse)|kept\n");
  const auto shown = FDialogs.Shown();
  // The legend was generated twice, so the number of warnings is left open; the ASSERT guards the
  // access to the first one.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].Msg,
            "Warning: Caption Expert could not call the function \"NoSuchFunction\" on NameSpace:TLegendGenerator , "
            "Original Value: kept");
}

// Second is used first and gets 1, First gets 2 and X gets 3. Alias leads to Second through the
// constants file and shows 1 again, and "First (Second)" becomes "2, 1". The unknown key None
// loses its brackets as well, and Hidden, in a false branch, gets neither a number nor a
// reference.
TEST_F(LegendGenerator, CitationsAreNumberedOnceInOrderOfFirstUse) {
  FPrivate.WriteCitation("First", "First reference.");
  FPrivate.WriteCitation("Second", "Second reference.");
  FPrivate.WriteCitation("X", "One-letter key.");
  FPrivate.WriteCitation("Hidden", "Never shown.");
  FPrivate.Write("Citations/ZTemplateConstants.ini", "Alias=Second\nProduct=ZOVA\n");
  const std::string caption = Render(
      "{TLegendGenerator.Key:ExpandCitation} [{POST_PROCESS_CITATION:First}] [{POST_PROCESS_CITATION:X}] "
      "[{POST_PROCESS_CITATION:Alias}] [{POST_PROCESS_CITATION:First (Second)}] model "
      "[{POST_PROCESS_CITATION:None}].{if TLegendGenerator.Never = 1}[{POST_PROCESS_CITATION:Hidden}]{endif}  "
      "{TLegendGenerator.Product}",
      [](TLegendGenerator& g) { g.AssignData("Key", "Second"); });
  EXPECT_EQ(caption,
            "1 [2] [3] [1] [2, 1] model . ZOVA\n"
            "<P class=\"reference\" >1. Second reference.</P>"
            "<P class=\"reference\" >2. First reference.</P>"
            "<P class=\"reference\" >3. One-letter key.</P>");
  EXPECT_TRUE(FDialogs.Shown().empty()) << Messages();
}

// A key without a file shows "?" and uses up no number, so First is still 1. The disclaimer
// snippet follows the references.
TEST_F(LegendGenerator, AMissingCitationKeepsTheCaptionReferencesAndDisclaimer) {
  FPrivate.WriteCitation("First", "First reference.");
  FPrivate.Write("Templates/disclaimer.snippet", "<p id=\"disclaimer\">Check it.</p>\n");
  const std::string caption =
      Render("Text [{POST_PROCESS_CITATION:Gone}] and [{POST_PROCESS_CITATION:First}] [{POST_PROCESS_CITATION:Gone}].");
  EXPECT_EQ(caption,
            "Text [?] and [1] [?].\n<P class=\"reference\" >1. First reference.</P><p id=\"disclaimer\">Check "
            "it.</p>\n");
  const auto shown = FDialogs.Shown();
  // Gone is cited twice but reported once.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Msg.find("Missing file is "), std::string::npos);
  EXPECT_NE(shown[0].Msg.find("Gone.htm"), std::string::npos);
}

// Blanks and line ends around an included file are trimmed, and tags inside it are replaced like
// others. Using head.htm twice is no loop, because neither use lies inside the other.
TEST_F(LegendGenerator, IncludesAreExpandedAndLoopsRefused) {
  FPrivate.Write("Templates/head.htm", "  <h1>{TLegendGenerator.Title}</h1>\n\n");
  FPrivate.Write("Templates/outer.htm", "<div>{IncludeExternalFile=head.htm}</div>");
  EXPECT_EQ(Render("{IncludeExternalFile=outer.htm}|{IncludeExternalFile=head.htm}",
                   [](TLegendGenerator& g) { g.AssignData("Title", "T"); }),
            "<div><h1>T</h1></div>|<h1>T</h1>\n");

  // Each loop has up to two files as name and content; an empty name is skipped when they are
  // written. The first file is the one loaded, and also the one named in the message, since it is
  // met again: one.htm, two.htm, one.htm.
  const struct {
    const char* Files[2][2];
    const char* Message;
  } loops[] = {
      {{{"self.htm", "a {IncludeExternalFile=self.htm} b"}, {"", ""}}, "The template file self.htm includes itself"},
      {{{"one.htm", "{IncludeExternalFile=two.htm}"}, {"two.htm", "x{IncludeExternalFile=one.htm}"}},
       "The template file one.htm includes itself"},
  };
  for (const auto& l : loops) {
    for (const auto& f : l.Files)
      if (*f[0]) FPrivate.Write(std::string("Templates/") + f[0], f[1]);
    FDialogs.Clear();
    TLegendGenerator g;
    EXPECT_FALSE(g.LoadTemplateFromFile(l.Files[0][0]));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_NE(FDialogs.Shown()[0].Msg.find(l.Message), std::string::npos) << FDialogs.Shown()[0].Msg;
  }
}

TEST_F(LegendGenerator, LoadFailuresAreReportedAndLeaveAVisibleNote) {
  const struct {
    const char* Template;  // null: no template file
    const char* Message;
  } cases[] = {
      {nullptr, "Application Error occurred while generating a caption: Missing citation template: "},
      {"x {IncludeExternalFile=gone.htm}", "Missing include file: "},
  };
  for (const auto& c : cases) {
    FDialogs.Clear();
    if (c.Template)
      FPrivate.Write("Templates/bad.htm", c.Template);
    else
      FPrivate.Remove("Templates/bad.htm");
    TLegendGenerator g;
    EXPECT_FALSE(g.LoadTemplateFromFile("bad.htm"));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_NE(FDialogs.Shown()[0].Msg.find(c.Message), std::string::npos) << FDialogs.Shown()[0].Msg;
    // After a failed load GenerateLegend still returns text, so the user finds a note in place of
    // the caption.
    EXPECT_NE(g.GenerateLegend().find("The caption for this result is not available"), std::string::npos);
  }
  // An empty template fails without a message.
  FDialogs.Clear();
  FPrivate.Write("Templates/empty.htm", "");
  TLegendGenerator g;
  EXPECT_FALSE(g.LoadTemplateFromFile("empty.htm"));
  EXPECT_TRUE(FDialogs.Shown().empty());
  // So does a missing constants file, with a message.
  FPrivate.Remove("Citations/ZTemplateConstants.ini");
  // This template is good, so the failure comes from the removed constants file.
  FPrivate.Write("Templates/ok.htm", "text");
  TLegendGenerator h;
  EXPECT_FALSE(h.LoadTemplateFromFile("ok.htm"));
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg,
            "An application error occurred while generating a caption: missing caption template file");
}

// Lines and positions count from 1 and point at the offending token. In "  {if A.B 1}" the brace
// is at 3 and the "1", found where an operator belongs, at 11. For the open quote in "it's" it is
// the quote itself, position 3.
TEST_F(LegendGenerator, DamagedTemplatesNameTheFileAndLine) {
  const struct {
    const char* Template;
    const char* Message;
  } cases[] = {
      {"line one\n{endif}", "Unexpected endif!"},
      {"one\ntwo\n  {if A.B 1}x{endif}", "Expecting valid operator on line 3 position 11"},
      {"{if A B = 1}x{endif}", "Expecting \".\" on line 1 position 7"},
      {"{elseif A.B = 1}x{endif}", "Expected \"if\" but found \"elseif\""},
      {"fine\nit's open", "Unterminated quoted text on line 2 position 3"},
      {"costs $ten", "Invalid hexadecimal number"},
      {"a 2e b", "Invalid number"},
  };
  for (const auto& c : cases) {
    FDialogs.Clear();
    FPrivate.Write("Templates/damaged.htm", c.Template);
    TLegendGenerator g;
    EXPECT_FALSE(g.LoadTemplateFromFile("damaged.htm")) << c.Template;
    ASSERT_EQ(FDialogs.Shown().size(), 1u) << c.Template;
    const std::string msg = FDialogs.Shown()[0].Msg;
    // rfind with start 0 can match only at the beginning, so this checks the prefix of the
    // message.
    EXPECT_EQ(msg.rfind("An application error has occurred while generating a caption: ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.Message), std::string::npos) << msg;
    EXPECT_NE(msg.find("damaged.htm"), std::string::npos) << msg;
  }
}

// Positions are byte offsets from 1 over the whole text: the three bytes of the byte order mark
// put "{" at 4, and "\r\n" counts as two. The suffix "d" is consumed with its number but left out
// of the token. Quoted parts and character codes that touch form one string, so 'it''s'#33'!'
// gives "it's!!", while #65 alone gives "A".
TEST(TemplateTokenizer, TokensAndPositions) {
  TTemplateTokenizer tok("\xEF\xBB\xBF{ab_1 -12.5e+3d $1F 'it''s'#33'!' #65 x}\r\nz");
  std::vector<std::pair<std::string, int32_t>> tokens;
  // The tokenizer already stands on the first token once built, so it is read before Next is
  // called.
  while (tok.Kind() != TTemplateTokenKind::Eof) {
    tokens.emplace_back(tok.Token(), tok.Position());
    tok.Next();
  }
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"{", 4}, {"ab_1", 5}, {"-12.5e+3", 10}, {"$1F", 20}, {"it's!!", 24}, {"A", 38}, {"x", 42}, {"}", 43}, {"z", 46}};
  EXPECT_EQ(tokens, expected);
}

TEST_F(LegendGenerator, PlainTextLeavesOutTheTable) {
  const std::string t =
      "<html><head><style>{TLegendGenerator.Style}</style></head><body>\n"
      "<p class=\"figureTitle\">Title &amp; more</p><TABLE><tr><td>cell</td></tr></table>\n"
      "<div id=\"content\">First  line<br>second&#32;line &lt;x&gt;</div>";
  FPrivate.Write("Templates/t.htm", t);
  ASSERT_TRUE(FGenerator.LoadTemplateFromFile("t.htm"));
  TStringList lines;
  FGenerator.GenerateLegendAsText(lines);
  // The style block goes with the table, runs of blanks shrink to one and <br> starts a new line.
  // Entities are decoded without being taken for tags, so "&lt;x&gt;" survives as "<x>".
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"Title & more", "First line", "second line <x>"}));
}

}  // namespace
}  // namespace zova
