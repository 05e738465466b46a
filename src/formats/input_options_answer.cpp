// TDataFileInfo: the answer of the HTML version of the input-options
// question (the browser's options dialog reads its form into texts).
#include <stdexcept>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "formats/data_file_info.h"
#include "formats/fasta_reader.h"
#include "formats/open_data_file.h"
#include "formats/own_format_file.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// A missing or empty argument gives '\0', so a short Args is never indexed past its end.
char FirstCharOf(const std::vector<std::string>& Args, size_t Index) {
  return Index < Args.size() && !Args[Index].empty() ? Args[Index][0] : '\0';
}

bool ArgIsTrue(const std::vector<std::string>& Args, size_t Index) {
  return Index < Args.size() && SameText(Trim(Args[Index]), "true");
}

}  // namespace

// Args is positional: 0 to 2 hold the missing, gap and identical symbols for nucleotides, 3 to 5
// the same for proteins, 6 the missing symbol for distances, 7 and 8 the lower and upper layout
// flags, and 9 to 11 the data type flags. Errors thrown inside end in the handler below, so the
// caller gets false after the message box.
bool TDataFileInfo::ProcessInputOptionsMessage(const std::vector<std::string>& Args) {
  try {
    if (!Args.empty() && Args[0].find("RENDER_PROCESS_ERROR") != std::string::npos) throw EZovaError(Args[0]);
    TSnTokenCode type = snNoToken;
    // If several flags are true, the last one tested wins.
    if (ArgIsTrue(Args, 9)) type = snNucleotide;
    if (ArgIsTrue(Args, 10)) type = snProtein;
    if (ArgIsTrue(Args, 11)) type = snDistance;
    const bool isFasta = GetDataFileFormat() == dfFasta;
    bool read = false;
    switch (type) {
      case snNucleotide:
      case snProtein: {
        const size_t first = type == snNucleotide ? 0 : 3;
        // The type and symbols are stored before the read because the readers take them from this
        // object or its getters.
        SetDataType(type);
        SetMissingBaseSymbol(FirstCharOf(Args, first));
        SetGapSymbol(FirstCharOf(Args, first + 1));
        SetIdenticalBaseSymbol(FirstCharOf(Args, first + 2));
        if (isFasta) {
          read = ReadFastaFile(*this, true);
          if (!read) throw EZovaError("Failed to read fasta alignment file");
        } else {
          // Nucleotide files that are not FASTA are read as well, as protein files are.
          read = ReadSequenceFile(GetFileName(), true, type, GetDataFormat(), GetMissingBaseSymbol(),
                                  GetIdenticalBaseChar(), GetGapSymbol(), GetOpenInSDE());
          if (!read) throw EZovaError("Failed to read alignment file");
        }
        break;
      }
      case snDistance:
        SetDataType(type);
        SetMissingBaseSymbol(FirstCharOf(Args, 6));
        // The layout the form asked for.
        if (ArgIsTrue(Args, 8))
          SetDataFormat(snUpperMatrix);
        else if (ArgIsTrue(Args, 7))
          SetDataFormat(snLowerMatrix);
        // The upper flag is tested first and wins over the lower one; with neither set, the format
        // already stored is used.
        read = ReadDistFile(GetFileName(), true, type, GetDataFormat());
        if (!read) throw EZovaError("Failed to parse distance data file");
        break;
      default:
        throw EZovaError(MsgDataTypeNotDetermined);
    }
    SetUserSpecifiedSymbols(true);
    // Runs inside the try block, so a standard exception from the callback is also reported as a
    // parse failure.
    if (OnInputOptionsProcessed) OnInputOptionsProcessed(*this);
    return true;
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! ZOVA failed to parse the input file: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
    return false;
  }
}

}  // namespace zova
