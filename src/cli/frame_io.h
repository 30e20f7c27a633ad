// Pictures in and out of the command line: the frames a list of inputs
// stands for, and the files the results go to.
//
// Inputs and outputs share the host's picture files (PNG, BMP, Targa, and
// whatever else Qt reads or writes), chosen by the file name's suffix.
// Failures are CliErrors that name the file.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pixels/pixels.h"

namespace wex::cli {

// A picture file's pixels as four Planes with bounds (width, height), the
// spare column and row 0.
PlaneSet readPicture(const QString& path);
// The picture part of the Planes, written whole or not at all.
void writePicture(const QString& path, const PlaneSet& planes);

// Whether a file name's suffix is one of the picture files read here.
bool isPictureName(const QString& path);

// The frames that the inputs stand for, in order. Each input is a picture
// file; an animated brush file (a GIMP image pipe, .gih: its cells, held in
// memory as the file holds them); a folder, whose pictures are taken in natural order (numbers by
// value, as the sequence loader lists them); or a pattern with one integer
// conversion such as "in_%04d.png", numbered from the first of 0 and 1 that
// exists up to the first number missing. Nothing is decoded until read().
class FrameSource {
  public:
    static FrameSource gather(const std::vector<std::string>& inputs);

    int count() const { return static_cast<int>(frames_.size()); }
    // The file the frame comes from, with the cell for an animated brush.
    QString name(int frame) const;
    // Decodes frame `frame`; safe to call from several threads at once.
    PlaneSet read(int frame) const;

  private:
    struct Frame {
        QString file;
        std::shared_ptr<const FrameStackSet> cells;  // an animated brush file's frames
        int32_t cell = 0;
    };
    void addFile(const QString& path);

    std::vector<Frame> frames_;
};

struct OutputOptions {
    bool force = false;   // replace existing files
    int firstNumber = 1;  // the number a pattern gives the first frame
};

// Where the frames of a run go. Frames are written as they are done; the
// outputs appear under their own names only at commit(), and a sink that is
// destroyed without one removes what it wrote, so that a failed run leaves
// no half-done sequence behind.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Whether write() must be called in frame order (one file holds them all);
    // otherwise it may be called from several threads at once, in any order.
    virtual bool inOrder() const = 0;
    virtual void write(int frame, const PlaneSet& planes) = 0;
    virtual void commit() = 0;
    virtual std::vector<std::string> outputs() const = 0;
};

// A sink for `frameCount` frames: one picture, a pattern of numbered
// pictures, or an animated brush file: a GIMP image pipe (.gih, written as
// the frames arrive) or an animated WebP (.webp, encoded from every frame at
// the end, so held in memory whole). Checks before anything runs that the folder exists and that no
// output would be replaced without options.force.
std::unique_ptr<FrameSink> openSink(const QString& output, int frameCount,
                                    const OutputOptions& options);

// The same checks for a single file written by other means (raw bytes, a
// vector field): its folder exists, and it is new or options.force is set.
void checkOutputFile(const QString& path, const OutputOptions& options);

}  // namespace wex::cli
