/*
 * Reads PNG images as PNG only and caches each pixmap under its path.
 */
#include "platform/qt/PngResource.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>

namespace nametables {

QPixmap PngResource(const QString& path) {
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) return pixmap;
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    // Nothing is cached on failure, so the next call tries the read again.
    if (image.isNull()) return {};
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

}  // namespace nametables
