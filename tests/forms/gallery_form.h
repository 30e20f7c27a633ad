// A form that holds one control of every kind, for checking the forms layer
// and the theming by eye and in tests.
#pragma once

#include <memory>

#include "forms/form.h"

namespace wex {

std::unique_ptr<Form> makeGalleryForm();

}  // namespace wex
