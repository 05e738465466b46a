/*
 * Moves names, groups, pictures and group options between files and a tree box. The text side
 * works on lists of "left=right" lines; the drawing side loads a node's options, changes the
 * picture and puts the record back into the box. Saving and loading a group's options both derive
 * the file from the attribute's Name through the same two naming functions, so the two meet at the
 * same file as long as Name is unchanged.
 */
#include "treeexplorer/tree_view_names_files.h"

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "treedraw/node_attrib.h"
#include "treedraw/tree_box.h"

namespace zova {

TStringList ReadGroupNamesFile(const std::string& FileName) {
  TStringList raw;
  raw.LoadFromFile(FileName);
  TStringList lines;
  for (int32_t i = 0; i < raw.Count(); ++i) {
    const std::string& line = raw[i];
    // Only the first "=" splits the line: "Homo=A=B" gives the name "Homo" and the group text
    // "A=B", before both are trimmed.
    const size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? line : line.substr(0, eq);
    std::string group = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    TrimTaxaName(name);
    TrimTaxaName(group);
    lines.Add(name + "=" + group);
  }
  return lines;
}

std::string NameTranslationMessage(int32_t Count) {
  if (Count == 0)
    return "No names were replaced. Please make sure that the name translations file has key=value pairs in the "
           "format:\n\told_name=new_name";
  return std::to_string(Count) + " taxa name(s) were replaced";
}

TStringList GroupNamesExport(const TTreeBoxDrawing& Box) {
  TStringList lines;
  // Blanks are replaced before the duplicate test, so "Homo sapiens=Apes" and "Homo_sapiens=Apes"
  // count as one line.
  auto add = [&lines](const std::string& Taxon, const std::string& Group) {
    std::string line = Taxon + "=" + Group;
    std::replace(line.begin(), line.end(), ' ', '_');
    if (!lines.Contains(line)) lines.Add(line);
  };
  // The two passes are independent. With both options on, a taxon whose cluster and group names
  // differ appears twice, its cluster line ahead of the group line.
  if (Box.GetUseSubtreeAttrib())
    for (int32_t t = 1; t <= Box.NoOfOTUs(); ++t) {
      const std::string cluster = Box.GetClusterName(t);
      if (!cluster.empty()) add(Box.GetOTUName(t), cluster);
    }
  if (Box.GetUseGroupAttrib())
    for (int32_t t = 1; t <= Box.NoOfOTUs(); ++t) {
      const std::string group = Box.GetGroupName(t);
      if (!group.empty()) add(Box.GetOTUName(t), group);
    }
  return lines;
}

void LoadTaxonImagesFromFolder(TTreeBoxDrawing& Box, const std::string& Folder) {
  if (!DirExists(Folder)) return;
  const std::string dir = WithSlash(Folder);
  // Tries the name as written, then with underscores if it has a blank: "Homo sapiens" looks for
  // "Homo sapiens.bmp" and next "Homo_sapiens.bmp". An empty result means neither exists.
  auto find = [&](std::string Name, const char* Ext) {
    std::string f = dir + Name + Ext;
    if (!RegularFileExists(f) && Name.find(' ') != std::string::npos) {
      std::replace(Name.begin(), Name.end(), ' ', '_');
      f = dir + Name + Ext;
    }
    return RegularFileExists(f) ? f : std::string();
  };
  for (int32_t i = 1; i <= Box.GetNoOfNodes(); ++i) {
    const std::string name = Box.GetOTUName(i);
    if (name.empty()) continue;
    // Each node starts from its own options, or from the defaults: a record
    // left over from the previous node would carry its caption and colours.
    TNodeAttrib attrib;
    const bool own = Box.GetSubtreeAttrib(attrib, i);
    // A bitmap takes precedence; the JPEG is looked for only when no bitmap file was found.
    if (const std::string bmp = find(name, ".bmp"); !bmp.empty()) {
      if (!own) attrib.ShowBracket = false;
      attrib.LoadBitmapFromFile(bmp);
      if (attrib.IsImage()) Box.SetSubtreeAttrib(attrib, i);
    } else if (const std::string jpg = find(name, ".jpg"); !jpg.empty()) {
      attrib.LoadJPEGFromFile(jpg);
      Box.SetSubtreeAttrib(attrib, i);
    }
  }
}

std::string SafeGroupFileName(const std::string& GroupName) {
  std::string s;
  // The unsigned type matters: std::isalnum is undefined for negative values, which bytes from
  // 0x80 on would have as signed char. Keeping those bytes leaves UTF-8 names intact.
  for (unsigned char c : GroupName) {
    const bool keep = std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' || c >= 0x80;
    s += keep ? static_cast<char>(c) : '_';
  }
  // Names such as ".." would denote a directory, so ".." becomes "__". An empty name also passes
  // this test but stays empty, and the next line turns it into "_".
  if (s.find_first_not_of('.') == std::string::npos) s.assign(s.size(), '_');
  if (s.empty()) s = "_";
  return s;
}

std::string GroupOptionFileName(const std::string& GroupName) {
  return WithSlash(GetPrivateDir()) + "Group/" + SafeGroupFileName(GroupName) + ".dat";
}

void SaveGroupOption(const TNodeAttrib& Attrib) {
  const std::string file = GroupOptionFileName(Attrib.Name);
  std::error_code ec;
  std::filesystem::create_directories(ExtractFilePath(file), ec);
  if (ec) throw EFileError("Cannot make the group options folder " + ExtractFilePath(file) + ": " + ec.message());
  WriteFileReplacing(file, [&](std::ostream& F) { Attrib.WriteToFile(F); });
}

// Attrib.Name must be set before the call, as it selects the file. A file that cannot be opened
// gives false, just like a missing one.
bool LoadGroupOption(TNodeAttrib& Attrib) {
  const std::string file = GroupOptionFileName(Attrib.Name);
  if (!RegularFileExists(file)) return false;
  std::ifstream F(file, std::ios::binary);
  if (!F) return false;
  return Attrib.ReadFromFile(F, 10, 1210);
}

}  // namespace zova
