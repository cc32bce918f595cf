/*
 * Turns stored bytes into the QStrings that widgets draw: Latin-1 or UTF-8 decoding, then each
 * control character swapped for its control picture. Titles, tooltips and button texts get one
 * more escaping step on top of that.
 */
#include "platform/qt/DrawnText.h"

namespace nametables {

namespace {

// A C0 code maps by offset, so 0x0A becomes U+240A. DEL lies outside that run and has its own
// picture.
QChar ControlPicture(char16_t c) {
    if (c == 0x7F) return QChar(char16_t{0x2421});
    return QChar(static_cast<char16_t>(0x2400 + c));
}

}  // namespace

QString WithControlPictures(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F) c = ControlPicture(u);
    }
    return text;
}

QString DrawnName(std::string_view bytes) {
    return WithControlPictures(
        QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DrawnText(std::string_view bytes) {
    return WithControlPictures(
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DrawnTitle(std::string_view bytes) {
    QString title = DrawnText(bytes);
    // Doubled, the marker is drawn as a literal "[*]" instead of being taken as the window's
    // modification placeholder.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

QString DrawnToolTip(const QString& shown) {
    if (shown.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre\">") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString LiteralAmpersands(QString shown) {
    shown.replace(u'&', QStringLiteral("&&"));
    return shown;
}

}  // namespace nametables
