#pragma once
// Shared pieces of the workflow tests: making nodes without the catalogue,
// and checking a raised message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "workflow/workflow_nodes.h"

namespace zova::test {

// A node of class T named Name with the process types, added to List.
template <class T>
T& MakeNode(TGuiNodeList& List, const std::string& Name, std::vector<std::string> Types) {
  auto Node = std::make_unique<T>(List, Name, Name + ".png", std::move(Types));
  T& Made = *Node;
  List.Add(std::move(Node));
  return Made;
}

// The message Statement raises ("" when it raises nothing).
template <class F>
std::string RaisedMessage(F&& Statement) {
  try {
    Statement();
  } catch (const std::exception& E) {
    return E.what();
  }
  return {};
}

}  // namespace zova::test
