// What the tests of Featherly_pb share.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Failure messages show texts as text (and so call logs one entry a text).
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace wex::testing {

// The host calls from start-up to the end of the window's load handler: the
// size, the size again with both sets of the brush, the hand-over, the
// theming pens and the wallpaper.
inline QStringList featherlyStartupCalls() {
    QStringList calls = {"Wex_GetBrushWidth()", "Wex_GetBrushHeight()", "Wex_GetBrushWidth()",
                         "Wex_GetBrushHeight()"};
    for (int set = 0; set < 2; ++set)
        for (const char* c : {"R", "G", "B", "A"})
            calls << QString("Wex_GetBrush%1Buffer()").arg(c);
    calls << "Wex_SendFormObject(form /Forms/Featherly, 0)";
    for (const char* pen : {"background", "outline", "text", "textbackground", "trim"})
        calls << QString("Wex_GetInterfacePen(\"%1\")").arg(pen);
    calls << "Wex_WallpaperFilename()";
    return calls;
}

}  // namespace wex::testing
