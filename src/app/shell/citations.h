#pragma once
// How the program asks to be cited: a reference record rendered in one of
// four layouts, and the short HTML page of the main window's citation
// button. The texts of the records are data of the installation, kept in
// step with the caption system's citation files (Private/Citations).

#include <string>

namespace zova {

// layout "one-line", "html", "ini-file"; any other name (compared exactly)
// gives the three-line form.
std::string ZOVA_CITATION(const std::string& Layout, const std::string& Title, const std::string& Year,
                          const std::string& Authors, const std::string& Journal, const std::string& Detail);
std::string ZOVA_GUI_CITATION(const std::string& Layout);
// The command-line edition's paper; the little-bootstraps and Pruvex method
// papers. The caption files of the last two (keys "LittleBootstrapsCitation"
// and "PruvexCitation") carry the same reference.
std::string ZOVA_CK_CITATION(const std::string& Layout);
std::string LittleBootstrapsCitation(const std::string& Layout);
std::string PruvexCitation(const std::string& Layout);
// The page shown by the citation button; Website: the maker's web site.
std::string GetCitationHtmlString(const std::string& Website);

}  // namespace zova
