#pragma once
// Pictures saved over a file the safe way: the image is encoded in memory in
// the format its file name names (.png, .bmp, .jpg/.jpeg, ...) and written
// through the one writer that replaces a file only when the new one is
// complete (platform/replace_file.h). Any thread that may use QImage.

#include <QImage>
#include <string>

namespace zova {

// False with Error naming the file and the reason: an extension Qt cannot
// write, a picture that cannot be encoded, or the disk's refusal. Format
// ("png", "jpeg", ...) overrides the extension's format.
bool SaveImageReplacing(const QImage& Image, const std::string& FileName, std::string& Error,
                        const char* Format = nullptr);

}  // namespace zova
