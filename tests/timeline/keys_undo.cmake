wex_add_test(timeline_keys_test SOURCES keys_test.cpp keys_spline_test.cpp LIBS wex_timeline_core)
wex_add_test(timeline_undo_test SOURCES undo_store_test.cpp LIBS wex_timeline_core wex_hostmodel)

wex_add_test(timeline_render_test SOURCES render_run_test.cpp preview_handles_test.cpp
    LIBS wex_timeline_core wex_hostmodel)
