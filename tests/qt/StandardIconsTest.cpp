// The icons the window shows are read without Qt's image format plugins and without
// rendering SVG, and look as they did: the drive and folder icons exactly as the style's
// own, the program's icon as its SVG rendered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/qt/StandardIcons.h"

namespace nametables::testing {
namespace {

QImage Drawn(const QIcon& icon, int size) { return icon.pixmap(QSize(size, size)).toImage(); }

// At the size the lists draw them and at others, in every mode a list shows them in.
void ExpectSameIcon(const QIcon& own, const QIcon& styles, const char* which) {
    EXPECT_EQ(own.availableSizes(), styles.availableSizes()) << which;
    for (const int size : {16, 22, 32}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
            EXPECT_EQ(own.pixmap(QSize(size, size), mode).toImage(),
                      styles.pixmap(QSize(size, size), mode).toImage())
                << which << " at " << size << ", mode " << mode;
        }
    }
}

TEST(StandardIcons, DriveAndFolderIconsAreTheStylesOwn) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    ExpectSameIcon(DriveIcon(*fusion), fusion->standardIcon(QStyle::SP_DriveHDIcon), "drive");
    ExpectSameIcon(FolderIcon(*fusion, true), fusion->standardIcon(QStyle::SP_DirOpenIcon),
                   "open folder");
    ExpectSameIcon(FolderIcon(*fusion, false), fusion->standardIcon(QStyle::SP_DirClosedIcon),
                   "closed folder");
    EXPECT_FALSE(Drawn(DriveIcon(*fusion), 16).isNull());

    // Another style keeps its own icons.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    ExpectSameIcon(FolderIcon(*windows, true), windows->standardIcon(QStyle::SP_DirOpenIcon),
                   "open folder, Windows style");
}

// The largest difference of one channel between two images of one size.
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The PNG images the program's icon is made of are its SVG (packaging/nametables.svg, the
// desktop entry's icon) rendered at their sizes; an SVG changed without them fails here.
// Rendered by Qt's SVG icon engine, as the window did before it started from the images;
// another Qt may round a few pixels otherwise.
TEST(StandardIcons, ProgramIconIsItsSvgRendered) {
    const QIcon rendered(QStringLiteral(NAMETABLES_SOURCE_DIR "/packaging/nametables.svg"));
    const QIcon program = QApplication::windowIcon();
    ASSERT_EQ(program.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
    for (const QSize& size : program.availableSizes()) {
        const QImage own = program.pixmap(size).toImage();
        const QImage svg = rendered.pixmap(size).toImage();
        ASSERT_EQ(own.size(), svg.size());
        EXPECT_LE(LargestDifference(own, svg), 2) << "at " << size.width();
    }
}

}  // namespace
}  // namespace nametables::testing
