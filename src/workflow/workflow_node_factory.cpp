/*
 * Builds workflow nodes from text lines and hands them to a TGuiNodeList. A line is cut at its
 * commas, the value of its first item is cut again at "|", and the first process type left over
 * decides which node class is made. The list takes ownership before the default options are
 * prepared, so the pointer returned to the caller is a borrowed one.
 */
#include "workflow/workflow_node_factory.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "common/string_utils.h"
#include "workflow/workflow_nodes.h"

namespace zova {

namespace {

// The text after the first "=" of an item; the key is not looked at.
std::string ValueOf(const std::string& Item) {
  // An item without "=" counts as a value as a whole, so "NJ Tree" and "app_name=NJ Tree" both
  // give "NJ Tree". A second "=" stays in the value.
  const size_t Eq = Item.find('=');
  return Trim(Eq == std::string::npos ? Item : Item.substr(Eq + 1));
}

std::unique_ptr<TGuiWorkflowNode> MakeNode(TGuiNodeList& List, const std::string& Name, const std::string& Icon,
                                           const std::vector<std::string>& Types) {
  // Types must not be empty. The three exact names come first because IsInputType accepts them
  // too; tested later, they would all become plain TGuiInputNode objects.
  const std::string& First = Types.front();
  if (First == "ppTaxaGroups") return std::make_unique<TGuiTaxaGroupsNode>(List, Name, Icon, Types);
  if (First == "ppCalibrationConstraints") return std::make_unique<TGuiCalibrationsNode>(List, Name, Icon, Types);
  if (First == "ppSequenceFileIterator") return std::make_unique<TGuiInputIteratorNode>(List, Name, Icon, Types);
  if (TWorkflowNodeFactory::IsInputType(First)) return std::make_unique<TGuiInputNode>(List, Name, Icon, Types);
  if (TWorkflowNodeFactory::IsOutputType(First)) return std::make_unique<TGuiOutputNode>(List, Name, Icon, Types);
  if (TWorkflowNodeFactory::IsAlignmentType(First)) return std::make_unique<TGuiAlignmentNode>(List, Name, Icon, Types);
  return std::make_unique<TGuiComputeNode>(List, Name, Icon, Types);
}

}  // namespace

bool TWorkflowNodeFactory::IsInputType(const std::string& ProcessType) {
  static const char* const Types[] = {"ppFastaAlignment",      "ppZovaAlignment",        "ppTaxaGroups",
                                      "ppCalibrationConstraints", "ppSequenceFileIterator", "ppTreeFileIterator",
                                      "ppDistMatrixFileIterator", "ppNewickIn"};
  return std::any_of(std::begin(Types), std::end(Types), [&](const char* t) { return ProcessType == t; });
}

bool TWorkflowNodeFactory::IsOutputType(const std::string& ProcessType) {
  static const char* const Types[] = {"ppTreeExplorer",       "ppAlignmentExplorer",  "ppDistanceMatrixExplorer",
                                      "ppDistanceNewickOut",  "ppDistanceOutputName", "ppCaptionExpert",
                                      "ppExcelSpreadsheet"};
  return std::any_of(std::begin(Types), std::end(Types), [&](const char* t) { return ProcessType == t; });
}

TGuiWorkflowNode* TWorkflowNodeFactory::CreateWorkflowNode(TGuiNodeList& NodeList, const std::string& NodeInfo) {
  TStringList Items;
  // A comma inside the application name makes a fourth item, so such a line is refused here.
  if (!SplitOnSingleCharFaster(NodeInfo, ',', Items, false) || Items.Count() != 3)
    throw EZovaError("invalid node info for generating workflow node");
  TStringList TypeItems;
  if (!SplitOnSingleCharFaster(ValueOf(Items[0]), '|', TypeItems, false))
    throw EZovaError("invalid process types string for generating workflow node");
  std::vector<std::string> Types;
  // Blank entries are dropped: "ppInfer||ppNJ" can yield no more than the two names, and a value
  // of blanks alone ends in the error below.
  for (const std::string& t : TypeItems)
    if (!Trim(t).empty()) Types.push_back(Trim(t));
  if (Types.empty()) throw EZovaError("workflow compute node is missing required process types");
  std::unique_ptr<TGuiWorkflowNode> Node = MakeNode(NodeList, ValueOf(Items[2]), ValueOf(Items[1]), Types);
  // The raw pointer is taken before the move, which leaves Node empty.
  TGuiWorkflowNode* Made = Node.get();
  NodeList.Add(std::move(Node));
  if (auto* Defaults = dynamic_cast<IHasDefaultOptions*>(Made)) Defaults->GetDefaultOptions();
  return Made;
}

bool TWorkflowNodeFactory::AddWorkflowNodes(TGuiNodeList& NodeList, const TStringList& NodeInfos) {
  if (NodeInfos.IsEmpty()) return false;
  // An exception from one line ends the loop; the nodes of the lines before it stay in NodeList.
  for (const std::string& Line : NodeInfos) CreateWorkflowNode(NodeList, Line);
  return true;
}

}  // namespace zova
