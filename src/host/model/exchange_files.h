// The host's brushes, animated brushes and force field to and from the files
// other applications use, for the window, the control interface and the
// tests alike.
//
// Every function picks the format from the file name's suffix (any case),
// reads or writes the whole file before the host changes, and throws
// HostError(method, reason) naming the file and what is wrong; the method is
// the control interface's name ("ImportBrush", ...). A failed call leaves the
// host as it was and never leaves a half-written file.
#pragma once

#include <QString>
#include <optional>

#include "formats/force_field_files.h"
#include "host/model/host_model.h"

namespace wex::host {

// How long the host shows each frame of the animated brush when it plays it.
inline constexpr int32_t kAnimPlaybackMs = 80;

// ".gbr" (version 1 or 2), or a picture file the host reads; the brush is
// activated. Grey brushes become black paint with the grey as alpha.
void importBrush(HostModel& model, const QString& path);
// ".gbr" (version 2, RGBA, named after the file), or a picture file.
void exportBrush(const HostModel& model, const QString& path);

// ".gih". The custom brush becomes a copy of the first frame, as when frames
// are loaded from pictures. Returns a note for the status line (cells of
// different sizes were centred), or an empty text.
QString importAnimBrush(HostModel& model, const QString& path);
// ".gih", ".webp" (animated, each frame frameDelayMs long), or numbered
// pictures through a pattern such as "frame_%03d.png". Returns the number of
// files written.
int exportAnimBrush(const HostModel& model, const QString& path,
                    int32_t frameDelayMs = kAnimPlaybackMs);

// ".fga" (within `bounds`, by default the picture's size centred on the
// origin) or ".png" (a flow map).
void exportForceField(const HostModel& model, const QString& path,
                      const std::optional<formats::FieldBounds>& bounds = std::nullopt);

// The default bounds of an exported field; bounds as six numbers
// "minX minY minZ maxX maxY maxZ" (spaces or commas between them), each
// maximum above its minimum, and back. Other text is refused with HostError.
formats::FieldBounds defaultFieldBounds(const HostModel& model);
formats::FieldBounds readFieldBounds(const QString& text);
QString fieldBoundsText(const formats::FieldBounds& bounds);

}  // namespace wex::host
