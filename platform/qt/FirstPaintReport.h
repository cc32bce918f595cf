#pragma once

class QWidget;

namespace nametables {

// The environment variable that asks a window to tell when its first frame was painted:
// the number of a descriptor open for writing. The start-up benchmark sets it; users never
// need it, so the help does not name it.
inline constexpr const char* FirstPaintVariable = "NAMETABLES_FIRST_PAINT_FD";

// With FirstPaintVariable set, writes "SECONDS.NANOSECONDS\n" of CLOCK_MONOTONIC to that
// descriptor once `window` has painted its first frame, and closes it. Without it, does
// nothing and installs nothing.
void ReportFirstPaint(QWidget& window);

}  // namespace nametables
