#pragma once
// Catalogue lines become workflow nodes. The application catalogue describes
// each chosen application by one line of three ","-separated items, taken by
// position with their keys ignored:
//   process_types=ppInfer|ppNJ,icon_file=construct-test_neighbor-joining_tree.png,app_name=NJ Tree
// The first process type picks the node's class (a groups, calibrations or
// folder input, another input, an output, an aligner, else an analysis).
// Errors raise EZovaError with the message the editor shows; a line that
// fails leaves no node behind.

#include <string>

#include "common/string_list.h"

namespace zova {

class TGuiNodeList;
class TGuiWorkflowNode;

class TWorkflowNodeFactory {
 public:
  static bool IsInputType(const std::string& ProcessType);
  static bool IsOutputType(const std::string& ProcessType);
  static bool IsAlignmentType(const std::string& ProcessType) { return ProcessType == "ppAlign"; }
  // Makes the node of one line, adds it to NodeList and prepares its
  // options; returns it (owned by the list). A failure to prepare the
  // options leaves the node in the list and raises.
  static TGuiWorkflowNode* CreateWorkflowNode(TGuiNodeList& NodeList, const std::string& NodeInfo);
  // Every line in order; false for an empty list.
  static bool AddWorkflowNodes(TGuiNodeList& NodeList, const TStringList& NodeInfos);
};

}  // namespace zova
