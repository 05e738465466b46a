#pragma once
// The application catalogue: the applications a workflow can be built from,
// and the page that lists them. The page is our own HTML; a click marks an
// application (its box gains the class "active"), and the browser's reader
// of the request "visitdomproc_cratell_get_selections" walks the children
// of the element "apps_container" after the first (a heading) and answers,
// for every marked box, the attributes "process_types", "icon_file" and
// "app_name" of the box's first child as one selection line
// ("process_types=ppInfer|ppNJ,icon_file=...,app_name=NJ Tree"), the form
// TWorkflowNodeFactory reads.

#include <string>
#include <vector>

#include "common/string_list.h"

namespace zova {

struct TCatalogueApp {
  std::string Name;          // the node's title
  std::string ProcessTypes;  // member names joined with "|"
  std::string IconFile;
  std::string Group;  // "Input", "Alignment", "Analysis", "Output"
};

// Every application, in page order.
const std::vector<TCatalogueApp>& CatalogueApps();
// The selection line of App as the page's reader gives it.
std::string CatalogueLine(const TCatalogueApp& App);
// The catalogue page; the applications named in Preselected (by Name) are
// marked already.
std::string CatalogueHtml(const std::vector<std::string>& Preselected = {});

}  // namespace zova
