#pragma once
// The page side of the message protocol (render_protocol.h): reading a page
// for a request and building its reply.
//
// The page is read in two steps, so that the reading rules need no browser:
// ReadPlanFor tells which elements a request needs; the browser runs
// SnapshotScript for that plan in the page and hands back its JSON text; the
// handler then walks the TDomSnapshot made from it exactly as it would walk
// the live document (elements by id, values, attributes, child and sibling
// nodes) and builds the reply.
//
// Failures inside a visit (a missing element, a number that cannot be read,
// a list without children) become the error marker at index 0 of the reply;
// only requests not in the table get no reply. Not thread safe: one handler
// per page.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/render_protocol.h"

namespace zova {

// One node of a page as it was when the request came.
struct TDomNode {
  bool IsElement = true;
  // The current value of a form control; "" for nodes without one.
  std::string Value;
  // Attribute names in lower case (HTML attribute names ignore case).
  std::map<std::string, std::string> Attributes;
  // Child nodes (elements and text nodes), to the depth the plan asked for.
  std::vector<TDomNode> Children;

  // The attribute's text, "" when absent; Name compared ignoring case.
  std::string Attribute(std::string_view Name) const;
};

// The parts of a page a request needs.
struct TDomSnapshot {
  // Elements by id; an id missing here is missing from the page.
  std::map<std::string, TDomNode> Elements;
  // The nodes that follow an element among its siblings, by the element's id.
  std::map<std::string, std::vector<TDomNode>> FollowingSiblings;
  // The rendered text of the body.
  std::string BodyText;
};

// What the snapshot of a request must hold.
struct TReadPlan {
  struct TElementPlan {
    std::string Id;
    int32_t Depth = 0;          // levels of child nodes to keep
    bool WithSiblings = false;  // keep the following siblings (to Depth) too
  };
  std::vector<TElementPlan> Elements;
  bool BodyText = false;
};

// The plan of a request in the table (an empty plan for other names).
TReadPlan ReadPlanFor(std::string_view Request);
// A JavaScript expression that evaluates, in the page, to the snapshot's JSON text.
std::string SnapshotScript(const TReadPlan& Plan);
// Reads the JSON text of SnapshotScript. Raises EZovaError for text that is not such a snapshot.
TDomSnapshot ParseDomSnapshot(std::string_view Json);

class TRenderProcessHandler {
 public:
  // The reply to Request read from Doc; none for a name not in the table.
  // The reply carries the request's token.
  std::optional<TProcessMessage> HandleRenderProcessMessage(const TProcessMessage& Request, const TDomSnapshot& Doc);

  // The file name of the last "visitdomproc-macsavecaptiontotext" request.
  std::string CaptionFileName;
};

}  // namespace zova
