#pragma once
// The forms' font: MS PGothic at 12 pixels on Windows, a Noto face of the same shapes elsewhere.
#include <QFont>

namespace pellam {

inline QFont FormFont() {
    QFont font;
    font.setFamilies({"MS PGothic", "Noto Sans CJK JP", "Noto Sans JP"});
    font.setPixelSize(12);
    return font;
}

}  // namespace pellam
