#pragma once

#include <QString>
#include <string_view>

namespace nametables {

// Text is kept as bytes everywhere; these turn it into what the screen shows. Control
// bytes (0x00-0x1F, 0x7F) are drawn as their control pictures (U+2400.., U+2421) so that
// an entry always keeps one line.
//
// Text is never markup: a name, a path or a message is drawn as the characters it holds.
// Widgets that can show plain text are told to (labels, message boxes); where Qt guesses
// rich text from the text itself and has no plain mode (tooltips), or reads "&" as a
// mnemonic (buttons), the text goes through DrawnToolTip or LiteralAmpersands. Nothing
// written in a file name, such as an <img> whose source is a FIFO, is ever acted on.

// A table name: one byte, one character (Latin-1).
QString DrawnName(std::string_view bytes);

// A file name, path, caption or message: UTF-8, with replacement characters where the
// bytes are not valid UTF-8.
QString DrawnText(std::string_view bytes);

// A window title: DrawnText, with "[*]" kept visible (Qt would take it for the
// modification mark).
QString DrawnTitle(std::string_view bytes);

// A tooltip that shows `shown` exactly: rich text with every character escaped and blanks
// kept, so Qt has nothing to parse (it reads a tooltip as rich text whenever it looks like
// markup). Empty for empty text: no tooltip.
QString DrawnToolTip(const QString& shown);

// The text of a control that reads "&" as a mnemonic mark (a button): each "&" doubled.
QString LiteralAmpersands(QString shown);

}  // namespace nametables
