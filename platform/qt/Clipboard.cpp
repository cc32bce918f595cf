/*
 * Turns bytes into clipboard text. ClipboardText decodes them as UTF-8 and falls back to Latin-1
 * if there is any decoding error, then shows control bytes as their pictures. ClipboardName strips
 * the trailing blanks and then draws the name as its column does.
 */
#include "platform/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringDecoder>

#include "platform/qt/DrawnText.h"

namespace nametables {

QString ClipboardText(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError()) text = QString::fromLatin1(view);
    return WithControlPictures(std::move(text));
}

QString ClipboardName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return DrawnName(name);
}

void CopyToClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace nametables
