#include "platform/qt/StandardIcons.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLatin1String>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>

namespace nametables {

namespace {

// The icon `which`, which the theme names `themeName` and Qt's resources keep as
// `resourceName`.
QIcon StandardIcon(const QStyle& style, QStyle::StandardPixmap which, const char* themeName,
                   const char* resourceName) {
    const bool fusion = style.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    const bool themed = QGuiApplication::desktopSettingsAware() && !QIcon::themeName().isEmpty() &&
                        QIcon::hasThemeIcon(QLatin1String(themeName));
    if (!fusion || themed) return style.standardIcon(which);
    // Read once: the directory list asks again at every folder it opens.
    const QString path =
        QLatin1String(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(resourceName);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        QImageReader reader(path, "png");
        // Only the PNG reader: with detection on, Qt first asks every plugin.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) return style.standardIcon(which);
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(path, pixmap);
    }
    return QIcon(pixmap);
}

}  // namespace

QIcon DriveIcon(const QStyle& style) {
    return StandardIcon(style, QStyle::SP_DriveHDIcon, "drive-harddisk", "harddrive-16.png");
}

QIcon FolderIcon(const QStyle& style, bool open) {
    return open ? StandardIcon(style, QStyle::SP_DirOpenIcon, "folder-open", "diropen-16.png")
                : StandardIcon(style, QStyle::SP_DirClosedIcon, "folder", "dirclosed-16.png");
}

}  // namespace nametables
