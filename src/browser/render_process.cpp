/*
 * Turns a request name into a reading plan, the plan into a script, the script's JSON into a
 * snapshot and the snapshot into a reply. These steps are tied together by the request table and
 * by element ids: the plan has to fetch the elements, child depth and siblings that the visit for
 * the same request later walks, so the switch in ReadPlanFor and the one in the handler must
 * change together. Visit helpers report trouble by throwing, and the handler turns that into an
 * error text at argument 0. CaptionFileName is the one value kept from request to request.
 */
#include "browser/render_process.h"

#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "browser/html_text.h"
#include "browser/long_tables.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/json_errors.h"
#include "common/string_utils.h"

namespace zova {

// Only the asked-for name is lower-cased here; the map's keys must be in lower case already, which
// NodeFromJson sees to.
std::string TDomNode::Attribute(std::string_view Name) const {
  const auto it = Attributes.find(LowerCase(std::string(Name)));
  return it == Attributes.end() ? std::string() : it->second;
}

namespace {

// ReadPlanFor and the visit helpers share these ids, so the element fetched is the one later
// looked up.
constexpr char TaxonMarkersListId[] = "taxon_markers_list";
constexpr char FirstCdsGroupId[] = "gp0";
constexpr char AppsContainerId[] = "apps_container";

// A failure inside a visit; its text follows the error prefix in the reply.
struct TVisitFailure : EZovaError {
  using EZovaError::EZovaError;
};

// The returned reference points into Doc and lives no longer than it does.
const TDomNode& ElementOf(const TDomSnapshot& Doc, std::string_view Id) {
  const auto it = Doc.Elements.find(std::string(Id));
  if (it == Doc.Elements.end()) throw TVisitFailure(fmt::format("missing element {}", Id));
  return it->second;
}

// Reads one field by its kind. CheckFirst changes only the wording of the error for an absent
// element, since ElementOf would throw for it anyway. An absent attribute is no error and gives
// "".
TMessageArg ReadField(const TDomSnapshot& Doc, const TReadField& F, bool CheckFirst) {
  if (CheckFirst && !Doc.Elements.count(std::string(F.Id))) throw TVisitFailure(fmt::format("missing {}value", F.Id));
  const TDomNode& node = ElementOf(Doc, F.Id);
  switch (F.Kind) {
    case TReadKind::rkAttribute:
      return node.Attribute(F.Attribute);
    case TReadKind::rkIntValue: {
      const std::string& text = node.Value;
      int32_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole text must be one int32_t: "12" and "-3" pass, while "", "12 ", "2.5", "+3" and
      // "99999999999" fail, because from_chars takes neither blanks nor a plus sign and reports
      // overflow through ec.
      if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw TVisitFailure(fmt::format("'{}' is not a valid integer value ({})", text, F.Id));
      return value;
    }
    case TReadKind::rkValue:
      break;
  }
  return node.Value;
}

// Each value goes to the index in its row, not to the row's position, so gaps in a table stay gaps
// in the reply.
void ReadFields(const TDomSnapshot& Doc, std::span<const TReadField> Fields, TProcessMessage& Reply, bool CheckFirst) {
  for (const TReadField& f : Fields) Reply.SetArg(static_cast<size_t>(f.Index), ReadField(Doc, f, CheckFirst));
}

// Searches by argument index because tables may skip numbers: in the label table, index 3 is the
// third row, at position 2.
const TReadField& FieldAt(std::span<const TReadField> Fields, int32_t Index) {
  for (const TReadField& f : Fields)
    if (f.Index == Index) return f;
  throw std::logic_error("no field at that index");
}

// One line per child node of the list: the first "name=%s,shape=%s,color=%s",
// the later ones with a blank after each comma.
std::string TaxonMarkerListText(const TDomSnapshot& Doc) {
  const TDomNode& list = ElementOf(Doc, TaxonMarkersListId);
  if (list.Children.empty()) throw TVisitFailure("the taxon marker list has no entries");
  std::string text;
  for (size_t i = 0; i < list.Children.size(); ++i) {
    const TDomNode& c = list.Children[i];
    // The format is picked at run time, hence fmt::runtime. Markers A and B give
    // "name=A,shape=..." and then "name=B, shape=...", each ended by a line feed, the last one
    // too.
    text += fmt::format(fmt::runtime(i == 0 ? "name={},shape={},color={}" : "name={}, shape={}, color={}"),
                        c.Attribute("value"), c.Attribute("marker_shape"), c.Attribute("color"));
    text += '\n';
  }
  return text;
}

// Only the exact text "true" counts; "True", "" or an absent attribute gives F.
char CheckBoxLetter(const TDomNode& Box) { return Box.Attribute("ischecked") == "true" ? 'T' : 'F'; }

// The check boxes of a group are its children at positions 1, 5, 9, ...
// (heading, then per box: box, label, two line breaks). Returns false when
// the group has no children (the walk ends there).
bool GroupFlags(const TDomNode& Group, std::string& Flags) {
  const auto& c = Group.Children;
  if (c.empty()) return false;
  size_t pos = 1;
  if (pos >= c.size()) throw TVisitFailure("invalid CDS import html file: a group without check boxes");
  // Each round needs three more nodes after the box. With 9 children, boxes 1 and 5 are read, pos
  // ends at 8 and the walk returns true with two letters; with 8, the second box has no node at
  // position 8 and the visit fails.
  for (;;) {
    Flags += CheckBoxLetter(c[pos]);
    if (pos + 3 >= c.size()) throw TVisitFailure("invalid CDS import html file: a check box without its label");
    pos += 3;
    if (pos + 1 >= c.size()) return true;
    ++pos;
  }
}

// Writes one flag text per group, from the first group through its following siblings. A node
// without children, such as a text node between groups, stops the walk: a group "TF" followed by a
// text node gives argument 2 "TF" and argument 3 "the next tag not found: False".
void ReadCdsGroups(const TDomSnapshot& Doc, TProcessMessage& Reply) {
  const auto groupIt = Doc.Elements.find(FirstCdsGroupId);
  if (groupIt == Doc.Elements.end()) throw TVisitFailure("invalid CDS import html file");
  std::vector<const TDomNode*> groups{&groupIt->second};
  const auto sib = Doc.FollowingSiblings.find(FirstCdsGroupId);
  if (sib != Doc.FollowingSiblings.end())
    for (const TDomNode& n : sib->second) groups.push_back(&n);
  // Arguments 0 and 1 belong to the two fields that ReadFields has stored before this call.
  size_t index = 2;
  for (const TDomNode* group : groups) {
    std::string flags;
    if (!GroupFlags(*group, flags)) {
      Reply.SetArg(index, std::string("the next tag not found: ") + (group->IsElement ? "True" : "False"));
      return;
    }
    Reply.SetArg(index++, flags);
  }
}

// Entries made before a failure are sent without an error marker.
void ReadCratellSelections(const TDomSnapshot& Doc, TProcessMessage& Reply) {
  const auto it = Doc.Elements.find(AppsContainerId);
  if (it == Doc.Elements.end()) return;
  const auto& apps = it->second.Children;
  size_t index = 0;
  // Starts at 1, so the container's first child node is never looked at. The reply index grows
  // only for entries written, which leaves no gaps for inactive apps.
  for (size_t i = 1; i < apps.size(); ++i) {
    if (!ContainsText(apps[i].Attribute("class"), "active")) continue;
    if (apps[i].Children.empty()) return;
    const TDomNode& first = apps[i].Children.front();
    Reply.SetArg(index++, "process_types=" + first.Attribute("process_types") + ",icon_file=" +
                              first.Attribute("icon_file") + ",app_name=" + first.Attribute("app_name"));
  }
}

constexpr char MsgReplyUnreadable[] = "the page's reply cannot be read: ";

// Rebuilds a node and, by recursion, its children. A missing "e" means an element; "v", "a" or "c"
// of the wrong type is ignored, but a child that is not an object raises.
TDomNode NodeFromJson(const nlohmann::json& J) {
  if (!J.is_object()) throw EZovaError(std::string(MsgReplyUnreadable) + "a node is not an object");
  TDomNode n;
  const auto e = J.find("e");
  if (e != J.end() && !e->is_number()) throw EZovaError(std::string(MsgReplyUnreadable) + "a node's kind is no number");
  n.IsElement = e == J.end() || e->get<double>() != 0;
  if (const auto v = J.find("v"); v != J.end() && v->is_string()) n.Value = v->get<std::string>();
  if (const auto a = J.find("a"); a != J.end() && a->is_object())
    for (const auto& [name, value] : a->items())
      if (value.is_string()) n.Attributes[LowerCase(name)] = value.get<std::string>();
  if (const auto c = J.find("c"); c != J.end() && c->is_array())
    for (const auto& child : *c) n.Children.push_back(NodeFromJson(child));
  return n;
}

}  // namespace

TReadPlan ReadPlanFor(std::string_view Request) {
  TReadPlan plan;
  const TRenderRequest* r = FindRenderRequest(Request);
  if (!r) return plan;
  const auto add = [&plan](std::string_view Id, int32_t Depth, bool Siblings) {
    // The first entry for an id wins and later ones are dropped with their depth. The special
    // elements are therefore added before the fields, whose depth 0 would otherwise cut off the
    // children.
    for (const auto& e : plan.Elements)
      if (e.Id == Id) return;
    plan.Elements.push_back({std::string(Id), Depth, Siblings});
  };
  switch (r->Kind) {
    case TVisitKind::vkCheckFormValidated:
      add("is_validated", 0, false);
      break;
    case TVisitKind::vkPageText:
      plan.BodyText = true;
      break;
    case TVisitKind::vkTreeLabels:
      add(TaxonMarkersListId, 1, false);
      break;
    case TVisitKind::vkSelectCds:
      add(FirstCdsGroupId, 1, true);
      break;
    case TVisitKind::vkCratell:
      // Depth 2 reaches the first child of each app node, where the visit finds the three
      // attributes it sends.
      add(AppsContainerId, 2, false);
      break;
    default:
      break;
  }
  for (const TReadField& f : r->Fields) add(f.Id, 0, false);
  return plan;
}

// Doubled braces are literal braces for fmt; the four single ones take, in order, the show and
// hide scripts around innerText, the id list and the body flag. An id the page lacks is left out
// of the result, which is how ElementOf later notices it. A plan entry looks like ["gp0",1,true].
std::string SnapshotScript(const TReadPlan& Plan) {
  std::string ids;
  for (const auto& e : Plan.Elements) {
    if (!ids.empty()) ids += ',';
    ids += fmt::format("[\"{}\",{},{}]", EscapeJsString(e.Id), e.Depth, e.WithSiblings ? "true" : "false");
  }
  // Attribute names are lower-cased here as HTML does; values of form
  // controls come from the control, not from the markup. The page's text
  // includes the blocks of long tables that are off screen (long_tables.h).
  return fmt::format(
      "(function(plan){{"
      "function attrs(n){{var a={{}};if(n.attributes)for(var i=0;i<n.attributes.length;i++)"
      "a[n.attributes[i].name.toLowerCase()]=n.attributes[i].value;return a;}}"
      "function snap(n,d){{var o={{e:n.nodeType===1?1:0,a:attrs(n)}};"
      "if(n.nodeType===1&&('value' in n)&&n.value!==undefined&&n.value!==null)o.v=String(n.value);"
      "if(d>0){{o.c=[];for(var c=n.firstChild;c;c=c.nextSibling)o.c.push(snap(c,d-1));}}return o;}}"
      "var r={{ids:{{}},sib:{{}}}};"
      "plan.ids.forEach(function(p){{var el=document.getElementById(p[0]);if(!el)return;r.ids[p[0]]=snap(el,p[1]);"
      "if(p[2]){{var s=[];for(var x=el.nextSibling;x;x=x.nextSibling)s.push(snap(x,p[1]));r.sib[p[0]]=s;}}}});"
      "if(plan.body){{{}r.body=document.body?document.body.innerText:'';{}}}"
      "return JSON.stringify(r);}})({{ids:[{}],body:{}}})",
      ShowAllBlocksScript(true), ShowAllBlocksScript(false), ids, Plan.BodyText ? "true" : "false");
}

TDomSnapshot ParseDomSnapshot(std::string_view Json) {
  TDomSnapshot doc;
  try {
    const nlohmann::json j = nlohmann::json::parse(Json);
    if (!j.is_object()) throw EZovaError(std::string(MsgReplyUnreadable) + "not an object");
    // An absent section, or one of the wrong type, leaves its part of the snapshot empty.
    if (const auto ids = j.find("ids"); ids != j.end() && ids->is_object())
      for (const auto& [id, node] : ids->items()) doc.Elements[id] = NodeFromJson(node);
    if (const auto sib = j.find("sib"); sib != j.end() && sib->is_object())
      for (const auto& [id, list] : sib->items()) {
        auto& nodes = doc.FollowingSiblings[id];
        if (list.is_array())
          for (const auto& n : list) nodes.push_back(NodeFromJson(n));
      }
    if (const auto body = j.find("body"); body != j.end() && body->is_string())
      doc.BodyText = body->get<std::string>();
  } catch (const nlohmann::json::exception& e) {
    throw EZovaError(MsgReplyUnreadable + JsonErrorText(e));
  }
  return doc;
}

// Name and token are set before the visit, so an error reply can be matched to its request just
// like a good one.
std::optional<TProcessMessage> TRenderProcessHandler::HandleRenderProcessMessage(const TProcessMessage& Request,
                                                                                 const TDomSnapshot& Doc) {
  const TRenderRequest* r = FindRenderRequest(Request.Name);
  if (!r) return std::nullopt;
  TProcessMessage reply;
  reply.Name = std::string(r->Reply);
  reply.Token = Request.Token;
  if (r->Kind == TVisitKind::vkEchoFileName) CaptionFileName = Request.ArgText(0);
  try {
    switch (r->Kind) {
      case TVisitKind::vkCheckFormValidated: {
        const auto it = Doc.Elements.find("is_validated");
        // An absent element means "false" here, not a failed visit.
        reply.SetArg(0, it == Doc.Elements.end() ? std::string("false") : it->second.Attribute("value"));
        break;
      }
      case TVisitKind::vkPageText:
        reply.SetArg(0, Doc.BodyText);
        break;
      case TVisitKind::vkEchoFileName:
        reply.SetArg(0, CaptionFileName);
        break;
      case TVisitKind::vkAcknowledge:
        break;
      case TVisitKind::vkFields:
        ReadFields(Doc, r->Fields, reply, false);
        break;
      case TVisitKind::vkCheckedFields:
        ReadFields(Doc, r->Fields, reply, true);
        break;
      case TVisitKind::vkTreeLabels:
        // The first two rows are the check boxes at indices 0 and 1. The list is read before the
        // font and colour, so if several parts are missing, this order decides which one the error
        // names.
        ReadFields(Doc, r->Fields.subspan(0, 2), reply, false);
        reply.SetArg(4, TaxonMarkerListText(Doc));
        reply.SetArg(3, ReadField(Doc, FieldAt(r->Fields, 3), false));
        reply.SetArg(5, ReadField(Doc, FieldAt(r->Fields, 5), false));
        break;
      case TVisitKind::vkSelectCds:
        ReadFields(Doc, r->Fields, reply, false);
        ReadCdsGroups(Doc, reply);
        break;
      case TVisitKind::vkCratell:
        ReadCratellSelections(Doc, reply);
        break;
    }
  } catch (const std::exception& e) {
    // Replaces whatever the visit put at index 0; arguments already written at higher indices stay
    // in the reply.
    reply.SetArg(0, std::string(RenderProcessErrorPrefix) + UserErrorText(e));
  }
  return reply;
}

}  // namespace zova
