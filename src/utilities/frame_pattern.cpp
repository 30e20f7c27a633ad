/*
 * Splits a printf-style pattern into the text before and after its single integer conversion, plus
 * that conversion's width and zero flag, so that name can rebuild the file name for any frame with
 * QString::arg.
 */
#include "utilities/frame_pattern.h"

namespace wex {

namespace {

constexpr int kWidestNumber = 32;

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

std::optional<FramePattern> FramePattern::parse(const QString& pattern) {
    FramePattern p;
    int conversions = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Literal text goes to before_ until the first conversion and to after_ from then on; a
        // second conversion is still read, but the pattern is refused once the loop ends.
        QString& text = conversions == 0 ? p.before_ : p.after_;
        if (pattern[i] != QLatin1Char('%')) {
            text += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('%')) {
            text += pattern[++i];
            continue;
        }
        ++i;
        p.zeros_ = i < pattern.size() && pattern[i] == QLatin1Char('0');
        if (p.zeros_) ++i;
        // The width is read digit by digit and refused as soon as it passes
        // the limit, so that no number of digits can wrap it round.
        int width = 0;
        for (; i < pattern.size() && isDigit(pattern[i]); ++i) {
            width = width * 10 + (pattern[i].unicode() - '0');
            if (width > kWidestNumber) return std::nullopt;
        }
        if (i >= pattern.size() || !QStringLiteral("diu").contains(pattern[i])) return std::nullopt;
        p.width_ = width;
        ++conversions;
    }
    if (conversions != 1) return std::nullopt;
    return p;
}

bool FramePattern::looksLikePattern(const QString& text) {
    return text.contains(QLatin1Char('%'));
}

// Example: "frame_", width 4 and the zero flag give "frame_0007" for frame 7; a width of 0 adds no
// padding.
QString FramePattern::name(int frame) const {
    return before_ + QStringLiteral("%1").arg(frame, width_, 10, QLatin1Char(zeros_ ? '0' : ' ')) +
           after_;
}

}  // namespace wex
