/*
 * Turns a protein, a site and a menu choice into the query lines for a mutation diagnosis service
 * and writes them to a new file. WriteDiagnoseQuery ties the steps together: it settles the site,
 * picks an unused file name, then builds and saves the lines. The client that talks to the service
 * is kept in one file-wide pointer, separate from the file work.
 */
#include "explorers/diagnose_query.h"

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"

namespace zova {

// Each caption must begin with its one-letter code, since DiagnoseChoice keeps just that first
// character.
const std::vector<std::string>& DiagnoseMenuItems() {
  static const std::vector<std::string> items{
      "A (Alanine)",   "R (Arginine)",      "N (Asparagine)", "D (Aspartic Acid)", "C (Cysteine)",
      "Q (Glutamine)", "E (Glutamic Acid)", "G (Glycine)",    "H (Histidine)",     "I (Isoleucine)",
      "L (Leucine)",   "K (Lysine)",        "M (Methionine)", "F (Phenylalanine)", "P (Proline)",
      "S (Serine)",    "T (Threonine)",     "W (Tryptophan)", "Y (Tyrosine)",      "V (Valine)"};
  return items;
}

std::string DiagnoseChoice(const std::string& Caption) {
  std::string choice = Caption;
  // Drops the menu mnemonic first, so that the first character is the residue: "&A (Alanine)"
  // gives "A". A caption without a parenthesis is kept whole, so "&All" gives "All".
  if (const size_t amp = choice.find('&'); amp != std::string::npos) choice.erase(amp, 1);
  if (choice.find('(') != std::string::npos && !choice.empty()) choice.resize(1);
  return choice;
}

std::vector<std::string> DiagnoseQueryLines(const std::string& ProteinId, int32_t Site, const std::string& Choice) {
  // A query line names the protein without its version ("NP_000050", not
  // "NP_000050.2"): the service's line rule has no place for one.
  std::string protein = ProteinId;
  const size_t dot = protein.rfind('.');
  // Only a dot followed by nothing but digits counts as a version; "ABC." and "ABC.x" stay whole.
  if (dot != std::string::npos && dot + 1 < protein.size() &&
      protein.find_first_not_of("0123456789", dot + 1) == std::string::npos)
    protein.erase(dot);
  const std::string prefix = protein + " " + std::to_string(Site) + " ";
  std::vector<std::string> lines;
  // "All" yields twenty lines, one for each standard amino acid, with no check for the one already
  // at the site.
  if (Choice == "All") {
    for (char aa : std::string("ACDEFGHIKLMNPQRSTVWY")) lines.push_back(prefix + aa);
  } else {
    lines.push_back(prefix + Choice);
  }
  return lines;
}

// Makes a file name part from any accession: "a/b:c" becomes "a_b_c", ".." becomes "_." and an
// empty one "unknown".
std::string SafeAccession(const std::string& Accession) {
  std::string safe;
  for (char c : Accession) {
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    safe += keep ? c : '_';
  }
  if (safe.empty()) return "unknown";
  if (safe.front() == '.') safe.front() = '_';
  return safe;
}

std::string DiagnoseQueryFileName(const std::string& Folder, const std::string& Accession, int32_t Site) {
  // Folder is joined as it stands, so it must end with a path separator. The counter starts at 0
  // and rises until no such file exists, so earlier results are kept.
  const std::string base = Folder + SafeAccession(Accession) + "_" + std::to_string(Site) + "_";
  for (int32_t n = 0;; ++n) {
    const std::string name = base + std::to_string(n) + "_result.xml";
    if (!std::filesystem::exists(name)) return name;
  }
}

std::string WriteDiagnoseQuery(const std::string& Folder, const std::string& Accession, const std::string& ProteinId,
                               int32_t Site, const std::string& Choice) {
  // Sites count from 1; the raised value is used in both the file name and the lines, so the two
  // agree.
  const int32_t site = Site < 1 ? 1 : Site;
  const std::string file = DiagnoseQueryFileName(Folder, Accession, site);
  std::string text;
  for (const std::string& line : DiagnoseQueryLines(ProteinId, site, Choice)) text += line + '\n';
  SaveFileReplacing(file, text);
  return file;
}

std::string DiagnoseButtonCaption(int32_t Site) { return " Diagnose Variant (Site#" + std::to_string(Site) + ") "; }

namespace {
// Not owned here: whoever installs a client keeps it alive while it is installed. Null until one
// is set.
IMutationDiagnosisClient* InstalledClient = nullptr;
}

IMutationDiagnosisClient* MutationDiagnosisClient() { return InstalledClient; }

// Returns the previous client so that a caller can put it back later.
IMutationDiagnosisClient* SetMutationDiagnosisClient(IMutationDiagnosisClient* Client) {
  IMutationDiagnosisClient* previous = InstalledClient;
  InstalledClient = Client;
  return previous;
}

}  // namespace zova
