#pragma once

#include <QIcon>

class QStyle;

namespace nametables {

// The style's icons of a drive and of a folder, open or closed, as the drive and directory
// lists show them.
//
// The Fusion style takes them from the desktop's icon theme where it has them, and otherwise
// reads them from PNG images in Qt's resources, through Qt's image reader left to detect the
// format: that loads every image format plugin while the window starts (PngResource.h).
// Where the style would read those PNG images, they are read here with PngResource, the
// same pixels without the plugins; everywhere else (a theme's icon, another style, another
// Qt) the icon is the style's own.
QIcon DriveIcon(const QStyle& style);
QIcon FolderIcon(const QStyle& style, bool open);

}  // namespace nametables
