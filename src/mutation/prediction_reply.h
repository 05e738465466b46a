#pragma once
// The replies of batch predictions: plain text, one comma-separated line per
// variant (fields in double quotes keep their commas). A reply is valid when
// its first line starts with "chr" or "NA"; an error reply's first line holds
// the word ERROR.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mutation/mutation_records.h"

namespace zova {

// A whole number within the signed four-byte range, else a floating-point
// number, else the text. A whole number past the eight-byte range stays its
// text (as a double it would lose digits).
TFieldValue FieldFromText(std::string_view Text);
// The fields of one reply line.
TFieldArray ParseReplyLine(std::string_view Line);
// The reply text split into lines (line feeds, carriage returns dropped).
std::vector<std::string> SplitReplyLines(std::string_view Reply);

// Checks a reply. An error reply gets its first line rewritten to the message
// the user sees; answers false then, and for an empty or unknown reply.
bool ValidateResponse(std::vector<std::string>& Lines);
// The one message for an invalid reply (after ValidateResponse).
std::string InvalidReplyMessage(const std::vector<std::string>& Lines);

// Appends one row per line to Rows. A line of fewer than the expected fields
// is kept (its missing values show as NA) and named in Warnings; a line
// whose position no whole number holds is left out and named there too.
void AppendPredictionRows(const std::vector<std::string>& Lines, std::vector<TMutationDiagnosis>& Rows,
                          std::vector<std::string>& Warnings);

}  // namespace zova
