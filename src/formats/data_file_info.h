#pragma once
// TDataFileInfo: the description of a data file about to be read (its name,
// its format from the extension, the kind of data, the layout of a distance
// matrix and the missing, gap and identical symbols of an alignment). The
// opening code fills it from the file's "!Format" statement or from the
// user's answers and hands it to the readers; the description of the active
// data file stays in CurrentDataFileInfo for the windows that read the
// symbols back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/token_codes.h"
#include "common/zova_consts.h"

namespace zova {

class TDataFileInfo;

// Called with the record once the answer of the HTML input-options dialog
// has been processed and the file read.
using TDataFileInfoNotify = std::function<void(TDataFileInfo& Sender)>;

class TDataFileInfo {
 public:
  explicit TDataFileInfo(const std::string& FileName = {});

  // Copies every field except the notification.
  void Assign(const TDataFileInfo& Source);

  TSnTokenCode GetDataType() const { return FDataType; }
  void SetDataType(TSnTokenCode Value) { FDataType = Value; }
  bool GetContainsCodingNuc() const { return FContainsCodingNuc; }
  void SetContainsCodingNuc(bool Value) { FContainsCodingNuc = Value; }
  // snLowerMatrix or snUpperMatrix for distances; snNoToken for sequences.
  TSnTokenCode GetDataFormat() const { return FDataFormat; }
  void SetDataFormat(TSnTokenCode Value) { FDataFormat = Value; }
  // Derived from the file name on every read, so a value set directly does
  // not survive the next read.
  TDataFileFormat GetDataFileFormat();
  void SetDataFileFormat(TDataFileFormat Value) { FDataFileFormat = Value; }
  char GetMissingBaseSymbol() const { return FMissingBaseSymbol; }
  void SetMissingBaseSymbol(char Value) { FMissingBaseSymbol = Value; }
  char GetIdenticalBaseChar() const { return FIdenticalBaseSymbol; }
  void SetIdenticalBaseSymbol(char Value) { FIdenticalBaseSymbol = Value; }
  char GetGapSymbol() const { return FGapSymbol; }
  void SetGapSymbol(char Value) { FGapSymbol = Value; }
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  bool IsUserSpecifiedSymbols() const { return FUserSpecifiedSymbols; }
  void SetUserSpecifiedSymbols(bool Value) { FUserSpecifiedSymbols = Value; }
  bool GetOpenInSDE() const { return FOpenInSDE; }
  void SetOpenInSDE(bool Value) { FOpenInSDE = Value; }

  // Sets DataFileFormat from the file name (InferDataFileFormatFromName).
  void InferDataFileFormat();

  // The answer of the HTML input-options form (the texts of its reply, by
  // index): sets the data type and symbols, reads the file with the reader
  // that fits and calls OnInputOptionsProcessed. True when the file was
  // read; a failure is shown as "Oh no! ZOVA failed to parse the input
  // file: " and the reason. The caller hides the form first.
  bool ProcessInputOptionsMessage(const std::vector<std::string>& Args);

  TDataFileInfoNotify OnInputOptionsProcessed;

 private:
  TSnTokenCode FDataType = snNoToken;
  bool FContainsCodingNuc = false;
  TSnTokenCode FDataFormat = snNoToken;
  TDataFileFormat FDataFileFormat = dfUnknown;
  char FMissingBaseSymbol = '\0';
  char FIdenticalBaseSymbol = '\0';
  char FGapSymbol = '\0';
  std::string FFileName;
  bool FOpenInSDE = false;
  bool FUserSpecifiedSymbols = false;
};

// The format a file name stands for. The extension (with its dot, lower
// case) is compared with single extensions, or searched inside pattern
// texts, so partial extensions match too (".fa" is FASTA, ".b" is HTML). A
// name without extension is dfUnknown.
//
// ".phy" is used both for PHYLIP alignments and for Newick trees: when the
// file exists and its first word is a number (the PHYLIP header "taxa
// sites"), it is dfPhylip; otherwise it stays dfNewick.
TDataFileFormat InferDataFileFormatFromName(const std::string& FileName);

// True when the file starts (after white space) with the PHYLIP header, two
// positive integers. Reads only the first bytes; false for a missing file.
bool LooksLikePhylipAlignment(const std::string& FileName);

// The description of the active data file (null while none was recorded).
extern std::unique_ptr<TDataFileInfo> CurrentDataFileInfo;

}  // namespace zova
