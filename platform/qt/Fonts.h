#pragma once

#include <QFont>

#include "platform/qt/Controls.h"

namespace nametables {

// The desktop's sans-serif font at the size the program asks for.
QFont FontOf(const TFont& font);

}  // namespace nametables
