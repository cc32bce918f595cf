/*
 * Gives drive and folder icons, reading Fusion's own PNG resources through PngResource where the
 * style would read them, and otherwise taking the style's icon.
 */
#include "platform/qt/StandardIcons.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QStyle>

#include "platform/qt/PngResource.h"

namespace nametables {

namespace {

// The icon `which`, which the theme names `themeName` and Qt's resources keep as
// `resourceName`.
QIcon StandardIcon(const QStyle& style, QStyle::StandardPixmap which, const char* themeName,
                   const char* resourceName) {
    const bool fusion = style.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    // The theme's icon wins when desktop settings are honoured, a theme is named and that theme
    // has the icon.
    const bool themed = QGuiApplication::desktopSettingsAware() && !QIcon::themeName().isEmpty() &&
                        QIcon::hasThemeIcon(QLatin1String(themeName));
    // Any style but Fusion, or a themed icon, is the style's own.
    if (!fusion || themed) return style.standardIcon(which);
    const QPixmap pixmap = PngResource(
        QLatin1String(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(resourceName));
    // A resource that cannot be read falls back to the style's icon.
    return pixmap.isNull() ? style.standardIcon(which) : QIcon(pixmap);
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
