#pragma once

#include <QPixmap>
#include <QString>

namespace nametables {

// The PNG image at `path` (a file or a Qt resource), read once and then taken from the pixmap
// cache; a null pixmap when it cannot be read. Read as PNG and nothing else: Qt's image
// reader, left to detect the format, first asks every image format plugin whether it reads
// the file, which loads each plugin and the libraries behind them (SVG, JPEG, ...).
QPixmap PngResource(const QString& path);

}  // namespace nametables
