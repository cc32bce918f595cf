#pragma once

#include <QString>
#include <string_view>

namespace nametables {

// The text the clipboard gets for bytes: decoded as UTF-8 when the whole text is valid
// UTF-8, as Latin-1 otherwise, so every byte arrives as one character and none is replaced.
QString ClipboardText(std::string_view bytes);

// Puts the bytes on the clipboard as ClipboardText.
void CopyToClipboard(std::string_view bytes);

}  // namespace nametables
