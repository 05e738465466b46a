/*
 * Renders bibliographic records as text and builds the HTML page that tells users how to cite the
 * program. ZOVA_CITATION alone knows the layouts; the other citation functions supply the fields
 * of one fixed record and pass the layout name through. GetCitationHtmlString embeds the program's
 * own record in its "html" form. No state is kept, so a string is built anew on every call.
 */
#include "app/shell/citations.h"

#include <fmt/format.h>

#include "common/version.h"

namespace zova {

namespace {
constexpr char GuiAuthors[] = "The ZOVA developers";
constexpr char GuiYear[] = "2026";
constexpr char GuiTitle[] = "ZOVA 12: Evolutionary Genetics Workbench, release 12.1.3";
constexpr char GuiJournal[] = "Software release";
}  // namespace

// The six parameters share one type, so the compiler accepts swapped arguments: Title and Year
// come before Authors here, although the output starts with the authors.
std::string ZOVA_CITATION(const std::string& Layout, const std::string& Title, const std::string& Year,
                          const std::string& Authors, const std::string& Journal, const std::string& Detail) {
  if (Layout == "one-line") return fmt::format("{} ({}). {}. {} {}", Authors, Year, Title, Journal, Detail);
  if (Layout == "html")
    return fmt::format("<blockquote>{} ({}) {}. ", Authors, Year, Title) +
           fmt::format("<i>{}</i> <b></b>{}.</blockquote></li></p>", Journal, Detail);
  // Each of the three lines starts with a semicolon, so the record can stand as comment lines in
  // an ini file; no line break follows the last one.
  if (Layout == "ini-file")
    return ";   " + Authors + "\n;   " + Title + "\n" + fmt::format(";   {} ({}) {}", Journal, Year, Detail);
  // An empty name or one in other case, such as "HTML", ends here too. The Pruvex record gives its
  // authors, its title, then "Molecular Biology and Evolution (2022) 39:msac236".
  return Authors + "\n" + Title + "\n" + fmt::format("{} ({}) {}", Journal, Year, Detail);
}

std::string ZOVA_GUI_CITATION(const std::string& Layout) {
  // The web address fills the Detail slot, where the papers carry volume and pages.
  return ZOVA_CITATION(Layout, GuiTitle, GuiYear, GuiAuthors, GuiJournal, WEBSITE_URL());
}

std::string LittleBootstrapsCitation(const std::string& Layout) {
  return ZOVA_CITATION(Layout,
                       "Fast and accurate bootstrap confidence limits on genome-scale phylogenies using little "
                       "bootstraps",
                       "2021", "Sharma S, Kumar S", "Nature Computational Science", "1:573-577");
}

std::string ZOVA_CK_CITATION(const std::string& Layout) {
  return ZOVA_CITATION(Layout, "ZOVA-CC: the command-line edition of ZOVA for batch and pipeline analyses", "2012",
                       GuiAuthors, GuiJournal, "1:1-2 (Epub 2012 Oct 4)");
}

std::string PruvexCitation(const std::string& Layout) {
  return ZOVA_CITATION(Layout,
                       "Taming the selection of optimal substitution models in phylogenomics by site subsampling and "
                       "upsampling",
                       "2022", "Sharma S, Kumar S", "Molecular Biology and Evolution", "39:msac236");
}

std::string GetCitationHtmlString(const std::string& Website) {
  std::string s = "<html><head>";
  s += "<style type=\"text/css\">body { font-family: Arial, Helvetica, sans-serif; color:#333333;"
       "background-color: #FFFFFF;font-size: 14px; margin: 20px 20px 20px 20px; }</style>";
  s += "</head><body>";
  s += "<h4>Citing ZOVA in Publications</h4>";
  s += "<p>If you wish to cite ZOVA in your publications, we suggest the following:";
  s += "<ul>";
  s += "<li>When referring to ZOVA in the main text of your publication, you may choose a format such as:</br>";
  // The version comes from constants, whereas GuiTitle spells its release out as text, so a new
  // release touches both.
  s += fmt::format(
      "<blockquote>Phylogenetic and molecular evolutionary analyses were conducted using ZOVA version {}.{} ({} "
      "{}).</blockquote></li>",
      ZovaMajorVersion, ZovaMinorVersion, GuiAuthors, GuiYear);
  s += "<li>When including a ZOVA citation in the Literature Cited/Bibliography section, you may use the following:";
  s += ZOVA_GUI_CITATION("html");
  s += "</ul>";
  s += fmt::format("<p>Publication PDF available at: <b><a href=\"{0}/citations\">{0}</a></b></blockquote></p>",
                   Website);
  s += "</body></html>";
  return s;
}

}  // namespace zova
