#pragma once

#include <QString>
#include <string_view>

namespace nametables {

// What the clipboard gets is text as the window draws it: a control byte arrives as its
// control picture, never raw, so that nothing pasted into a terminal can ring its bell,
// move its cursor, run a line or end its bracketed paste.

// One line of bytes: decoded as UTF-8 when the whole text is valid UTF-8, as Latin-1
// otherwise (every byte arrives as one character and none is replaced), each control
// byte as its control picture.
QString ClipboardText(std::string_view bytes);

// A table name as its column draws it, without the blanks that pad it.
QString ClipboardName(std::string_view name);

// Puts the text on the clipboard.
void CopyToClipboard(const QString& text);

}  // namespace nametables
