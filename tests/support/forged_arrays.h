// Arrays on the wire as a peer could make them by hand: memfds of any size,
// sealed or not, and array structs around any descriptor.
#pragma once

#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace wex::testing {

// A memfd of `bytes` zero bytes (sparse: they cost nothing until read),
// sealed against writing, growing and shrinking when `seal` is set. The
// caller closes it.
int zeroMemfd(size_t bytes, bool seal);

// The struct (i..ih) of an array's bounds and a duplicate of fd.
QVariant arrayArgument(std::initializer_list<int32_t> bounds, int fd);

}  // namespace wex::testing
