// File names of numbered frames from a printf-style pattern such as
// "frame_%04d.png": exactly one integer conversion (an optional 0 flag, an
// optional width of at most 32, then d, i or u), "%%" for a percent sign.
#pragma once

#include <QString>
#include <optional>

namespace wex {

class FramePattern {
  public:
    // The pattern, or nothing when it is not one (no conversion, several, an
    // unknown type, a width over 32).
    static std::optional<FramePattern> parse(const QString& pattern);
    // Whether the text holds a conversion at all, so that a caller can tell
    // a pattern from a plain file name before parsing it.
    static bool looksLikePattern(const QString& text);

    QString name(int frame) const;

  private:
    FramePattern() = default;

    QString before_;
    QString after_;
    int width_ = 0;
    bool zeros_ = false;
};

}  // namespace wex
