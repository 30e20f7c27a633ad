// Cutting a picture into a grid of equal cells, the frames of an animated
// brush taken left to right, top to bottom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "pixels/pixels.h"

namespace wex {

struct GridRequest {
    int32_t nx = 0;  // cells across
    int32_t ny = 0;  // cells down
    int32_t n = 0;   // cells to take
};

// The text of a number box as a whole number, or nothing when it is empty,
// not a whole number or out of the 32-bit range.
std::optional<int32_t> parseWholeNumber(const std::string& text);

// Reads the three boxes and checks them against a W x H picture. Gives the
// request, or the message that tells the user what to correct.
std::variant<GridRequest, std::string> readGridRequest(const std::string& nxText,
                                                       const std::string& nyText,
                                                       const std::string& nText, int32_t width,
                                                       int32_t height);

// Copies the cw x ch cell whose top-left pixel is (x0, y0) into frame
// `frame`; the frame's spare column and row stay 0.
void PickupBrush(const PlaneSet& picture, FrameStackSet& frames, int32_t x0, int32_t y0, int32_t cw,
                 int32_t ch, int32_t frame);

// The n frames of a checked request: stacks with bounds (W \ nx, H \ ny, n - 1).
FrameStackSet cutGrid(const PlaneSet& picture, int32_t width, int32_t height,
                      const GridRequest& request);

}  // namespace wex
