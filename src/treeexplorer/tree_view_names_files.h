#pragma once
// The files of names, groups and pictures a Tree Explorer reads and writes
// for the taxa of a tree box: group names files (taxon=group lines), name
// translations (old=new lines), the group names export, taxon pictures from
// a folder, and the stored drawing options of a group.
//
// Group option files live in the per-user private folder under "Group/",
// named after the group: every character that could leave that folder or is
// not safe in a file name is replaced, so a group name is never a path.
// User-interface thread only; file errors raise EFileError.

#include <cstdint>
#include <string>

#include "common/string_list.h"

namespace zova {

class TNodeAttrib;
class TTreeBoxDrawing;

// Lines "taxon=group", both sides normalised as taxon names are; lines
// without "=" are kept with an empty group. Raises EFileError when the file
// cannot be read.
TStringList ReadGroupNamesFile(const std::string& FileName);
// The message after a name translation import replaced Count names.
std::string NameTranslationMessage(int32_t Count);
// "taxon=cluster" for taxa in named subtrees (when subtree options are used)
// and "taxon=group" for grouped taxa (when group options are used), blanks
// turned into "_", each line once.
TStringList GroupNamesExport(const TTreeBoxDrawing& Box);
// Gives every node whose name has a picture "<name>.bmp" or "<name>.jpg"
// (blanks also tried as "_") in Folder that picture; each node starts from
// its own subtree options, or from the defaults when it has none. Nothing
// for a folder that does not exist.
void LoadTaxonImagesFromFolder(TTreeBoxDrawing& Box, const std::string& Folder);

// The group's options file in the per-user private folder.
std::string GroupOptionFileName(const std::string& GroupName);
// The file name part made of GroupName: letters, digits, blank, "-", "_",
// "." and characters from U+0080 on stay, anything else becomes "_"; a name
// of dots alone becomes underscores.
std::string SafeGroupFileName(const std::string& GroupName);
// Writes the attribute to its group's file (the folder is made when
// missing); raises EFileError when the file cannot be written.
void SaveGroupOption(const TNodeAttrib& Attrib);
// Fills the attribute from its group's file when there is one; false when
// there is none.
bool LoadGroupOption(TNodeAttrib& Attrib);

}  // namespace zova
