# The keys with their interpolation, the undo store and the render run:
# computations without a window.
wex_add_library(wex_timeline_core
    SOURCES keys.cpp preview_handles.cpp render_run.cpp undo_store.cpp
    LIBS wex_effects wex_automation wex_pixels)
