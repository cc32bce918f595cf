/*
 * Builds a QFont from the program's font description, keeping only its point size on the desktop's
 * generic sans-serif family.
 */
#include "platform/qt/Fonts.h"

namespace nametables {

QFont FontOf(const TFont& font) {
    QFont qfont(QStringLiteral("Sans Serif"));
    // The style hint lets the font system substitute the desktop's sans-serif face when no family
    // named "Sans Serif" exists.
    qfont.setStyleHint(QFont::SansSerif);
    qfont.setPointSize(font.pointSize);
    return qfont;
}

}  // namespace nametables
