#pragma once
// The addresses of the outside web sites the browser window queries: the
// NCBI web site (gene search, Entrez records) and the BLAST site. The hosts
// are settings ("[Web Addresses]" NCBI= and BLAST= of the settings file),
// applied at start-up with SetNcbiSiteUrl and SetBlastSiteUrl; the defaults
// hold until then. Query texts are percent-encoded before they join an
// address, so a query cannot add parameters of its own. Thread safe.

#include <string>

namespace zova {

inline constexpr char DefaultNcbiSiteUrl[] = "https://www.ncbi.nlm.nih.gov";
inline constexpr char DefaultBlastSiteUrl[] = "https://blast.ncbi.nlm.nih.gov";

// Scheme and host (a trailing "/" dropped); an empty value restores the default.
std::string NcbiSiteUrl();
void SetNcbiSiteUrl(const std::string& Url);
std::string BlastSiteUrl();
void SetBlastSiteUrl(const std::string& Url);
// Reads the settings file's "[Web Addresses]" section (missing keys keep the defaults).
void LoadWebAddressSettings(const std::string& IniFile);

// The link data of a browser window (LoadLinkData).
struct TWebLinkData {
  std::string BlastSite;
  std::string BlastnPage;
  std::string BlastpPage;
  std::string EntrezQueryUrl;
};
TWebLinkData LoadLinkData();

// The NCBI search page of the nucleotide or protein database.
std::string QueryGeneAddress(bool IsNucleotide);
// NCBI records in GenBank (nucleotide) or GenPept (protein) form.
std::string ShowGeneAddress(const std::string& Identifiers, bool IsNucleotide);
// The BLASTN or BLASTP search page with the query filled in.
std::string BlastAddress(const std::string& Query, bool IsNucleotide);

}  // namespace zova
