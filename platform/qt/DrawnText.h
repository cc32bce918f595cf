#pragma once

#include <QString>
#include <string_view>

namespace nametables {

// Text is kept as bytes everywhere; these turn it into what the screen shows. Control
// bytes (0x01-0x1F, 0x7F) are drawn as their control pictures (U+2401.., U+2421) so that
// an entry always keeps one line.

// A table name: one byte, one character (Latin-1).
QString DrawnName(std::string_view bytes);

// A file name, path, caption or message: UTF-8, with replacement characters where the
// bytes are not valid UTF-8.
QString DrawnText(std::string_view bytes);

// A window title: DrawnText, with "[*]" kept visible (Qt would take it for the
// modification mark).
QString DrawnTitle(std::string_view bytes);

}  // namespace nametables
