#include "platform/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringDecoder>

namespace nametables {

QString ClipboardText(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(view);
}

void CopyToClipboard(std::string_view bytes) {
    QGuiApplication::clipboard()->setText(ClipboardText(bytes));
}

}  // namespace nametables
