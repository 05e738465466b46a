#pragma once
// The question put before the prototyper or workflow run mode starts: which
// kind of input data the analyses to be prototyped expect. Asked through the
// platform dialogs; the main window decides what each answer opens.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

// The choices, in order (answer 0 to 4).
const std::vector<std::string>& ProtoDataTypeItems();
// Shows the question with the first choice preset; true and Index on OK,
// false when the user closed the form.
bool PromptProtoDataType(int32_t& Index);

}  // namespace zova
