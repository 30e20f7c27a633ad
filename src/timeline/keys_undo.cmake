# The keys with their interpolation, and the undo store: computations without a window.
wex_add_library(wex_timeline_core
    SOURCES keys.cpp undo_store.cpp
    LIBS wex_effects wex_automation wex_pixels)
