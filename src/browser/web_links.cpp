/*
 * Keeps the two site addresses behind one mutex and builds the gene, record and BLAST addresses
 * from them. The setters normalize a value before taking the lock, and the getters return copies,
 * so no caller holds a reference to the shared strings. The address builders read the sites at
 * each call, so a changed setting applies from the next address on.
 */
#include "browser/web_links.h"

#include <mutex>

#include "common/string_utils.h"
#include "common/zova_ini_file.h"

namespace zova {

namespace {

std::mutex gWebLinksLock;
std::string gNcbiSite = DefaultNcbiSiteUrl;
std::string gBlastSite = DefaultBlastSiteUrl;

// Blanks go first so that slashes before them are still found: "host// " becomes "host". A value
// made only of slashes ends up empty and gives Default.
std::string SiteOrDefault(std::string Url, const char* Default) {
  Url = Trim(Url);
  while (!Url.empty() && Url.back() == '/') Url.pop_back();
  return Url.empty() ? std::string(Default) : Url;
}

}  // namespace

std::string NcbiSiteUrl() {
  std::lock_guard<std::mutex> lock(gWebLinksLock);
  return gNcbiSite;
}

void SetNcbiSiteUrl(const std::string& Url) {
  std::string u = SiteOrDefault(Url, DefaultNcbiSiteUrl);
  std::lock_guard<std::mutex> lock(gWebLinksLock);
  gNcbiSite = std::move(u);
}

std::string BlastSiteUrl() {
  std::lock_guard<std::mutex> lock(gWebLinksLock);
  return gBlastSite;
}

void SetBlastSiteUrl(const std::string& Url) {
  std::string u = SiteOrDefault(Url, DefaultBlastSiteUrl);
  std::lock_guard<std::mutex> lock(gWebLinksLock);
  gBlastSite = std::move(u);
}

// A missing key is read as an empty string, which the setters turn into the default. Loading such
// a file therefore also replaces a site that was set earlier.
void LoadWebAddressSettings(const std::string& IniFile) {
  TZovaIniFile ini(IniFile, false);
  SetNcbiSiteUrl(ini.ReadString("Web Addresses", "NCBI", ""));
  SetBlastSiteUrl(ini.ReadString("Web Addresses", "BLAST", ""));
}

TWebLinkData LoadLinkData() {
  TWebLinkData d;
  // Both BLAST pages are built from this one copy, so they agree on the host even if another
  // thread changes the setting meanwhile.
  d.BlastSite = BlastSiteUrl();
  d.BlastnPage = d.BlastSite + "/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&LINK_LOC=blasthome";
  d.BlastpPage = d.BlastSite + "/Blast.cgi?PROGRAM=blastp&PAGE_TYPE=BlastSearch&LINK_LOC=blasthome";
  d.EntrezQueryUrl = NcbiSiteUrl() + "/entrez/query.fcgi";
  return d;
}

std::string QueryGeneAddress(bool IsNucleotide) {
  return NcbiSiteUrl() + "/" + (IsNucleotide ? "nucleotide" : "protein");
}

std::string ShowGeneAddress(const std::string& Identifiers, bool IsNucleotide) {
  const TWebLinkData d = LoadLinkData();
  if (IsNucleotide)
    return d.EntrezQueryUrl + "?cmd=Retrieve&db=" + "nucleotide&list_uids=" + UrlEncode(Identifiers) + "&dopt=GenBank";
  return d.EntrezQueryUrl + "?cmd=Retrieve&db=protein&list_uids=" + UrlEncode(Identifiers) + "&dopt=GenPept";
}

std::string BlastAddress(const std::string& Query, bool IsNucleotide) {
  const TWebLinkData d = LoadLinkData();
  // The page addresses already contain a "?" with parameters, so the query joins with "&".
  return (IsNucleotide ? d.BlastnPage : d.BlastpPage) + "&QUERY=" + UrlEncode(Query);
}

}  // namespace zova
