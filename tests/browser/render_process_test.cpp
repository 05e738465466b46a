/*
 * Sends named requests to the render process handler together with hand-built page snapshots, and
 * checks the replies. A request names the fields to read; the reply carries them by argument
 * index, with empty slots for unused indexes and an error text in argument 0 when a read fails.
 * Most tests fill a TDomSnapshot through the small builders, get the reply from a new handler and
 * compare single arguments. The last test covers the other end of the path: reading a snapshot
 * from JSON, and the plan of what a request needs from the page.
 */
#include "browser/render_process.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

// Builds a node from attributes, value and children, in that order, so a test that needs only
// children passes empty braces first. IsElement keeps its default, which Text() has to switch off.
TDomNode Element(std::map<std::string, std::string> Attributes = {}, std::string Value = {},
                 std::vector<TDomNode> Children = {}) {
  TDomNode n;
  for (auto& [k, v] : Attributes) n.Attributes[k] = v;
  n.Value = std::move(Value);
  n.Children = std::move(Children);
  return n;
}

TDomNode Text() {
  TDomNode n;
  n.IsElement = false;
  return n;
}

TProcessMessage Request(const std::string& Name, uint64_t Token = 7) {
  TProcessMessage m;
  m.Name = Name;
  m.Token = Token;
  return m;
}

// Each call uses a new handler, so nothing a request stores in it, such as CaptionFileName,
// reaches the next call. A missing reply fails the test but still yields an empty message, so the
// checks after it can run.
TProcessMessage Reply(const TProcessMessage& Req, const TDomSnapshot& Doc) {
  TRenderProcessHandler handler;
  auto r = handler.HandleRenderProcessMessage(Req, Doc);
  EXPECT_TRUE(r.has_value()) << Req.Name;
  return r.value_or(TProcessMessage{});
}

TEST(RenderProtocol, NamesAreExactAndRepliesNamedAfterRequests) {
  EXPECT_EQ(RenderRequests().size(), 27u);
  TRenderProcessHandler handler;
  TDomSnapshot doc;
  // A capital letter or a trailing blank is enough to make a name unknown, and an unknown name
  // gets no reply at all instead of an error reply.
  for (const char* name : {"visitdomproc-TreeOptions", "visitdomproc-treeoptions ", "visitdomproc-unknown", ""})
    EXPECT_FALSE(handler.HandleRenderProcessMessage(Request(name), doc).has_value()) << name;
  // The three reply names end in "-complete", "-export" and "_complete", so a reply name cannot be
  // formed by adding one fixed suffix to the request.
  EXPECT_EQ(ReplyNameOf(ReqTreeOptions), "visitdomproc-treeoptions-complete");
  EXPECT_EQ(ReplyNameOf(ReqFetchSeqsFromHtml), "visitdomproc-fetchseqsfromhtml-export");
  EXPECT_EQ(ReplyNameOf(ReqCratellGetSelections), "visitdomproc_cratell_get_selections_complete");
  // Replies carry the token of their request.
  EXPECT_EQ(Reply(Request(ReqPlaceholderLoaded, 42), doc).Token, 42u);
}

TEST(RenderProtocol, FormValidationPageTextAndEcho) {
  TDomSnapshot doc;
  // The snapshot is still empty here: a missing is_validated element counts as not validated and
  // is no error.
  EXPECT_EQ(Reply(Request(ReqCheckFormValidated), doc).ArgText(0), "false");
  doc.Elements["is_validated"] = Element({{"value", "true"}});
  EXPECT_EQ(Reply(Request(ReqCheckFormValidated), doc).ArgText(0), "true");
  EXPECT_EQ(Reply(Request(ReqCopyAllToClipboard), doc).ArgText(0), "");
  doc.BodyText = "Table 1. Pairwise distances";
  for (const char* r : {ReqFetchSeqsFromHtml, ReqCopyAllToClipboard, ReqSaveCaptionToText, ReqPrintCaption})
    EXPECT_EQ(Reply(Request(r), doc).ArgText(0), "Table 1. Pairwise distances") << r;
  TProcessMessage save = Request(ReqMacSaveCaptionToText);
  save.SetArg(0, std::string("/tmp/Caption.txt"));
  // The same handler serves both requests below, because the file name is kept in the handler and
  // not in the reply alone.
  TRenderProcessHandler handler;
  EXPECT_EQ(handler.HandleRenderProcessMessage(save, doc)->ArgText(0), "/tmp/Caption.txt");
  EXPECT_EQ(handler.CaptionFileName, "/tmp/Caption.txt");
  // Without an argument the request is still answered, with an empty name.
  EXPECT_EQ(handler.HandleRenderProcessMessage(Request(ReqMacSaveCaptionToText), doc)->ArgText(0), "");
  EXPECT_TRUE(Reply(Request(ReqJsMessageDialog), doc).Args.empty());
}

TEST(RenderProtocol, FieldsByIndexWithGapsAndIntegers) {
  TDomSnapshot doc;
  // Some fields come from an element's value and others from its ischecked attribute, so the
  // elements are filled differently.
  doc.Elements["dist_export_file_format"] = Element({}, "xlsx");
  doc.Elements["dist_export_type"] = Element({}, "pairs");
  doc.Elements["dist_matrix_layout1"] = Element({}, "lower");
  doc.Elements["dist_matrix_layout2"] = Element({}, "column");
  doc.Elements["distances"] = Element({{"ischecked", "true"}});
  doc.Elements["std_errors"] = Element({{"ischecked", "false"}});
  doc.Elements["dist_matrix_precision"] = Element({}, "4");
  TProcessMessage r = Reply(Request(ReqDistMatrixExportOptions), doc);
  ASSERT_EQ(r.Args.size(), 7u);
  // The precision travels as an integer, not as text, so it is read from the variant directly. It
  // is the last of the seven arguments, at index 6.
  EXPECT_EQ(std::get<int32_t>(r.Args[6]), 4);
  EXPECT_EQ(r.ArgText(4), "true");
  // A value that does not parse as an integer turns the whole reply into an error.
  doc.Elements["dist_matrix_precision"] = Element({}, "abc");
  r = Reply(Request(ReqDistMatrixExportOptions), doc);
  EXPECT_TRUE(IsRenderProcessError(r));
  EXPECT_EQ(r.ArgText(1), "pairs");  // entries written before the failure stay

  // Codon options skip index 14; attributes are found in any letter case.
  TDomSnapshot codons;
  // The elements are made from the request's own field table, so a field added there needs no
  // change here. Each one gets both a value and a codename, whichever of the two its field reads.
  for (const auto& req : RenderRequests())
    if (req.Name == ReqClustalCodingOptions)
      for (const TReadField& f : req.Fields)
        codons.Elements[std::string(f.Id)] = Element({{"codename", "Standard"}}, "v");
  r = Reply(Request(ReqClustalCodingOptions), codons);
  EXPECT_FALSE(IsRenderProcessError(r));
  // The highest index is 18. The skipped index 14 still takes a slot, which holds monostate, so
  // later arguments keep their positions.
  EXPECT_EQ(r.Args.size(), 19u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.Args[14]));
  EXPECT_EQ(r.ArgText(9), "Standard");
}

TEST(RenderProtocol, ClustalDnaNamesItsMissingElement) {
  TDomSnapshot doc;
  // Every field of the request gets an element except the cutoff, so exactly one read can fail.
  for (const auto& req : RenderRequests())
    if (req.Name == ReqClustalDnaOptions)
      for (const TReadField& f : req.Fields)
        if (f.Id != "clustalw_dna_divergent_cutoff") doc.Elements[std::string(f.Id)] = Element({}, "1");
  const TProcessMessage r = Reply(Request(ReqClustalDnaOptions), doc);
  EXPECT_EQ(r.ArgText(0), "RENDER_PROCESS_ERROR: missing clustalw_dna_divergent_cutoffvalue");
  // The argument at index 6 keeps its value although argument 0 now holds the error text, and
  // nothing was added behind it.
  EXPECT_EQ(r.ArgText(6), "1");
  EXPECT_EQ(r.Args.size(), 7u);
}

TEST(RenderProtocol, TaxonMarkerList) {
  TDomSnapshot doc;
  doc.Elements["tree_options_labels_display_taxon_names"] = Element({{"ischecked", "true"}});
  doc.Elements["tree_options_labels_display_taxon_markers"] = Element({{"ischecked", "false"}});
  doc.Elements["tree_options_branch_labels_font"] = Element({{"value", "12px Arial"}});
  doc.Elements["tree_options_branch_labels_color"] = Element({{"value", "#ff0000"}});
  doc.Elements["taxon_markers_list"] =
      Element({}, {},
              {Element({{"value", "Human"}, {"marker_shape", "circle"}, {"color", "red"}}),
               Element({{"value", "Mouse"}, {"marker_shape", "square"}, {"color", "blue"}})});
  TProcessMessage r = Reply(Request(ReqTreeLabelOptions), doc);
  // The exact text is pinned, blanks included: the first entry has bare commas, the second a blank
  // after each comma, and both end with a line break.
  EXPECT_EQ(r.ArgText(4), "name=Human,shape=circle,color=red\nname=Mouse, shape=square, color=blue\n");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.Args[2]));
  EXPECT_EQ(r.ArgText(3), "12px Arial");
  EXPECT_EQ(r.ArgText(5), "#ff0000");
  // A list element that is present but has no children is an error, unlike the missing check box
  // element in the form validation test.
  doc.Elements["taxon_markers_list"].Children.clear();
  EXPECT_TRUE(IsRenderProcessError(Reply(Request(ReqTreeLabelOptions), doc)));
}

// A group: heading, then per check box the box, its label and two line breaks.
TDomNode CdsGroup(std::vector<std::string> Checked) {
  TDomNode g = Element({{"id", "gp"}});
  g.Children.push_back(Element());
  // Each check box takes four children after the heading, so three boxes give 13 children with the
  // boxes at indexes 1, 5 and 9.
  for (const std::string& c : Checked) {
    g.Children.push_back(Element({{"ischecked", c}}));
    g.Children.push_back(Element());
    g.Children.push_back(Element());
    g.Children.push_back(Element());
  }
  return g;
}

TEST(RenderProtocol, CodingRegionGroups) {
  TDomSnapshot doc;
  doc.Elements["import_only_cds"] = Element({{"ischecked", "true"}});
  doc.Elements["import_all_data"] = Element({{"ischecked", "false"}});
  doc.Elements["gp0"] = CdsGroup({"true", "false", "TRUE"});
  // Further groups are reached as siblings of gp0, not by ids of their own. Each group fills one
  // argument from index 2 on.
  doc.FollowingSiblings["gp0"] = {CdsGroup({"true"})};
  TProcessMessage r = Reply(Request(ReqSelectCdsToImport), doc);
  EXPECT_EQ(r.ArgText(0), "true");
  // One letter per check box: "true" gives T and "false" gives F. "TRUE" gives F too, so this
  // comparison respects letter case.
  EXPECT_EQ(r.ArgText(2), "TFF");
  EXPECT_EQ(r.ArgText(3), "T");
  EXPECT_EQ(r.Args.size(), 4u);
  // A group without children ends the walk.
  doc.Elements["gp0"].Children.clear();
  r = Reply(Request(ReqSelectCdsToImport), doc);
  // The walk leaves its end marker in the argument of the group where it stopped. The sibling
  // behind it is not read, hence three arguments. The marker ends in True for this childless
  // element and in False for the text node below.
  EXPECT_EQ(r.ArgText(2), "the next tag not found: True");
  EXPECT_EQ(r.Args.size(), 3u);
  doc.FollowingSiblings["gp0"] = {Text()};
  doc.Elements["gp0"] = CdsGroup({"true"});
  EXPECT_EQ(Reply(Request(ReqSelectCdsToImport), doc).ArgText(3), "the next tag not found: False");
  // Without the first group the page is no import page.
  doc.Elements.erase("gp0");
  r = Reply(Request(ReqSelectCdsToImport), doc);
  EXPECT_EQ(r.ArgText(0), "RENDER_PROCESS_ERROR: invalid CDS import html file");
  // Argument 1 was read before the missing group was noticed and stays in the reply; only argument
  // 0 is replaced by the error.
  EXPECT_EQ(r.ArgText(1), "false");
}

TEST(RenderProtocol, ApplicationCatalogueSelections) {
  // The class sits on the outer node, while the three reported attributes sit on its first child.
  const auto app = [](const std::string& Class, const std::string& Name) {
    return Element({{"class", Class}}, {},
                   {Element({{"process_types", "ml"}, {"icon_file", Name + ".png"}, {"app_name", Name}})});
  };
  TDomSnapshot doc;
  // The first child is left out even though it is active. Of the others, "app ACTIVE" and "active"
  // match, so the class is matched in any letter case and beside other class names; "x" does not
  // match.
  doc.Elements["apps_container"] =
      Element({}, {}, {app("Active", "first"), app("x", "b"), app("app ACTIVE", "c"), app("active", "d")});
  TProcessMessage r = Reply(Request(ReqCratellGetSelections), doc);
  ASSERT_EQ(r.Args.size(), 2u);
  EXPECT_EQ(r.ArgText(0), "process_types=ml,icon_file=c.png,app_name=c");
  EXPECT_EQ(r.ArgText(1), "process_types=ml,icon_file=d.png,app_name=d");
  // Only the first child active: nothing chosen, never an error marker.
  doc.Elements["apps_container"] = Element({}, {}, {app("active", "a"), app("", "b")});
  EXPECT_TRUE(Reply(Request(ReqCratellGetSelections), doc).Args.empty());
  doc.Elements.clear();
  EXPECT_TRUE(Reply(Request(ReqCratellGetSelections), doc).Args.empty());
}

TEST(RenderProtocol, SnapshotsReadBackFromTheirJson) {
  // In the JSON, "e" is 1 for an element and 0 for other nodes, "a" holds the attributes, "c" the
  // children and "v" the value. Attributes may be left empty, and children or value left out.
  const TDomSnapshot doc = ParseDomSnapshot(
      R"({"ids":{"gp0":{"e":1,"a":{"ID":"gp0"},"c":[{"e":0,"a":{}},{"e":1,"v":"x","a":{"isChecked":"true"}}]}},)"
      R"("sib":{"gp0":[{"e":1,"a":{},"c":[]}]},"body":"text"})");
  ASSERT_TRUE(doc.Elements.count("gp0"));
  const TDomNode& g = doc.Elements.at("gp0");
  ASSERT_EQ(g.Children.size(), 2u);
  EXPECT_FALSE(g.Children[0].IsElement);
  // The JSON spells the name isChecked; the lookup finds it in lower case.
  EXPECT_EQ(g.Children[1].Attribute("ischecked"), "true");
  EXPECT_EQ(g.Children[1].Value, "x");
  EXPECT_EQ(doc.FollowingSiblings.at("gp0").size(), 1u);
  EXPECT_EQ(doc.BodyText, "text");
  // Replies that are no snapshot are refused in the program's words, never
  // with the JSON library's own error.
  const struct {
    const char* Reply;
    const char* Why;
  } bad[] = {
      {"not json", "the text is not valid JSON"},
      {R"({"body":8E888})", "a number in the text is too large"},
      {R"({"ids":{"x":5}})", "a node is not an object"},
      {R"({"ids":{"x":{"e":"one"}}})", "a node's kind is no number"},
      {R"({"ids":{"x":{"e":1,"c":[{"e":1e300},[]]}}})", "a node is not an object"},
      {"[1]", "not an object"},
  };
  for (const auto& b : bad) {
    // The first handler checks the wording. The second turns any other exception into a failure
    // that names the input, so the remaining cases still run.
    try {
      ParseDomSnapshot(b.Reply);
      ADD_FAILURE() << b.Reply;
    } catch (const EZovaError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("the page's reply cannot be read: ") + b.Why) << b.Reply;
    } catch (const std::exception& e) {
      ADD_FAILURE() << b.Reply << ": " << e.what();
    }
  }
  // The plan names the parts of the page that a request reads: gp0 with its siblings for the
  // coding regions, the body text for the clipboard.
  const TReadPlan plan = ReadPlanFor(ReqSelectCdsToImport);
  ASSERT_FALSE(plan.Elements.empty());
  EXPECT_EQ(plan.Elements[0].Id, "gp0");
  EXPECT_TRUE(plan.Elements[0].WithSiblings);
  EXPECT_TRUE(ReadPlanFor(ReqCopyAllToClipboard).BodyText);
}

}  // namespace
}  // namespace zova
